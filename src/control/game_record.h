// The game record: game moves made and taken back with their undo records
// and hashes, the book's text of the game, and a new game from a FEN text.
#pragma once

#include "board/position.h"

namespace tarvo {

// Whether the game record has no room for another move.
bool game_record_full();
// Plays list[i] as a game move at ply 0 and records it in the game record;
// does nothing when the record is full.
void record_game_move(const Move* list, int i);
// Takes back the last game move; does nothing when the record is empty, or
// when the hands (set by a holdings text since) no longer hold the piece a
// crazyhouse capture gained.
void take_back_game_move();
// Empties the game record; its first hash entry becomes the current hash.
void clear_game_record();
// Sets up the position of a FEN text as a new game without moves: castling
// only by the text's rights, an empty game record and no result. A text that
// gives no position the variant can play changes nothing: the reason comes
// back (nullptr when the position was set up).
const char* set_up_position(const char* fen);
// The same for the position of an EPD line, whose operations follow its
// en-passant field.
const char* set_up_epd_position(const char* line);

}  // namespace tarvo

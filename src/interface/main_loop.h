// Start-up, the main loop with its decision point, typed-move recognition,
// the game record, result lines and shutdown.
#pragma once

#include "board/position.h"
#include "board/setup.h"

namespace tarvo {

constexpr int INPUT_LINE_SIZE = 256;  // 255 characters and the terminator

// ---- command-loop state ----
extern int show_board;
extern int force_mode;
extern int edit_mode;
extern int edit_color;  // 0 white, 1 black
extern int auto_play;
extern int fritz_mode;
extern int ponder_enabled;
extern int perft_depth;
extern char book_game_text[BOOK_GAME_TEXT_SIZE];
extern char input_line[INPUT_LINE_SIZE];

// ---- interface state read by the other subsystems ----
extern int computer_side;
extern int xboard_mode;  // 0 console, 1 after "xboard", 2 after "protover"

// Runs the engine: start-up, then the loop until "quit" or end of input.
[[noreturn]] void run_engine();
// The start-up of run_engine: configuration and tables, book, learn files,
// the banner and the start position.
void start_engine();
// One pass of the loop up to the line it carries out: the decision point
// (the engine plays when it is to move), then the prompt, or under xboard
// pondering, and the next line read into input_line (in auto play the last
// line stays, to be carried out again). Returns false at the end of input.
bool next_loop_line();
// Carries out one line: a typed move (outside edit mode) or a command.
void dispatch_line(char* line);
// The decision point: true when the engine is to move now (not in edit or
// force mode, and its side is to move or it plays both sides).
bool engine_to_move();
// Reads one input line into input_line: up to a newline or end of input, at
// most 255 characters kept, the newline (and a carriage return before it) not
// stored. Returns false at end of input when nothing was read.
bool read_input_line();
// Whether the first characters of line make it a move attempt: letter, digit,
// letter, digit, or letter, '@', letter, digit.
bool looks_like_move(const char* line);
// Recognises line as a move of the position and plays it as a game move; prints
// "Illegal move: %s\n" when no legal move has that coordinate text.
// Returns true when the move was played.
bool play_typed_move(const char* line);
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
// The result line of a game_result code, with its newline.
const char* result_line(int result);
// Prints the result line of game_result.
void print_result_line(int result);
// Closes what is open and ends the process with status 0.
[[noreturn]] void shutdown_engine();

}  // namespace tarvo

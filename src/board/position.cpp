// Storage of the global position, game record and generator flags.
#include "board/position.h"

#include <cstring>

namespace tarvo {

int board[BOARD_SIZE];
int piece_square[PIECE_SLOTS];
int square_slot[BOARD_SIZE];
int slot_promoted[PIECE_SLOTS];
int piece_count;
int white_king_square = E1;
int black_king_square = E8;
int side_to_move = WHITE;
int ep_square;
int fifty_counter;
int moved_count[BOARD_SIZE];
int white_castled;
int black_castled;
int holdings[2][16];
int hand_value[2];
int material;
int piece_value[17];
// Indexed by piece code like piece_value, with black negative. Kings have 0 because they do not go
// into a hand. select_piece_values leaves this table alone.
int hand_piece_value[13] = {0, 100, -100, 210, -210, 0, 0, 250, -250, 450, -450, 230, -230};
Variant variant = VARIANT_NORMAL;
int giveaway_rules;

uint32_t hash_keys[17][BOARD_SIZE];
uint32_t hash;
uint32_t hold_hash;

// The extra entry lets undo_stack start at index 1, so that undo_stack[-1] is still inside the
// array.
UndoRecord undo_storage[MAX_PLY + 1];
int ply;

Move game_moves[MAX_GAME_MOVES];
UndoRecord game_undo[MAX_GAME_MOVES];
uint32_t game_hashes[MAX_GAME_MOVES + MAX_PLY + 1];
int game_ply;

int move_count;
int captures_only;
int king_capture_found;
int capture_found;

int game_result;
int game_phase;

// Changing the table does not touch material, which was summed with the old values;
// rebuild_piece_list adds it up again from piece_value.
void select_piece_values(Variant v) {
    const int* table = NORMAL_PIECE_VALUES;
    switch (v) {
        case VARIANT_CRAZYHOUSE:
        case VARIANT_BUGHOUSE: table = CRAZYHOUSE_PIECE_VALUES; break;
        case VARIANT_SUICIDE: table = SUICIDE_PIECE_VALUES; break;
        case VARIANT_LOSERS: table = LOSERS_PIECE_VALUES; break;
        case VARIANT_NORMAL: break;
    }
    // The size is that of the destination, so each table must have the same 17 entries.
    std::memcpy(piece_value, table, sizeof piece_value);
}

}  // namespace tarvo

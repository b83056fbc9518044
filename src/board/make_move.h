// Making and unmaking moves with every part of the position kept up to date
// incrementally.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace tarvo {

// What one move changed: the pieces that left squares and the pieces that
// came to squares (board squares), and at most one hand count that went up
// or down, by the piece code of the hand's colour. The evaluation network
// updates its accumulators from these records instead of from the board.
struct BoardChange {
    uint64_t serial;  // a new number for every move recorded, never 0
    int removed_count, added_count;
    int removed_piece[2], removed_square[2];
    int added_piece[2], added_square[2];
    int hand_piece;        // 0 when no hand changed
    int hand_count_after;  // the count after the move
    int hand_step;         // +1 or -1
};

// While board_change_tracking is set, make_move writes the record of each
// move into board_changes[ply + 1] (the ply the move reaches), and a null
// move its empty record (note_null_move). Off, nothing is written.
extern int board_change_tracking;
extern BoardChange board_changes[MAX_PLY + 2];
extern uint64_t board_change_serial;

// The empty record of a null move that reaches ply + 1.
void note_null_move();

// Applies list[i] to the position; writes undo_stack[ply], then ply += 1 and
// the side to move flips. Does not test legality.
void make_move(const Move* list, int i);
// Takes back list[i], which must be the last move made: ply -= 1, reads
// undo_stack[ply], and restores every variable the move changed.
void unmake_move(const Move* list, int i);

}  // namespace tarvo

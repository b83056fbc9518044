// Move ordering: history, killers, the previous principal variation, root
// node counts, and the static exchange evaluation of captures.
#pragma once

#include "board/position.h"

namespace tarvo {

constexpr int ORDER_PV_SCORE = 1000000;  // hash move and principal-variation move

extern unsigned history[BOARD_SIZE][BOARD_SIZE];
// Slots 1..3 per ply (slot 0 unused), slot 1 the most successful.
extern Move killer_move[4][MAX_PLY];
extern int killer_hits[4][MAX_PLY];
// Nodes spent below each root move in the last iteration.
extern unsigned root_move_nodes[MAX_MOVES];
// 1 while the nodes being searched lie on the previous iteration's
// principal variation (row 1 of pv_table).
extern int follow_pv;

// Writes scores[0 .. count-1] and, for captures, exchange[i]; hash_index is
// the list index of the table's best move or -1. May switch follow_pv off.
void order_moves(const Move* list, int* scores, int* exchange, int count, int hash_index);
// Expected material outcome, from side's view, of the piece on from taking
// the piece on target. The position is unchanged on return.
int static_exchange(int side, int target, int from);
// The killer update after a fail-high by m at ply p.
void update_killers(const Move& m, int p);
// Zeroes history and killers with their hits (as before a decision).
void clear_ordering_tables();
// Index of the move with the highest score above -MATE (ties: lowest index),
// whose score is then set to -MATE; -1 when none is left.
int select_next_move(int* scores, int count);

}  // namespace tarvo

// Attack, check and legality tests.
#pragma once

#include "board/position.h"

namespace tarvo {

// 1 when a piece of side (WHITE or BLACK) attacks sq on the current board.
int is_attacked(int sq, int side);
// Like is_attacked, but the side's king does not count as an attacker.
int is_attacked_no_king(int sq, int side);
// Number of the side's pieces attacking sq (0 on a frame square), counted in
// three groups: straight lines (a king next to the square counts once and ends
// the group), diagonals (likewise for a king or an attacking pawn next to it),
// and knights.
int count_attackers(int sq, int side);
// 0 in suicide; otherwise whether the side to move's king is attacked.
int in_check();
// Called after make_move(list, i) and before unmake: 1 when the move did not
// leave the mover's king attacked. mover_in_check is whether the mover was in
// check before the move (pass 1 when unknown).
int move_was_legal(const Move* list, int i, int mover_in_check);

}  // namespace tarvo

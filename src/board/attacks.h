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
// Called before the move is made, by a side not in check, for a board move
// other than a king move or en passant: 1 when making it would not leave the
// mover's king attacked (as move_was_legal would say after it). Changes nothing.
int move_is_legal_unmade(const Move& m);
// Over list[0..n) of the current position: the number of legal moves, and
// whether there is one (make, legality test, unmake for each).
int count_legal(const Move* list, int n, int mover_in_check);
bool has_legal_move(const Move* list, int n, int mover_in_check);
// Generates the moves the rules let the side to move choose from and returns
// their number: in losers only the captures when one of them is legal, else
// every move. Outside suicide (whose generator keeps its own capture rule)
// captures_only is 0 afterwards.
int generate_allowed_moves(Move* list, int mover_in_check);
// The legal moves among those the rules let the side to move choose from,
// into legal (room for MAX_MOVES); returns their number.
int generate_legal_moves(Move* legal);

}  // namespace tarvo

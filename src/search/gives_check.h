// The incremental check test right after a move.
#pragma once

#include "board/position.h"

namespace tarvo {

// Called right after make_move(list, i): 1 when the side now to move is in
// check. Looks only at the moved piece and at the line through the square it
// left (a full attack test only after castling). Changes nothing.
int gives_check(const Move* list, int i);
// The same answer before the move is made, for a move other than castling
// and en passant, so that a move may be judged without making it. Changes
// nothing.
int gives_check_unmade(const Move& m);

}  // namespace tarvo

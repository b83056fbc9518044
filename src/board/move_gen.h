// Pseudo-legal move generation for every variant.
#pragma once

#include "board/position.h"

namespace tarvo {

// Writes every pseudo-legal move of the side to move into list[0 .. move_count-1],
// always in the same order: pieces in piece-list order (each by its fixed
// directions), then drops square by square. Reads captures_only (suicide sets
// it itself: after a call in a position with a capture it is left at 1);
// sets king_capture_found (the position is illegal: the side not to move is in
// check) and capture_found. list must hold MAX_MOVES entries; in positions no
// game can reach (huge hands, dozens of queens) the list is cut at that size
// rather than overrun.
void generate_moves(Move* list);

}  // namespace tarvo

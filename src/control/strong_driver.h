// The strong style's iterative deepening: aspiration windows around the
// strong root search and the decisions of its clock between iterations.
#pragma once

#include "board/position.h"

namespace tarvo {

// Iterates the strong root search up to max_depth or the clock; updates
// chosen with every accepted iteration. Returns false when the decision must
// end with no move (pondering interrupted, or nothing could be searched).
// Afterwards root_score and root_best_index describe the last accepted
// iteration.
bool strong_iterate(Move& chosen);

}  // namespace tarvo

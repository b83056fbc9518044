// The strong style's iterative deepening: aspiration windows around the
// strong root search and the decisions of its clock between iterations.
#pragma once

#include "board/position.h"

namespace tarvo {

// Iterates the strong root search up to max_depth or the clock; updates
// chosen with every accepted iteration. The iterations' share of the target
// is what is left when spent cs of it went before them and reserve cs (also
// of a fixed time) are kept for the work after them. Returns false when the
// decision must end with no move (pondering interrupted, or nothing could be
// searched).
// Afterwards root_score and root_best_index describe the last accepted
// iteration.
bool strong_iterate(Move& chosen, int spent, int reserve);

// The factor on the target time after an iteration: stable_iterations the
// iterations in a row with the same best move, changes the decayed count of
// best-move changes, score_drop how far the score fell below the best of the
// earlier iterations, in a variant whose unit of score change is unit.
double strong_time_scale(int stable_iterations, double changes, int score_drop, int unit);

}  // namespace tarvo

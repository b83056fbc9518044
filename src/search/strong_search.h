// The strong style's search: principal-variation search with late-move
// reductions and pruning, history and counter-move ordering, and the shared
// board, evaluation, tables and quiescence search.
#pragma once

#include "board/position.h"

namespace tarvo {

// One iteration of the strong style at the root, with the contract of
// root_search: the best root move within (alpha, beta), or NO_MOVE when none
// was found or the game is over; the score is left in root_score and the
// move's index in root_best_index.
Move strong_root_search(int alpha, int beta, int depth);

// The static score of the position on the board for the side to move, as
// evaluate() gives it; in normal chess kept for the positions seen since
// the decision began.
int strong_static_score();

}  // namespace tarvo

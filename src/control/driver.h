// Floor 5 (control/): may include every folder of floors 0 to 4 (core/,
// board/, eval/, suicide_tables/, search/, partner/, proof/, book/, config/).
// The decision driver: iterative deepening with aspiration windows around
// the root search, and the decision's results that the floors above read.
#pragma once

#include "board/position.h"
#include "search/thinking.h"

namespace tarvo {

constexpr int MAX_RESTARTS = 10;

extern int completed_depth;   // last accepted iteration, 0 at the start
// The score and move index of the last iteration that was searched to its
// end: what the learn file may keep.
extern int completed_score;
extern int completed_index;
extern char pv_text[THINKING_TEXT_SIZE];

// An iteration whose score the decision takes, in either style: m becomes
// the choice, its score and index are kept as the decision's result,
// pv_text is rebuilt, an iteration searched to its end counts as completed
// (for learning), and from depth 2 the thinking line is printed.
void accept_iteration(const Move& m, Move& chosen, int& accepted_score, int& accepted_index);
// What chose the move of the last decision.
enum DecisionSource { CHOSEN_BY_SEARCH, CHOSEN_AS_ONLY_MOVE, CHOSEN_FROM_BOOK, CHOSEN_BY_PROOF };
extern DecisionSource decision_source;
// Turns the current position into a move; NO_MOVE for none (an interrupted
// ponder or analysis, or nothing to play). The caller sets ply = 0 after.
Move decide_move();

}  // namespace tarvo

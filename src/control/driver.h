// The decision driver: iterative deepening with aspiration windows around
// the root search, and the state of the decision in progress.
#pragma once

#include "board/position.h"
#include "control/thinking.h"

namespace tarvo {

constexpr int MAX_RESTARTS = 10;

extern int iteration_depth;   // depth of the iteration in progress, 1 first
extern int completed_depth;   // last accepted iteration, 0 at the start
extern int root_score;        // score left by the last root search
extern int root_best_index;   // root list index of the chosen move, -1 none
extern int root_legal_moves;
extern int root_fail_low;     // the iteration ended below its window
extern int root_excluded[MAX_MOVES];  // root moves refuted by the proof-number check
extern int exclusions_off;
extern int forced_mate_seen;  // bughouse: mated under pessimistic holdings
extern char pv_text[THINKING_TEXT_SIZE];
extern int max_depth;         // the "sd" limit
extern int pondering;
extern int analyzing;
extern int post_thinking;

// Turns the current position into a move; NO_MOVE for none (an interrupted
// ponder or analysis, or nothing to play). The caller sets ply = 0 after.
Move decide_move();

}  // namespace tarvo

// The flags and limits of the decision in progress that the searches below
// the driver read, the clock of the search, and the hook through which the
// searches run the driver's periodic time and input test.
#pragma once

#include "core/platform.h"

namespace tarvo {

extern int iteration_depth;   // depth of the iteration in progress, 1 first
extern int max_depth;         // the "sd" limit
extern int pondering;
extern int analyzing;
extern int post_thinking;
extern int forced_mate_seen;  // bughouse: mated under pessimistic holdings
extern TimeStamp search_start;
extern int stop_search;       // the search must return at once
extern int go_fast;           // move fast (partner's request)
// The fixed time of the decision is to be used whole (UCI's movetime): the
// driver starts further iterations until the time test stops the search,
// instead of none once 70 % of the time has gone.
extern int exact_move_time;

// Centiseconds since search_start.
int elapsed_cs();

// The time test of the searches, run every 8192 nodes: the clock installs
// its check_time here at start-up (until then it does nothing). It sets
// stop_search when the search must return.
extern void (*time_test_hook)();

}  // namespace tarvo

// The flags and limits of the decision in progress, the search clock and the
// time-test hook.
#include "core/decision_state.h"

#include "core/platform.h"

namespace tarvo {

int iteration_depth;
int max_depth = 40;
int pondering;
int analyzing;
int post_thinking;
int forced_mate_seen;
TimeStamp search_start = {0, 0};
int stop_search = 0;
int go_fast = 0;
int exact_move_time = 0;

int elapsed_cs() { return clock_diff_cs(read_clock(), search_start); }

namespace {

void no_time_test() {}

}  // namespace

void (*time_test_hook)() = no_time_test;

}  // namespace tarvo

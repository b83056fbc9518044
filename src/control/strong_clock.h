// The strong style's clock: how much of the time available a move may use
// under every kind of control.
#pragma once

namespace tarvo {

// Centiseconds that the decision may use at most (the hard limit, which the
// time test enforces); sets strong_target_cs, the time after which no new
// iteration starts unless the search is unsettled.
int strong_allot_time();
extern int strong_target_cs;

}  // namespace tarvo

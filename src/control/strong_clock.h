// The strong style's clock: how much of the time available a move may use
// under every kind of control, and what the clock gains per move.
#pragma once

namespace tarvo {

// Centiseconds that the decision may use at most (the hard limit, which the
// time test enforces); sets strong_target_cs, the time a move should take on
// average, which the iteration scales by how settled the search is. Reads
// the time-control state, game_ply, variant and xboard_mode; under xboard it
// also learns from the clock readings what a move gains (the increment less
// the interface's lag), which covers increments given in fractions.
int strong_allot_time();
extern int strong_target_cs;

// The net gain of the clock per move that the allotment assumes (cs): the
// observed one under xboard once known, else the increment less a lag.
extern int strong_gain_cs;

// The time a decision used up to its move (cs), noted at its end so that the
// next allotment can compare the clock readings.
void strong_note_used(int centiseconds);

// The most a move under "st" may use: the fixed time less a margin for the
// interface's lag, since a fixed time is a limit, not a target.
int strong_fixed_limit(int fixed_cs);

}  // namespace tarvo

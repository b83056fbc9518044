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

// The time of the proof-number search in suicide and losers (cs): before the
// iterations, and in its check of the chosen move after them. Both are
// shares of the target, or of the hard limit when the decision spends all
// of it (a fixed time per move, go_fast), leaving the iterations theirs.
// Reads strong_target_cs, fixed_move_time and go_fast.
int strong_proof_limit(int hard);
int strong_check_limit(int hard);

// The target of the iterations when `spent` cs of the decision went before
// them and `reserve` cs are kept for the proof check after them: what is left
// of the whole decision's target, and never less than a share of it.
int strong_iteration_target(int target, int spent, int reserve);

}  // namespace tarvo

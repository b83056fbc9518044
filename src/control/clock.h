// Time control: the time-control state set by the commands, the allotment
// per move and the time test that the searches run through their hook.
#pragma once

namespace tarvo {

extern int tc_moves;         // moves per period; 0: the base time covers the game
extern int tc_minutes;       // base time
extern int tc_seconds;       // seconds part of the base time
extern int tc_increment;     // seconds per move
extern int time_left;        // engine's clock, centiseconds
extern int opp_time_left;    // opponent's clock, centiseconds
extern int fixed_move_time;  // when non-zero, every move gets exactly this (cs)
extern int time_bank;        // unspent time carried between moves (cs)
extern int move_time;        // allotment of the decision in progress (cs)
extern int time_extended;    // the one extension of this decision was taken
// Under a moves-per-period control, the moves still due before the period
// ends (this one included) when the interface says so (UCI's movestogo);
// 0: counted from game_ply, as xboard's level implies.
extern int moves_to_go;
// The moves due before a moves-per-period control's period ends, this one
// included.
int moves_due();
// The increment per move in centiseconds when the interface gives it finer
// than whole seconds (UCI's winc and binc, in milliseconds); -1: the
// increment is tc_increment's whole seconds, as xboard's level gives it.
extern int increment_cs;
// Whether an interface runs both clocks and reports them (xboard's time and
// otim, UCI's wtime and btime); at the console nobody does.
bool interface_clocks();
// The increment per move in centiseconds (increment_cs when set).
int increment_centiseconds();

// Centiseconds for the next move; may lower time_bank.
int allot_time();
// The time test of the search: sets stop_search on pending input or when the
// allotment is used, after the one extension of a failing iteration. It is
// installed as time_test_hook at start-up.
void check_time();

}  // namespace tarvo

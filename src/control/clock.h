// Time control: the wall clock, the time-control state set by the commands,
// the allotment per move and the time test inside the search.
#pragma once

#include <cstdint>

namespace tarvo {

struct TimeStamp {
    int64_t seconds;
    uint16_t milliseconds;
};

extern int tc_moves;         // moves per period; 0: the base time covers the game
extern int tc_minutes;       // base time
extern int tc_seconds;       // seconds part of the base time
extern int tc_increment;     // seconds per move
extern int time_left;        // engine's clock, centiseconds
extern int opp_time_left;    // opponent's clock, centiseconds
extern int fixed_move_time;  // when non-zero, every move gets exactly this (cs)
extern int time_bank;        // unspent time carried between moves (cs)
extern int move_time;        // allotment of the decision in progress (cs)
extern TimeStamp search_start;
extern int time_extended;    // the one extension of this decision was taken
extern int stop_search;      // the search must return at once
extern int go_fast;          // move fast (partner's request)

TimeStamp read_clock();
// (a - b) in centiseconds.
int clock_diff_cs(const TimeStamp& a, const TimeStamp& b);
// Centiseconds since search_start.
int elapsed_cs();
// Centiseconds for the next move; may lower time_bank.
int allot_time();
// The time test of the search: sets stop_search on pending input or when the
// allotment is used, after the one extension of a failing iteration.
void check_time();

}  // namespace tarvo

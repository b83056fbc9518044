// Time control: the time-control state, the allotment of one move and the
// time test that the searches run every 8192 nodes.
#include "control/clock.h"

#include <algorithm>
#include <climits>

#include "board/position.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "core/output.h"
#include "search/root_search.h"
#include "search/thinking.h"

namespace tarvo {

namespace {

// The searches run the time test through their hook.
struct InstallTimeTest {
    InstallTimeTest() { time_test_hook = check_time; }
} install_time_test;

}  // namespace

int tc_moves = 40;
int tc_minutes = 5;
int tc_seconds = 0;
int tc_increment = 0;
int time_left = 30000;
int opp_time_left = 0;
int fixed_move_time = 0;
int time_bank = 0;
int move_time = 0;
int time_extended = 0;
int moves_to_go = 0;
int increment_cs = -1;

int moves_due() {
    if (moves_to_go > 0) return moves_to_go;
    const int made = game_ply / 2;  // moves of the side to move since the start or set-up position
    return tc_moves - made % tc_moves;
}

namespace {

// The smallest divisor of the clock without a moves-per-period control. The
// variant and lead corrections take up to 10 off a divisor that may itself be
// 10, which would leave nothing to divide by (suicide always does this when
// the clocks are even). 5 is the smallest divisor the corrections reach on
// their own (losers, or a lead of over a tenth), so the degenerate cases are
// treated like the most hurried regular one: a move gets at most a fifth of
// the clock before the increment, and even with the one extension of a
// failing iteration more than half the clock is left.
constexpr float MIN_CLOCK_DIVISOR = 5.0f;

// The smallest allotment, in centiseconds.
constexpr int MIN_ALLOTMENT = 1;

// A time in centiseconds as an int, kept inside the int range (absurd clock
// settings must not overflow).
int to_centiseconds(double t) {
    if (!(t > INT_MIN)) return INT_MIN;
    if (t >= INT_MAX) return INT_MAX;
    return static_cast<int>(t);
}

// The divisor of the clock under a control without moves per period.
float clock_divisor() {
    float d = 10.0f;
    const bool long_or_incremental = tc_minutes >= 6 || increment_centiseconds() != 0;
    const bool most_base_time_left = time_left >= (tc_minutes * 6000.0 + tc_seconds * 100.0) * 4.0 / 5.0;
    // A game under 6 minutes without increment always compares the clocks.
    if (!(long_or_incremental && most_base_time_left) && interface_clocks()) {
        const int diff = opp_time_left - time_left;
        if (diff > opp_time_left / 5)
            d = 40.0f;
        else if (diff > opp_time_left / 10)
            d = 30.0f;
        else if (diff > opp_time_left / 20)
            d = 25.0f;
    }
    if (variant == VARIANT_SUICIDE) {
        d -= 10.0f;
    } else if (variant == VARIANT_LOSERS) {
        d -= 5.0f;
    } else if (interface_clocks()) {
        const int lead = time_left - opp_time_left;
        if (lead > time_left / 5)
            d -= 10.0f;
        else if (lead > time_left / 10)
            d -= 5.0f;
    }
    return std::max(d, MIN_CLOCK_DIVISOR);
}

// The clock a moves-per-period control still has for the moves due before
// the period ends, and what one move may take of it. The period's base time
// is divided by the allotment, but the clock the interface reports is what
// counts: a move never takes more than what leaves every later move of the
// period half of an even share. A small reserve stays for the time the
// interface and the pipes take.
struct PeriodShare {
    double fair;   // an even share of the usable clock
    double limit;  // the most one move may use, its extension included
};

PeriodShare period_share() {
    const int due = moves_due();
    const double clock = time_left > 0 ? time_left : 0;
    const double usable = clock - std::min(100.0, clock / 10.0);
    const double fair = usable / due;
    return PeriodShare{fair, std::min(3.0 * fair, usable - (due - 1) * fair / 2.0)};
}

}  // namespace


bool interface_clocks() { return xboard_mode || uci_mode; }

int increment_centiseconds() { return increment_cs >= 0 ? increment_cs : to_centiseconds(tc_increment * 100.0); }

// The millisecond difference is divided on its own, truncating towards zero,
// so a pair of readings 1 ms apart across a second boundary gives 1 cs.


// Reads the time-control state, xboard_mode and variant; spends 70 % of
// time_bank under a moves-per-period control.
int allot_time() {
    double t;
    if (tc_moves != 0) {
        // The period's whole base time is divided, not what is left of it.
        t = (tc_minutes * 6000.0 + tc_seconds * 100.0) / tc_moves - 100.0;
        if (time_bank != 0) {
            const double share = time_bank * 2.1 / 3.0;
            time_bank = static_cast<int>(time_bank - share);
            t += share;
        }
        // A clock that has less than the period assumed (the interface's
        // clock is the truth) must not be overspent: half the most a move
        // may use leaves room for the one extension. A short period can make
        // the formula negative: then the move gets half an even share, at
        // most half a second.
        const PeriodShare share = period_share();
        t = std::max(std::min(t, share.limit / 2.0), std::min(share.fair / 2.0, 50.0));
    } else {
        float ts = static_cast<float>(time_left) / clock_divisor();
        const int i = increment_centiseconds();
        if (i != 0) {
            if (static_cast<double>(time_left) - i - ts > 500) {
                ts += i;
            } else {
                const int j = static_cast<int>(2LL * i / 3);
                if ((time_left - ts) - j > 100) ts += j;
            }
        }
        t = ts;
    }
    // Bughouse moves come quickly, and a partner may be waiting for pieces.
    if (variant == VARIANT_BUGHOUSE) {
        t *= 0.25;
        if (opp_time_left > time_left || opp_time_left < 1500) t *= 0.5;
    }
    // However little is left, a move gets a moment to think.
    return std::max(to_centiseconds(t), MIN_ALLOTMENT);
}

// Sets stop_search on pending input, or when move_time is used up after the
// first iteration; a failing iteration gets one extension by a second
// allotment when the clock can afford it.
void check_time() {
    if (input_pending()) {
        stop_search = 1;
        return;
    }
    if (elapsed_cs() < move_time) return;
    if (iteration_depth <= 1) return;
    if (root_fail_low == 1 && time_extended == 0 && fixed_move_time == 0 && go_fast == 0 &&
        variant != VARIANT_BUGHOUSE && time_left > std::max(4LL * move_time, 1000LL)) {
        time_extended = 1;
        const int old_time = move_time;
        double extended = static_cast<double>(move_time) + allot_time();
        if (tc_moves != 0) extended = std::min(extended, std::max(period_share().limit, 1.0 * move_time));
        move_time = to_centiseconds(extended);
        out("Extended from %d to %d, time left %d\n", old_time, move_time, time_left);
        return;
    }
    stop_search = 1;
}

}  // namespace tarvo

// The strong style's clock: the target and the hard limit of one move, and
// the clock's gain per move as the interface's readings show it.
#include "control/strong_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "board/position.h"
#include "control/clock.h"
#include "core/decision_state.h"
#include "core/interface_state.h"

namespace tarvo {

int strong_target_cs;
int strong_gain_cs;

namespace {

// Centiseconds a move is assumed to lose to the interface and the pipes
// until the clock readings show what it really loses.
constexpr int LAG_CS = 3;
// Kept off every hard limit: the time test runs only every few thousand
// nodes, and the move still has to reach the interface.
constexpr int GUARD_CS = 8;
// A reserve the plan never spends (at most half the clock), so that a
// sudden lag of the system does not cost the game when the clock is low.
constexpr int BUFFER_CS = 100;
// The moves a game without moves per period is planned for.
constexpr int SUDDEN_DEATH_MOVES = 30;
constexpr int INCREMENT_MOVES = 25;
// A move that fails low may use this many targets, within the caps.
constexpr int HARD_TARGETS = 5;
// An observation counts at most this far from the gain the level command
// gives (its fractions are lost, and a clock set by hand or a stall is no
// rule); the bounds lie evenly about it, so that clocks read in whole
// seconds average out.
constexpr int MAX_SURPRISE_CS = 100;

// In suicide and losers the proof search before the iterations and its
// check of their move after them take these shares of the target: they see
// deep forced lines that the alpha-beta search misses, and the iterations
// keep at least their own share however long the proof search ran.
constexpr double PROOF_SHARE = 0.6;
constexpr double CHECK_SHARE = 0.3;
constexpr double ITERATION_SHARE = 0.4;

// The clock reading, game ply and time used of the last strong decision,
// for the observation at the next one; noted_used < 0 when unknown.
int noted_clock = -1;
int noted_ply = -1;
int noted_used = -1;
bool gain_observed = false;
double gain_estimate = 0.0;

// What the proof search's shares are taken of: the target, or, when the
// decision spends its whole limit, the part of it that makes the three
// shares add up to the limit.
int proof_base(int hard) {
    if (fixed_move_time || go_fast) return static_cast<int>(hard / (PROOF_SHARE + CHECK_SHARE + ITERATION_SHARE));
    return std::min(strong_target_cs, hard);
}

int clamp_cs(double t) {
    if (!(t > 1.0)) return 1;
    if (t > 1e9) return 1000000000;
    return static_cast<int>(t);
}

// Compares the clock now with the clock at the last decision less what that
// decision used: the difference is what a move gains, increment and lag
// together. Only consecutive moves of a game without periods compare (a
// period adds its base time), and only under an interface (at the console
// nobody runs the clock).
void observe_clock() {
    if (game_ply <= noted_ply) gain_observed = false;  // a new game or a take-back
    const int expected = increment_centiseconds() - LAG_CS;
    if (!gain_observed) gain_estimate = expected;
    if (interface_clocks() && tc_moves == 0 && noted_used >= 0 && game_ply == noted_ply + 2) {
        const int64_t seen = std::clamp(int64_t{time_left} - (int64_t{noted_clock} - noted_used),
                                        int64_t{expected} - MAX_SURPRISE_CS, int64_t{expected} + MAX_SURPRISE_CS);
        // One reading is noisy: each moves the estimate a quarter of the way.
        gain_estimate += (static_cast<double>(seen) - gain_estimate) / 4.0;
        gain_observed = true;
    }
    strong_gain_cs = static_cast<int>(std::lround(gain_estimate));
    noted_clock = time_left;
    noted_ply = game_ply;
    noted_used = -1;
}

}  // namespace

void strong_note_used(int centiseconds) { noted_used = centiseconds; }

int strong_fixed_limit(int fixed_cs) { return std::max(1, fixed_cs - std::min(GUARD_CS, fixed_cs / 10)); }

int strong_proof_limit(int hard) { return std::max(1, static_cast<int>(PROOF_SHARE * proof_base(hard))); }

int strong_check_limit(int hard) { return std::max(1, static_cast<int>(CHECK_SHARE * proof_base(hard))); }

int strong_iteration_target(int target, int spent, int reserve) {
    const int least = std::max(1, static_cast<int>(ITERATION_SHARE * target));
    return std::max(least, target - std::max(spent, 0) - std::max(reserve, 0));
}

int strong_allot_time() {
    observe_clock();
    const double clock = std::max(time_left, 0);
    const double gain = strong_gain_cs;
    const double usable =
        std::max(0.0, clock - GUARD_CS - std::min(clock / 2.0, static_cast<double>(BUFFER_CS)) - clock / 20.0);
    int due = 0;
    double moves;
    if (tc_moves != 0) {
        due = moves_due();
        moves = due;
    } else {
        moves = gain > 0 ? INCREMENT_MOVES : SUDDEN_DEATH_MOVES;
    }
    double target = std::max(0.0, usable + gain * (moves - 1)) / moves;
    // A period's last moves must leave half a share to each later one; a
    // game without periods never gives one move more than half of the clock.
    const double cap = tc_moves != 0 ? usable - (due - 1) * target / 2.0 : usable / 2.0;
    double hard = std::min(HARD_TARGETS * target, cap);
    // Bughouse moves come quickly, and a partner may be waiting for pieces.
    if (variant == VARIANT_BUGHOUSE) {
        target *= 0.25;
        if (opp_time_left > time_left || opp_time_left < 1500) target *= 0.5;
        hard = std::min(hard, 2.0 * target);
    }
    // In suicide and losers the proof search and its check share the
    // decision with the iterations: a failing iteration gets less room.
    if (variant == VARIANT_SUICIDE || variant == VARIANT_LOSERS) hard = std::min(hard, 3.0 * target);
    const int h = clamp_cs(hard);
    strong_target_cs = std::min(clamp_cs(target), h);
    return h;
}

}  // namespace tarvo

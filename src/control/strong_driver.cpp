// The strong style's iterative deepening: aspiration windows around the
// strong root search, and the clock's decisions between iterations.
#include "control/strong_driver.h"

#include <algorithm>

#include "control/clock.h"
#include "control/driver.h"
#include "control/strong_clock.h"
#include "core/decision_state.h"
#include "search/ordering.h"
#include "search/root_search.h"
#include "search/strong_search.h"
#include "search/thinking.h"

namespace tarvo {

namespace {

constexpr int WINDOW = 25;     // first half-width of the aspiration window
constexpr int FULL = 1000001;  // beyond every score: the full window

// No new iteration starts after this share of the scaled target: the next
// one takes about twice as long as all before it, so moves average about
// the target.
constexpr double START_SHARE = 0.6;
// An iteration in progress runs to this many scaled targets (a failing one
// to the hard limit).
constexpr double RUN_TARGETS = 2.5;

}  // namespace

double strong_time_scale(int stable_iterations, double changes, int score_drop, int unit) {
    double scale = 1.0 + changes;
    if (stable_iterations >= 6)
        scale *= 0.5;
    else if (stable_iterations >= 4)
        scale *= 0.7;
    else if (stable_iterations >= 2)
        scale *= 0.85;
    if (score_drop > 0)
        scale *= 1.0 + std::min(score_drop, 2 * unit) / (2.0 * unit);
    else if (score_drop < -unit / 2)
        scale *= 0.85;
    return std::clamp(scale, 0.35, 3.0);
}

bool strong_iterate(Move& chosen, int spent, int reserve) {
    // This clock moves move_time itself; the classic extension of a failing
    // iteration in the time test would run past the hard limit.
    time_extended = 1;
    const bool timed = !pondering;  // pondering and analysis end on input alone
    int hard = move_time;
    if (timed && fixed_move_time) hard = std::min(hard, strong_fixed_limit(fixed_move_time));
    // A fixed time per move is spent to its limit; so is go_fast's short
    // allotment, which a partner asked for.
    const bool scaled = timed && !fixed_move_time && !go_fast;
    // The clock counts from the start of the decision; what went before (the
    // proof search) and the check after may be paid from the same target.
    if (timed && !scaled) hard = std::max(spent + 1, hard - reserve);
    const int target = strong_iteration_target(std::max(1, std::min(strong_target_cs, hard)), spent, reserve);
    const int unit = variant == VARIANT_NORMAL ? 100 : 300;  // a score drop that doubles the time

    root_score = 0;
    int accepted_score = 0, accepted_index = -1;
    completed_index = -1;
    int previous = 0;
    Move last_best = NO_MOVE;
    int stable = 0;
    double changes = 0.0;
    int best_score = 0;  // the best score of the iterations so far
    double scale = 1.0;
    for (iteration_depth = 1; iteration_depth <= max_depth; ++iteration_depth) {
        move_time = scaled ? std::min(hard, spent + static_cast<int>(target * scale * RUN_TARGETS) + 1) : hard;
        root_fail_low = 0;
        int delta = WINDOW;
        int alpha = iteration_depth >= 4 && previous > -MATE_BOUND && previous < MATE_BOUND ? previous - delta : -FULL;
        int beta = alpha == -FULL ? FULL : previous + delta;
        Move m = NO_MOVE;
        bool accepted = false;
        for (;;) {
            m = strong_root_search(alpha, beta, iteration_depth);
            if (stop_search || game_result != RESULT_NONE) break;
            const int s = root_score;
            if (s <= alpha && alpha > -FULL) {
                // The score drops: the search may take up to the hard limit
                // to find out how far.
                root_fail_low = 1;
                move_time = hard;
                beta = (alpha + beta) / 2;
                alpha = s - delta < -FULL ? -FULL : s - delta;
            } else if (s >= beta && beta < FULL) {
                beta = s + delta > FULL ? FULL : s + delta;
            } else {
                accepted = true;
                break;
            }
            delta += delta;
            if (delta > 1000) alpha = -FULL, beta = FULL;
        }
        if (game_result != RESULT_NONE) break;
        if (iteration_depth > 1 && input_pending()) {
            if (pondering) return false;
            if (!go_fast) break;
        }
        // An iteration cut off by the clock still counts when its first move
        // had a score inside the window.
        if ((accepted || (stop_search && !root_no_score && !root_fail_low)) && m.target != 0) {
            root_fail_low = 0;
            if (root_score == -1000000) return false;
            previous = root_score;
            accept_iteration(m, chosen, accepted_score, accepted_index);
            if (previous > MATE_BOUND && 1000000 - previous < iteration_depth) break;

            // How settled the search is: the same move for several
            // iterations shortens the move, a new best move or a falling
            // score lengthens it. The first iterations say little.
            const bool same = m.from == last_best.from && m.target == last_best.target && m.promoted == last_best.promoted;
            changes *= 0.5;
            if (iteration_depth >= 4 && !same) changes += 1.0;
            stable = same ? stable + 1 : 0;
            last_best = m;
            if (iteration_depth <= 3) best_score = root_score;
            const int drop = best_score - root_score;
            best_score = std::max(best_score, root_score);
            scale = strong_time_scale(stable, changes, drop, unit);
        }
        if (stop_search) break;
        if (iteration_depth >= 3 && (scaled ? elapsed_cs() - spent >= target * scale * START_SHARE : elapsed_cs() >= hard))
            break;
        for (auto& row : killer_hits)
            for (int& h : row) h = 0;
    }
    if (timed) strong_note_used(elapsed_cs());
    root_score = accepted_score;
    root_best_index = accepted_index;
    return true;
}

}  // namespace tarvo

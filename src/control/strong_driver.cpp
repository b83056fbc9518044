// The strong style's iterative deepening.
#include "control/strong_driver.h"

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

constexpr int WINDOW = 25;        // first half-width of the aspiration window
constexpr int FULL = 1000001;     // beyond every score: the full window

}  // namespace

bool strong_iterate(Move& chosen) {
    root_score = 0;
    int accepted_score = 0, accepted_index = -1;
    completed_index = -1;
    int previous = 0;
    for (iteration_depth = 1; iteration_depth <= max_depth; ++iteration_depth) {
        // No new iteration once the target time is spent: it would not end.
        if (iteration_depth > 2 && elapsed_cs() > strong_target_cs) break;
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
                root_fail_low = 1;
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
            chosen = m;
            accepted_score = root_score;
            accepted_index = root_best_index;
            rebuild_pv_text();
            if (!stop_search) {
                completed_depth = iteration_depth;
                completed_score = root_score;
                completed_index = root_best_index;
            }
            if (iteration_depth >= 2) print_thinking(root_score);
            if (previous > MATE_BOUND && 1000000 - previous < iteration_depth) break;
        }
        if (stop_search) break;
        for (auto& row : killer_hits)
            for (int& h : row) h = 0;
    }
    root_score = accepted_score;
    root_best_index = accepted_index;
    return true;
}

}  // namespace tarvo

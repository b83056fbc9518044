// The quiescence search: stand pat, captures and promotions filtered by their
// exchange value, its own table, and a king capture reported as
// KING_CAPTURE_SCORE instead of a legality test.
#include "search/quiescence.h"

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_gen.h"
#include "core/decision_state.h"
#include "eval/evaluate.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/tt.h"

namespace tarvo {

namespace {
constexpr int DELTA_MARGIN = 150;
}

int quiescence_search(int alpha, int beta, int depth) {
    pv_length[ply] = ply;
    if (ply > selective_depth) selective_depth = ply;
    if ((nodes & 0x1FFF) == 0) time_test_hook();
    if (stop_search) return 0;

    // Past the budget or the ply limit the node is a bare evaluation, and the
    // count a quiescence parent gives it is taken back. The main search hands
    // over with the whole budget (depth = max_depth) and counts its node as
    // one of its own, so nothing is taken back then. The capture that led
    // here has not been tested for legality (no generation follows it): a
    // position in which the side to move could take the king is reported as
    // such, and its parent skips the move without counting it.
    if (depth <= 0 || ply > max_depth) {
        const int enemy_king = side_to_move == WHITE ? black_king_square : white_king_square;
        if (is_attacked(enemy_king, side_to_move)) return KING_CAPTURE_SCORE;
        if (depth < max_depth) {
            --nodes;
            --qnodes;
        }
        return evaluate();
    }

    const int alpha0 = alpha;
    int hash_move = -1;
    const QHashProbe entry = qhash_probe();
    if (entry.found) {
        if (entry.bound == BOUND_EXACT) return entry.score;
        if (entry.bound == BOUND_UPPER) {
            if (entry.score <= alpha) return entry.score;
            if (entry.score < beta) beta = entry.score;
        } else if (entry.bound == BOUND_LOWER) {
            if (entry.score >= beta) return entry.score;
            if (entry.score > alpha) alpha = entry.score;
        }
        hash_move = entry.move_index;
    }

    const int stand_pat = evaluate();
    if (stand_pat >= beta) {
        qhash_store(stand_pat, stand_pat > alpha0 ? BOUND_LOWER : BOUND_UPPER, NO_MOVE_INDEX);
        return stand_pat;
    }
    int best = alpha > stand_pat ? alpha : stand_pat;
    const int threshold = best - stand_pat - DELTA_MARGIN;

    Move* const list = ply_moves[ply];
    int* const scores = ply_scores[ply];
    int* const exchange = ply_exchange[ply];
    generate_moves(list);
    const int n = move_count;
    if (king_capture_found) return KING_CAPTURE_SCORE;
    order_moves(list, scores, exchange, n, hash_move);
    if (n == 0) return stand_pat;

    bool any_legal = false;
    int improving = -1;
    for (int i; (i = select_next_move(scores, n)) >= 0;) {
        const Move& move = list[i];
        // Only captures that do not lose material and can reach the window,
        // and every promotion.
        if (!move.promoted && !(exchange[i] >= threshold && exchange[i] >= 0)) continue;
        make_move(list, i);
        const int r = -quiescence_search(-beta, -best, depth - 1);
        unmake_move(list, i);
        if (stop_search) return 0;
        if (r == -KING_CAPTURE_SCORE) continue;  // the move left its own king en prise
        ++nodes;
        ++qnodes;
        any_legal = true;
        if (r > best) {
            improving = i;
            if (r >= beta) {
                qhash_store(r, r > alpha0 ? BOUND_LOWER : BOUND_UPPER, i);
                return r;
            }
            best = r;
            update_pv(move);
        }
    }
    if (!any_legal) return stand_pat;
    const int bound = (alpha0 < best && best < beta) ? BOUND_EXACT : best >= beta ? BOUND_LOWER : BOUND_UPPER;
    qhash_store(best, bound, improving >= 0 ? improving : hash_move);
    return best;
}

}  // namespace tarvo

// The strong style's search: the root loop and a principal-variation search
// with table cut-offs, its own move ordering, null move, reductions and pruning.
#include "search/strong_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>

#include "board/attacks.h"
#include "board/game_end.h"
#include "board/make_move.h"
#include "board/move_gen.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "core/output.h"
#include "core/settings.h"
#include "eval/evaluate.h"
#include "eval/network.h"
#include "eval/pawn_files.h"
#include "eval/strong_eval_losers.h"
#include "eval/strong_eval_suicide.h"
#include "search/gives_check.h"
#include "search/ordering.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/thinking.h"
#include "search/tt.h"
#include "suicide_tables/egtb.h"

namespace tarvo {

namespace {

constexpr int HISTORY_LIMIT = 16384;
constexpr int SCORE_HASH = 1 << 30;
constexpr int SCORE_GOOD_CAPTURE = 1 << 28;
constexpr int SCORE_KILLER = 1 << 27;
constexpr int SCORE_COUNTER = 1 << 26;
constexpr int SCORE_BAD_CAPTURE = -(1 << 20);
constexpr int NO_EVAL = -MATE - 1;
// Plies of compulsory captures played out past the horizon in losers and suicide.
constexpr int FORCED_HORIZON_PLIES = 6;
// A capture that leaves the quiescence score this far below alpha, even
// with the captured piece's value, is not tried.
constexpr int QUIESCENCE_DELTA = 200;

// History by side, moving (or dropped) piece and target square; killers per
// ply; the reply that refuted a move, by that move's piece and target.
int history_table[2][16][BOARD_SIZE];
Move killers[MAX_PLY][2];
Move counter_moves[16][BOARD_SIZE];
int static_evals[MAX_PLY];
// Normal chess: how well a quiet move did as the reply to the move before it
// and as the follow-up to the side's own move before that, by the piece and
// square of each. The move that reached a ply is noted by its piece (0 after
// a pass and at the root) and its square.
int16_t continuation[16][64][16][64];
int reached_piece[MAX_PLY];
int reached_square[MAX_PLY];
// Set by the parent: the check that reached this ply earns an extension.
bool check_extends[MAX_PLY];
// Reduction by depth and move number.
int reductions[64][64];
bool reductions_ready = false;

// Normal chess: the age of the main tables' entries, one step per decision.
int table_age = 0;

// The root list's node counts of the last iteration, for the decision
// whose position the key names.
unsigned root_nodes[MAX_MOVES];
uint32_t root_key_hash = 0, root_key_hold = 0;
int root_key_ply = -1, root_key_side = -1;

inline bool is_capture(const Move& m) { return m.captured != EMPTY && m.captured != OFF_BOARD; }
inline bool hands_variant() { return variant == VARIANT_CRAZYHOUSE || variant == VARIANT_BUGHOUSE; }
inline bool forced_capture_variant() { return variant == VARIANT_SUICIDE || variant == VARIANT_LOSERS; }
inline bool same_squares(const Move& a, const Move& b) {
    return a.from == b.from && a.target == b.target && a.promoted == b.promoted;
}
inline int value_of(int code) {
    const int v = piece_value[code & 15];
    return v < 0 ? -v : v;
}
// The piece that moves, or the one dropped.
inline int moving_piece(const Move& m) { return (m.from ? board[m.from] : m.promoted) & 15; }

inline int losers_score(int r) {
    if (r == MATE) return MATE - ply;
    if (r == -MATE) return ply - MATE;
    return r;
}

inline int own_king_square() { return side_to_move == WHITE ? white_king_square : black_king_square; }

// The score of a side without a move in suicide, giveaway and losers, by
// the result the board gives.
int no_move_score() {
    const int r = no_move_result();
    if (r == RESULT_DRAW) return 0;
    return (r == RESULT_WHITE_MATES) == (side_to_move == WHITE) ? MATE - ply : ply - MATE;
}

// Normal chess ages the first table's entries by decision, so that results
// of positions long past give way to new ones whatever their depth.
void store(int score, int alpha, int beta, int move_index, int depth) {
    if (variant != VARIANT_NORMAL || pondering)
        tt_store(score, alpha, beta, move_index, 0, depth);
    else
        tt_store_aged(score, alpha, beta, move_index, depth, table_age);
}

void init_reductions() {
    for (int d = 0; d < 64; ++d)
        for (int m = 0; m < 64; ++m)
            reductions[d][m] = (d < 1 || m < 1) ? 0 : static_cast<int>(0.6 + std::log(d) * std::log(m) / 2.3);
    reductions_ready = true;
}

// The side to move's pieces other than pawns and king, by value.
int non_pawn_material() {
    int total = 0;
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f) {
            const int code = board[square_of(f, r)];
            if (!is_piece(code) || (code & 1) != side_to_move) continue;
            const int kind = piece_kind(code);
            if (kind != 1 && kind != 3) total += value_of(code);
        }
    return total;
}

inline int square64(int sq) { return (rank_of.v[sq] - 1) * 8 + file_of.v[sq] - 1; }

// A history entry moved by a bonus (or malus), the more slowly the nearer it
// is to the limit, so that it never passes it.
inline int history_step(int h, int bonus) { return h + bonus - h * (bonus < 0 ? -bonus : bonus) / HISTORY_LIMIT; }

void add_history(const Move& m, int piece, int bonus) {
    int& h = history_table[side_index(side_to_move)][piece][m.target];
    h = history_step(h, bonus);
}

// The continuation rows of the node at ply p: the reply to the last move
// and the follow-up to the one before it, or null where there is none.
struct ContinuationRows {
    int16_t* reply;
    int16_t* follow;
};
ContinuationRows continuation_rows(int p) {
    ContinuationRows rows{nullptr, nullptr};
    if (variant != VARIANT_NORMAL) return rows;
    if (p >= 2 && reached_piece[p]) rows.reply = &continuation[reached_piece[p]][reached_square[p]][0][0];
    if (p >= 3 && reached_piece[p - 1]) rows.follow = &continuation[reached_piece[p - 1]][reached_square[p - 1]][0][0];
    return rows;
}

inline int continuation_score(const ContinuationRows& rows, int piece, int target) {
    const int at = piece * 64 + square64(target);
    return (rows.reply ? rows.reply[at] : 0) + (rows.follow ? rows.follow[at] : 0);
}

void add_continuation(const ContinuationRows& rows, int piece, int target, int bonus) {
    const int at = piece * 64 + square64(target);
    for (int16_t* row : {rows.reply, rows.follow}) {
        if (!row) continue;
        row[at] = static_cast<int16_t>(history_step(row[at], bonus));
    }
}

// Ordering scores of list[0..n) at the current ply, and in exchange[] what
// each capture wins by the exchange; readers only test whether that is
// negative, so a capture that cannot lose may hold 0 for its gain.
void score_moves(const Move* list, int* scores, int* exchange, int n, int hash_index) {
    const Move& prev = ply_move[ply];
    const Move counter = prev.target ? counter_moves[board[prev.target] & 15][prev.target] : NO_MOVE;
    const int s = side_index(side_to_move);
    const bool exchange_order = !forced_capture_variant();
    const ContinuationRows rows = continuation_rows(ply);
    for (int i = 0; i < n; ++i) {
        const Move& m = list[i];
        const int piece = moving_piece(m);
        // Normal chess: the exchange makes the taker go on recapturing to the
        // end, but taking a piece worth at least the taker loses nothing when
        // the taker stops after the first recapture. Of a gain only its sign
        // is read, so such a capture needs no exchange. The table move's gain
        // is read too (whether its check earns a ply).
        const bool exchange_capture = exchange_order && is_capture(m);
        const bool even_or_better =
            exchange_capture && variant == VARIANT_NORMAL && value_of(m.captured) >= value_of(piece);
        const int x = !exchange_capture || m.ep || even_or_better ? 0 : static_exchange(side_to_move, m.target, m.from);
        exchange[i] = x;
        if (i == hash_index) {
            scores[i] = SCORE_HASH;
            continue;
        }
        if (exchange_capture) {
            const int mvv = value_of(m.captured) * 16 - value_of(piece) / 16;
            scores[i] = x >= 0 ? SCORE_GOOD_CAPTURE + mvv : SCORE_BAD_CAPTURE + x;
            continue;
        }
        if (exchange_order && m.from && m.promoted && value_of(m.promoted) >= 400) {
            scores[i] = SCORE_GOOD_CAPTURE + value_of(m.promoted);
            continue;
        }
        if (same_squares(m, killers[ply][0]))
            scores[i] = SCORE_KILLER + 2;
        else if (same_squares(m, killers[ply][1]))
            scores[i] = SCORE_KILLER + 1;
        else if (same_squares(m, counter))
            scores[i] = SCORE_COUNTER;
        else
            scores[i] = history_table[s][piece][m.target] + continuation_score(rows, piece, m.target) +
                        (is_capture(m) ? 2 * value_of(m.captured) : 0);
    }
}

// Hands out the moves of a list best score first, the lower index first
// among equal scores. Each move is held as one key, its score above its
// index, so that the order is a plain descending one. Most nodes that cut
// off do so within the first few moves, so those are picked one by one;
// a node that goes on sorts the rest once.
struct MovePicker {
    static constexpr int PICKS_BEFORE_SORT = 3;
    int64_t keys[MAX_MOVES];
    int first = 0, count;
    MovePicker(const int* scores, int n) : count(n) {
        for (int i = 0; i < n; ++i) keys[i] = static_cast<int64_t>(scores[i]) * MAX_MOVES + (MAX_MOVES - 1 - i);
    }
    // The index of the next move (its score in *taken); -1 when none is left.
    int next(int* taken) {
        if (first == count) return -1;
        if (first < PICKS_BEFORE_SORT) {
            int at = first;
            for (int k = first + 1; k < count; ++k)
                if (keys[k] > keys[at]) at = k;
            std::swap(keys[first], keys[at]);
        } else if (first == PICKS_BEFORE_SORT) {
            std::sort(keys + first, keys + count, std::greater<int64_t>());
        }
        const int64_t key = keys[first++];
        const int low = static_cast<int>(key & (MAX_MOVES - 1));
        *taken = static_cast<int>((key - low) / MAX_MOVES);
        return MAX_MOVES - 1 - low;
    }
};
static_assert((MAX_MOVES & (MAX_MOVES - 1)) == 0, "the picker keeps the index in the low bits of its keys");

// The quiescence search of the strong style: a side in check answers with
// every legal move and cannot stand pat (so mates and lost pieces behind a
// check are seen); otherwise it stands pat and tries the captures that do
// not lose material and can reach alpha, and every promotion.
int quiescence(int alpha, int beta) {
    if ((nodes & 0x1FFF) == 0) time_test_hook();
    if (stop_search) return 0;
    pv_length[ply] = ply;
    if (ply > selective_depth) selective_depth = ply;
    if (ply >= max_depth) return strong_static_score();
    const int alpha0 = alpha;
    int hash_move = -1;
    const QHashProbe entry = qhash_probe();
    if (entry.found) {
        if (entry.bound == BOUND_EXACT) return entry.score;
        if (entry.bound == BOUND_LOWER && entry.score >= beta) return entry.score;
        if (entry.bound == BOUND_UPPER && entry.score <= alpha) return entry.score;
        if (entry.move_index >= 0 && entry.move_index < MAX_MOVES) hash_move = entry.move_index;
    }
    const int checked = is_attacked(own_king_square(), side_to_move ^ 1);
    int best;
    int stand_pat = 0;
    if (checked) {
        best = ply - MATE;
    } else {
        stand_pat = strong_static_score();
        if (stand_pat >= beta) {
            qhash_store(stand_pat, BOUND_LOWER, -1);
            return stand_pat;
        }
        if (stand_pat > alpha) alpha = stand_pat;
        best = stand_pat;
    }

    Move* const list = ply_moves[ply];
    int* const scores = ply_scores[ply];
    int* const exchange = ply_exchange[ply];
    captures_only = checked ? 0 : 1;
    generate_moves(list);
    captures_only = 0;
    const int n = move_count;
    if (hash_move >= n) hash_move = -1;
    score_moves(list, scores, exchange, n, hash_move);
    int best_index = -1;
    MovePicker picker(scores, n);
    for (int i, order; (i = picker.next(&order)) >= 0;) {
        const Move move = list[i];
        if (!checked && i != hash_move) {
            const bool promotion = move.from && move.promoted;
            if (!promotion) {
                if (exchange[i] < 0) continue;
                if (stand_pat + value_of(move.captured) + QUIESCENCE_DELTA <= alpha) continue;
            }
        }
        make_move(list, i);
        if (!move_was_legal(list, i, checked)) {
            unmake_move(list, i);
            continue;
        }
        ply_move[ply] = move;
        ++nodes;
        ++qnodes;
        const int score = -quiescence(-beta, -alpha);
        unmake_move(list, i);
        if (stop_search) return 0;
        if (score > best) {
            best = score;
            if (score > alpha) {
                best_index = i;
                if (score >= beta) {
                    qhash_store(score, BOUND_LOWER, i);
                    return score;
                }
                alpha = score;
                update_pv(move);
            }
        }
    }
    qhash_store(best, best_index >= 0 && best > alpha0 ? BOUND_EXACT : BOUND_UPPER, best_index);
    return best;
}

int pvs(int alpha, int beta, int depth, bool null_ok) {
    if ((nodes & 0x1FFF) == 0) time_test_hook();
    if (stop_search) return 0;
    pv_length[ply] = ply;
    if (ply > selective_depth) selective_depth = ply;
    if (is_repetition()) return 0;

    // Suicide positions of three pieces or fewer are known exactly.
    if (int known; suicide_table_score(&known)) return known;

    const bool pv_node = beta - alpha > 1;
    const int in_check_now = ply_in_check[ply];

    // No line from here mates sooner than the next move or is mated sooner
    // than now (suicide's table wins are not counted in plies).
    if (variant != VARIANT_SUICIDE) {
        if (alpha < ply - MATE) alpha = ply - MATE;
        if (beta > MATE - ply) beta = MATE - ply;
        if (alpha >= beta) return alpha;
    }

    if (in_check_now && ply < max_depth && (ply <= 2 * iteration_depth || depth <= 0) &&
        (check_extends[ply] || depth <= 0)) {
        ++depth;
        ++check_ext_count;
    }

    Move* const list = ply_moves[ply];
    int* const scores = ply_scores[ply];
    int* const exchange = ply_exchange[ply];
    int n = 0;
    bool forced_horizon = false;
    if (depth <= 0 || ply >= max_depth) {
        if (forced_capture_variant()) {
            // Losers: captures are compulsory, and a capture sequence is
            // played out before the position is scored.
            if (variant == VARIANT_LOSERS && ply < max_depth && depth > -FORCED_HORIZON_PLIES) {
                const int r = strong_eval_losers();
                if (r == MATE || r == -MATE) return losers_score(r);
                forced_horizon = legal_losers_capture(list, &n, in_check_now);
            }
            // Suicide: the same for a side that must capture, since a score
            // taken while a capture is pending is worth little.
            if (variant == VARIANT_SUICIDE && ply < max_depth && depth > -FORCED_HORIZON_PLIES) {
                generate_moves(list);
                if (move_count == 0) return no_move_score();
                if (capture_found) {
                    n = move_count;
                    forced_horizon = true;
                }
            }
            if (!forced_horizon) {
                if (variant == VARIANT_SUICIDE) return strong_eval_suicide();
                return losers_score(strong_eval_losers());
            }
        } else {
            return quiescence(alpha, beta);
        }
    }

    const int alpha0 = alpha;
    int hash_move = -1;
    const TTProbe entry = tt_probe();
    if (entry.found) {
        if (!pv_node && entry.depth >= depth) {
            if (entry.bound == BOUND_EXACT) return entry.score;
            if (entry.bound == BOUND_LOWER && entry.score >= beta) return entry.score;
            if (entry.bound == BOUND_UPPER && entry.score <= alpha) return entry.score;
        }
        if (entry.move_index >= 0 && entry.move_index < MAX_MOVES) hash_move = entry.move_index;
    }

    // Internal iterative deepening: a principal node without a table move
    // finds one with a shallower search first (which uses this ply's lists,
    // so it runs before they are filled).
    if (pv_node && hash_move < 0 && depth >= 5) {
        pvs(alpha, beta, depth - 2, null_ok);
        if (stop_search) return 0;
        const TTProbe again = tt_probe();
        if (again.found && again.move_index >= 0 && again.move_index < MAX_MOVES) hash_move = again.move_index;
        pv_length[ply] = ply;
    }
    // Normal chess: elsewhere a node that the table knows nothing about is
    // searched a ply shallower; a deeper search follows once it matters.
    if (variant == VARIANT_NORMAL && !pv_node && hash_move < 0 && depth >= 4) --depth;

    // Losers: a decided position ends the line; a legal capture is compulsory.
    if (variant == VARIANT_LOSERS && !forced_horizon) {
        const int r = strong_eval_losers();
        if (r == MATE || r == -MATE) return losers_score(r);
        if (!legal_losers_capture(list, &n, in_check_now)) {
            generate_moves(list);
            n = move_count;
        }
    }

    // Static evaluation for the pruning; suicide's scores swing too far for it.
    const bool prunable = variant != VARIANT_SUICIDE && !in_check_now;
    int eval = NO_EVAL;
    if (prunable) eval = variant == VARIANT_LOSERS ? strong_eval_losers() : strong_static_score();
    static_evals[ply] = eval;
    const bool improving = eval != NO_EVAL && ply >= 3 && static_evals[ply - 2] != NO_EVAL && eval > static_evals[ply - 2];

    if (prunable && !pv_node && beta < MATE_BOUND && beta > -MATE_BOUND) {
        // The static score is so far above beta that a shallow search will not bring it down.
        const int rfp_depth = hands_variant() ? 3 : 7;
        const int margin = (hands_variant() ? 180 : 80) * (depth - (improving ? 1 : 0));
        if (depth <= rfp_depth && eval - margin >= beta) return eval;

        // Null move: the side to move passes; if that still holds beta, a
        // real move would too, unless the position is a zugzwang.
        if (null_ok && !forced_capture_variant() && depth >= 2 && eval >= beta) {
            const int npm = non_pawn_material();
            if (npm > 0 || hands_variant()) {
                int reduction = hands_variant() ? 2 + depth / 6 : 3 + depth / 4;
                const int excess = (eval - beta) / 200;
                reduction += excess < 2 ? excess : 2;
                const NullUndo u = make_null();
                reached_piece[ply] = 0;
                ++null_tries;
                const int d = depth - 1 - reduction;
                int score = -pvs(-beta, -beta + 1, d, false);
                unmake_null(u);
                if (stop_search) return 0;
                if (score >= beta) {
                    if (score >= MATE_BOUND) score = beta;
                    // Few pieces left: a pass may be the only good move, so
                    // the cut-off needs a search without passing.
                    const bool zugzwang_risk = variant == VARIANT_NORMAL && npm <= 650;
                    if (!zugzwang_risk) {
                        ++null_cuts;
                        return score;
                    }
                    const int v = pvs(beta - 1, beta, d > 0 ? d : 1, false);
                    static_evals[ply] = eval;
                    if (stop_search) return 0;
                    if (v >= beta) {
                        ++null_cuts;
                        return score;
                    }
                }
            }
        }
    }

    if (forced_horizon) {
        // The list is the capture list found above.
    } else if (variant != VARIANT_LOSERS) {
        generate_moves(list);
        n = move_count;
        if (variant == VARIANT_SUICIDE && n == 1) ++depth;
    } else if (n == 1) {
        ++depth;  // a single capture or move: the line is forced
    }
    if (hash_move >= n) hash_move = -1;

    score_moves(list, scores, exchange, n, hash_move);

    int best = -MATE;
    int best_index = -1;
    int legal_count = 0, searched = 0;
    Move quiets[64];
    int quiet_pieces[64];
    int quiet_count = 0;
    const ContinuationRows rows = continuation_rows(ply);
    const int here = ply;
    MovePicker picker(scores, n);
    for (int i, order; (i = picker.next(&order)) >= 0;) {
        const Move move = list[i];
        const int piece = moving_piece(move);
        const bool capture = is_capture(move);
        const bool quiet = !capture && !(move.from && move.promoted);
        const int history_score = quiet ? 2 * history_table[side_index(side_to_move)][piece][move.target] +
                                              continuation_score(rows, piece, move.target)
                                        : 0;
        // The rules that leave a move out unsearched near the horizon: late
        // quiet moves once a line that is not being mated is known, and
        // captures that lose material.
        const auto left_out = [&](int checks) {
            if (!prunable || searched == 0 || best <= -MATE_BOUND || checks) return false;
            if (quiet) {
                const bool killer = same_squares(move, killers[here][0]) || same_squares(move, killers[here][1]);
                if (killer || i == hash_move) return false;
                if (hands_variant())
                    return depth <= 2 && (legal_count > 6 + 6 * depth * depth || eval + 250 * depth + 150 <= alpha);
                const int limit = (3 + depth * depth) * (improving ? 2 : 1) + 2;
                return depth <= 4 && (legal_count > limit || (depth <= 3 && eval + 100 + 110 * depth <= alpha));
            }
            return capture && !pv_node && depth <= 3 && variant == VARIANT_NORMAL && exchange[i] < -90 * depth;
        };
        // Those rules need only the move's legality and whether it checks,
        // which a board move other than a king move or en passant tells
        // before it is made; so most of the moves left out are never made.
        int checks = 0;
        const bool judged_unmade = prunable && searched > 0 && best > -MATE_BOUND && depth <= 4 && i != hash_move &&
                                   move.from && !move.ep && piece_kind(board[move.from]) != piece_kind(WHITE_KING) &&
                                   (quiet || (capture && exchange[i] < 0));
        if (judged_unmade) {
            if (!move_is_legal_unmade(move)) continue;
            ++legal_count;
            checks = gives_check_unmade(move);
            if (left_out(checks)) continue;
        }

        make_move(list, i);
        game_hashes[game_ply + ply - 1] = hash;
        ply_move[ply] = move;
        reached_piece[ply] = piece;
        reached_square[ply] = square64(move.target);
        if (!judged_unmade) {
            if (!move_was_legal(list, i, in_check_now)) {
                unmake_move(list, i);
                continue;
            }
            ++legal_count;
            checks = variant == VARIANT_SUICIDE ? 0 : gives_check(list, i);
        }
        ply_in_check[ply] = checks;
        // Normal chess: a check that hands the checking piece over for less
        // is no threat worth a ply; other checks are followed a ply further.
        bool extend = true;
        if (checks && variant == VARIANT_NORMAL && move.from) {
            if (capture) {
                extend = exchange[i] >= 0;
            } else {
                // The exchange is judged before the move; taking it back and
                // making it again leaves the game's hashes and ply_move as set.
                unmake_move(list, i);
                extend = static_exchange(side_to_move, move.target, move.from) >= 0;
                make_move(list, i);
            }
        }
        check_extends[ply] = extend;

        if (!judged_unmade && left_out(checks)) {
            unmake_move(list, i);
            continue;
        }
        // Suicide: with no capture to make, the late quiet moves near the
        // horizon are left out by their number alone.
        if (variant == VARIANT_SUICIDE && !pv_node && searched > 0 && best > -MATE_BOUND && quiet && depth <= 3 &&
            i != hash_move && legal_count > 4 + 2 * depth * depth) {
            unmake_move(list, i);
            continue;
        }

        ++nodes;
        const int new_depth = depth - 1;
        int score;
        if (searched == 0) {
            score = -pvs(-beta, -alpha, new_depth, true);
        } else {
            int r = 0;
            if (depth >= 3 && searched >= (pv_node ? 3 : 2) && !in_check_now && !checks &&
                (quiet || variant == VARIANT_SUICIDE || (capture && exchange[i] < 0 && !forced_capture_variant()))) {
                r = reductions[depth < 64 ? depth : 63][searched < 64 ? searched : 63];
                if (pv_node) --r;
                if (!improving && !forced_capture_variant()) ++r;
                if (quiet && order >= SCORE_COUNTER) r -= 1;  // killers and counter-moves
                if (quiet) r -= history_score / 12000;
                // Crazyhouse: a drop by either king attacks or shields it;
                // one far from both mostly waits. The move is made, so the
                // side to move is the one whose king the drop may attack.
                if (hands_variant() && move.from == 0) {
                    const int attacked_king = own_king_square();
                    const int mover_king = side_to_move == WHITE ? black_king_square : white_king_square;
                    if (king_distance(move.target, attacked_king) <= 2 || king_distance(move.target, mover_king) <= 1)
                        --r;
                    else
                        ++r;
                }
                if (variant == VARIANT_LOSERS) r = r > 1 ? r - 1 : r;
                if (r < 0) r = 0;
                if (r > new_depth - 1) r = new_depth - 1 > 0 ? new_depth - 1 : 0;
            }
            if (r > 0) {
                score = -pvs(-alpha - 1, -alpha, new_depth - r, true);
                if (score > alpha && !stop_search) score = -pvs(-alpha - 1, -alpha, new_depth, true);
            } else {
                score = -pvs(-alpha - 1, -alpha, new_depth, true);
            }
            if (pv_node && score > alpha && score < beta && !stop_search) score = -pvs(-beta, -alpha, new_depth, true);
        }
        unmake_move(list, i);
        if (stop_search) return 0;
        ++searched;

        if (score > best) {
            best = score;
            if (score > alpha) {
                best_index = i;
                if (score >= beta) {
                    if (quiet) {
                        const int bonus = depth * depth > 400 ? 400 : depth * depth;
                        if (!same_squares(move, killers[ply][0])) {
                            killers[ply][1] = killers[ply][0];
                            killers[ply][0] = move;
                        }
                        add_history(move, piece, bonus * 8);
                        add_continuation(rows, piece, move.target, bonus * 8);
                        for (int q = 0; q < quiet_count; ++q) {
                            add_history(quiets[q], quiet_pieces[q], -bonus * 8);
                            add_continuation(rows, quiet_pieces[q], quiets[q].target, -bonus * 8);
                        }
                        const Move& prev = ply_move[ply];
                        if (prev.target) counter_moves[board[prev.target] & 15][prev.target] = move;
                    }
                    ++fail_high_count;
                    if (searched == 1) ++first_fail_high_count;
                    store(score, alpha0, beta, i, depth);
                    return score;
                }
                alpha = score;
                update_pv(move);
            }
        }
        if (quiet && quiet_count < 64) {
            quiets[quiet_count] = move;
            quiet_pieces[quiet_count++] = piece;
        }
    }

    if (legal_count == 0) {
        int score;
        if (forced_capture_variant())
            score = no_move_score();
        else
            score = is_attacked(own_king_square(), side_to_move ^ 1) ? ply - MATE : 0;
        store(score, -MATE, MATE, NO_MOVE_INDEX, depth);
        return score;
    }
    if (fifty_counter > 100) return 0;
    // Every legal move was pruned: the node stands at alpha.
    if (searched == 0) return alpha;
    store(best, alpha0, beta, best_index >= 0 ? best_index : NO_MOVE_INDEX, depth);
    return best;
}

void copy_root_pv(const Move& move) {
    pv_table[1][1] = move;
    for (int q = 2; q < pv_length[2]; ++q) pv_table[1][q] = pv_table[2][q];
    pv_length[1] = pv_length[2];
}

void print_marked_line(int score, const char* mark) {
    out("%2d %7ld %5ld %8ld  %s %s\n", iteration_depth, static_cast<long>(score), static_cast<long>(elapsed_cs()),
        static_cast<long>(3 * static_cast<int64_t>(nodes)), root_move_text, mark);
}

// A new decision starts with fresh killers and weaker history, and no
// node counts of another position's root list.
void start_decision_if_new() {
    if (root_key_hash == hash && root_key_hold == hold_hash && root_key_ply == game_ply && root_key_side == side_to_move)
        return;
    root_key_hash = hash;
    root_key_hold = hold_hash;
    root_key_ply = game_ply;
    root_key_side = side_to_move;
    std::memset(root_nodes, 0, sizeof root_nodes);
    table_age = (table_age + 1) & 15;
    strong_ecache_clear();
    for (auto& row : killers) row[0] = row[1] = NO_MOVE;
    for (auto& side : history_table)
        for (auto& piece : side)
            for (int& h : piece) h /= 4;
    for (auto& a : continuation)
        for (auto& b : a)
            for (auto& c : b)
                for (int16_t& h : c) h = static_cast<int16_t>(h / 2);
}

}  // namespace

StrongECacheEntry* strong_ecache = nullptr;
int strong_ecache_size = 0;

void strong_ecache_clear() {
    if (strong_ecache) std::memset(strong_ecache, 0, static_cast<size_t>(strong_ecache_size) * sizeof(StrongECacheEntry));
}

int strong_static_score() {
    if (variant != VARIANT_NORMAL || !strong_ecache) return evaluate();
    StrongECacheEntry& e = strong_ecache[hash & static_cast<uint32_t>(strong_ecache_size - 1)];
    const uint32_t check = static_cast<uint32_t>(white_king_square) | static_cast<uint32_t>(black_king_square) << 8 |
                           static_cast<uint32_t>(piece_count) << 16;
    if (e.key == hash && e.check == check && (e.side_score & 1) == side_to_move && e.side_score != 0)
        return e.side_score >> 1;
    const int score = evaluate();
    e.key = hash;
    e.check = check;
    e.side_score = static_cast<int32_t>(score * 2 + side_to_move);
    return score;
}

Move strong_root_search(int alpha, int beta, int depth) {
    if (!reductions_ready) init_reductions();
    root_score = -MATE;
    Move best = NO_MOVE;
    ply = 1;
    follow_pv = 0;
    stop_search = 0;
    root_no_score = 0;
    bool first = true;
    bool none_searched = true;
    if (depth > MAX_SEARCH_DEPTH) depth = MAX_SEARCH_DEPTH;

    if (is_repetition()) {
        game_result = RESULT_REPETITION;
        root_score = 0;
        pv_length[1] = 0;
        return NO_MOVE;
    }
    pv_length[1] = 1;
    game_hashes[game_ply] = hash;
    start_decision_if_new();
    network_new_search();
    static_evals[0] = NO_EVAL;

    int root_in_check = 0;
    if (variant != VARIANT_SUICIDE) {
        if (is_attacked(own_king_square(), side_to_move ^ 1)) {
            root_in_check = 1;
            ++check_ext_count;
            ++depth;
        }
    }
    ply_in_check[1] = root_in_check;
    static_evals[1] = NO_EVAL;
    reached_piece[1] = 0;

    Move* const list = ply_moves[1];
    int* const scores = ply_scores[1];
    int* const exchange = ply_exchange[1];
    int n;
    if (variant == VARIANT_LOSERS) {
        captures_only = 1;
        generate_moves(list);
        n = move_count;
        root_legal_moves = count_legal(list, n, root_in_check);
        captures_only = 0;
        if (root_legal_moves == 0) {
            generate_moves(list);
            n = move_count;
            root_legal_moves = count_legal(list, n, root_in_check);
        }
    } else {
        if (variant != VARIANT_SUICIDE) captures_only = 0;
        generate_moves(list);
        n = move_count;
    }
    root_move_total = root_legal_moves;

    // The last iteration's best move first, then by the nodes each move took;
    // the first iteration of a decision orders as the nodes below do.
    bool counted = false;
    for (int i = 0; i < n; ++i)
        if (root_nodes[i]) counted = true;
    if (counted) {
        for (int i = 0; i < n; ++i) {
            scores[i] = static_cast<int>(root_nodes[i] >> 4);
            if (scores[i] >= SCORE_HASH) scores[i] = SCORE_HASH - 1;
        }
        if (root_best_index >= 0 && root_best_index < n) scores[root_best_index] = SCORE_HASH;
    } else {
        const TTProbe entry = tt_probe();
        const int hash_move = entry.found && entry.move_index >= 0 && entry.move_index < n ? entry.move_index : -1;
        score_moves(list, scores, exchange, n, hash_move);
    }

    const bool thinking_shown = post_thinking || xboard_mode == 0;
    int started = 0;
    MovePicker picker(scores, n);
    for (int i, order; (i = picker.next(&order)) >= 0;) {
        const Move move = list[i];
        const int piece = moving_piece(move);
        (void)order;
        if (forced_capture_variant() && !exclusions_off && root_excluded[i]) continue;
        make_move(list, i);
        game_hashes[game_ply + ply - 1] = hash;
        ply_move[ply] = move;
        const uint32_t nodes_before = nodes;
        if (!move_was_legal(list, i, root_in_check)) {
            unmake_move(list, i);
            root_nodes[i] = 0;
            continue;
        }
        unmake_move(list, i);
        root_moves_left = root_move_total - ++started;
        format_move_san(move, root_move_text);
        make_move(list, i);
        ++nodes;
        ply_in_check[ply] = variant == VARIANT_SUICIDE ? 0 : gives_check(list, i);
        check_extends[ply] = true;
        reached_piece[ply] = piece;
        reached_square[ply] = square64(move.target);

        const int k = depth - 1;
        int score;
        if (first || iteration_depth < 2) {
            score = -pvs(-beta, -alpha, k, true);
            if (!stop_search) {
                if (thinking_shown && iteration_depth >= 2) {
                    if (score >= beta) {
                        copy_root_pv(move);
                        print_marked_line(score, "!!");
                    } else if (score <= alpha) {
                        root_fail_low = 1;
                        print_marked_line(score, "??");
                    } else {
                        copy_root_pv(move);
                        print_thinking(score);
                    }
                }
                if (score > root_score) {
                    best = move;
                    root_best_index = i;
                    root_score = score;
                }
            }
        } else {
            score = -pvs(-alpha - 1, -alpha, k, true);
            if (score > alpha && !stop_search) {
                if (score >= beta) {
                    print_marked_line(score, "!!");
                } else {
                    print_marked_line(score, "!");
                    const Move kept_move = best;
                    const int kept_index = root_best_index, kept_score = root_score;
                    if (score > root_score) {
                        root_score = score;
                        root_best_index = i;
                    }
                    score = -pvs(-beta, -alpha, k, true);
                    if (stop_search || score <= alpha) {
                        best = kept_move;
                        root_best_index = kept_index;
                        root_score = kept_score;
                    } else {
                        root_fail_low = 0;
                        root_score = score;
                        root_best_index = i;
                        best = move;
                        copy_root_pv(move);
                        if (score >= beta) print_marked_line(score, "!!");
                    }
                }
            }
            if (!stop_search && score > root_score) {
                best = move;
                root_best_index = i;
                root_score = score;
            }
        }

        if (stop_search && root_score == -MATE && none_searched) root_no_score = 1;
        none_searched = false;
        unmake_move(list, i);
        root_nodes[i] = nodes - nodes_before + 1;
        if (stop_search) return best;

        if (score > alpha) {
            best = move;
            root_best_index = i;
            root_score = score;
            alpha = score;
            copy_root_pv(move);
            if (score >= beta) return best;
            if (post_thinking && iteration_depth >= 2) print_thinking(score);
        }
        first = false;
    }

    if (none_searched) {
        if (!pondering) {
            if (forced_capture_variant())
                game_result = no_move_result();
            else if (in_check())
                game_result = side_to_move == WHITE ? RESULT_BLACK_MATES : RESULT_WHITE_MATES;
            else
                game_result = RESULT_DRAW;
        }
        return best;
    }
    if (!pondering && fifty_counter > 100) {
        game_result = RESULT_FIFTY_MOVES;
        pv_length[1] = 0;
        root_score = 0;
        return NO_MOVE;
    }
    return best;
}

}  // namespace tarvo

// The main search: repetition, extensions, the table probe, the losers
// forced capture, the null move with its mate-threat extension, razoring and
// futility, the principal-variation search of the ordered moves, and the
// terminal and fifty-move scoring.
#include "search/search.h"

#include <cstdlib>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_gen.h"
#include "core/decision_state.h"
#include "core/settings.h"
#include "eval/eval_suicide_losers.h"
#include "search/gives_check.h"
#include "search/ordering.h"
#include "search/quiescence.h"
#include "search/tt.h"
#include "suicide_tables/egtb.h"

namespace tarvo {

// Entry p is the move that led to the node at ply p. The parent writes it once make_move has
// advanced ply, and make_null puts a marker there.
Move ply_move[MAX_PLY];
// Filled by the parent from gives_check, so a node learns whether it is in check without an attack
// test of its own.
int ply_in_check[MAX_PLY];
// Triangular: row p holds, from column p on, the best line found from ply p, and pv_length[p] is
// the column just past its end, not a count.
Move pv_table[MAX_PLY][MAX_PLY];
int pv_length[MAX_PLY];
// One row per ply, so a child that generates and orders its moves leaves the parent's half-used
// list intact.
Move ply_moves[MAX_PLY][MAX_MOVES];
int ply_scores[MAX_PLY][MAX_MOVES];
int ply_exchange[MAX_PLY][MAX_MOVES];

uint32_t nodes, qnodes, null_tries, null_cuts, threat_ext_count, single_reply_ext_count, check_ext_count,
    recapture_ext_count, razor_drop_count, razor_material_count, drop_prune_count, first_fail_high_count,
    fail_high_count, pv_search_count, scout_count, research_count;
int selective_depth;

namespace {

// Frame and empty 0, pawns 1, knights and bishops 2, rooks 3, queens 4, kings 5.
constexpr int PIECE_CLASS[14] = {0, 1, 1, 2, 2, 5, 5, 3, 3, 4, 4, 2, 2, 0};

inline bool is_capture(const Move& m) { return m.captured != EMPTY && m.captured != OFF_BOARD; }

inline bool hands_variant() { return variant == VARIANT_CRAZYHOUSE || variant == VARIANT_BUGHOUSE; }

// The losers evaluator gives +-MATE for a decided position; as a search
// score the win is the nearer the better.
inline int losers_score(int r) {
    // A win at ply 5 gives MATE - 5 and beats one at ply 7 with MATE - 7; for losses the sign
    // turns, so the later one scores higher.
    if (r == MATE) return MATE - ply;
    if (r == -MATE) return ply - MATE;
    return r;
}

inline int own_king_square() { return side_to_move == WHITE ? white_king_square : black_king_square; }

}  // namespace

void clear_search_counters() {
    nodes = qnodes = null_tries = null_cuts = threat_ext_count = single_reply_ext_count = check_ext_count =
        recapture_ext_count = razor_drop_count = razor_material_count = drop_prune_count = first_fail_high_count =
            fail_high_count = pv_search_count = scout_count = research_count = 0;
    selective_depth = 0;
}

// The current position has index game_ply + ply - 1 in game_hashes and the root has index
// game_ply. One earlier occurrence from the root onwards is enough for a draw, while positions
// played before the root must match twice. Neither loop looks further back than fifty_counter
// plies.
int is_repetition() {
    const int g = game_ply, p = ply, f = fifty_counter;
    const uint32_t h = hash;
    if (f >= 4) {
        int low = g + p - f - 1;
        if (low < g) low = g;
        for (int i = g + p - 3; i >= low && i >= 0; i -= 2)
            if (game_hashes[i] == h) return 1;
    }
    if (f >= 6) {
        int count = 0;
        // The start keeps the same side to move: with game_ply 20 and ply 5 the current index is
        // 24 and the scan begins at 18; at ply 4 the index is 23 and it begins at 19.
        for (int i = g - 1 - (p % 2); i >= 0 && i >= g + p - f - 1; i -= 2)
            if (game_hashes[i] == h && ++count == 2) return 1;
    }
    return 0;
}

// The caller must hand the returned record to unmake_null, since the en passant square and the
// fifty-move count cannot be recomputed. The slots written after ++ply belong to the child node,
// which reads them as it would after a real move.
NullUndo make_null() {
    const NullUndo u{ep_square, fifty_counter};
    note_null_move();
    ep_square = 0;
    side_to_move ^= 1;
    ++ply;
    hash ^= NULL_MOVE_KEY;
    ++fifty_counter;
    ply_in_check[ply] = 0;
    ply_move[ply] = NULL_MOVE_RECORD;
    game_hashes[game_ply + ply - 1] = hash;
    return u;
}

void unmake_null(const NullUndo& u) {
    fifty_counter = u.fifty;
    // A second XOR with the same key restores the hash.
    hash ^= NULL_MOVE_KEY;
    --ply;
    side_to_move ^= 1;
    ep_square = u.ep;
}

// Captures are generated pseudo-legally and tried until one proves legal. On true, list and n
// still hold all of them, legal or not, so the move loop must test each again; on false the caller
// has to generate the full list. captures_only is cleared before any return, as the main search
// needs quiet moves too.
bool legal_losers_capture(Move* list, int* n, int in_check) {
    captures_only = 1;
    generate_moves(list);
    *n = move_count;
    captures_only = 0;
    for (int i = 0; i < *n; ++i) {
        make_move(list, i);
        const bool legal = move_was_legal(list, i, in_check);
        unmake_move(list, i);
        if (legal) return true;
    }
    return false;
}

// Must run after unmake_move, when ply is the parent's again. At ply 3 with pv_length[4] equal to
// 6, the move goes to column 3, columns 4 and 5 are copied up from row 4, and the length becomes
// 6.
void update_pv(const Move& move) {
    pv_table[ply][ply] = move;
    for (int q = ply + 1; q < pv_length[ply + 1]; ++q) pv_table[ply][q] = pv_table[ply + 1][q];
    pv_length[ply] = pv_length[ply + 1];
}

// Writes score only when it returns true. Wins and losses are moved away from zero by
// TABLE_WIN_BASE, and a draw stays 0.
bool suicide_table_score(int* score) {
    if (variant != VARIANT_SUICIDE || !egtb_available || piece_count > 3 || !(is_capture(ply_move[ply]) || ply == 2))
        return false;
    ++egtb_probes;
    const int result = egtb_probe(side_to_move == WHITE);
    if (result == TB_UNKNOWN) return false;
    ++egtb_hits;
    *score = result > 0 ? result + TABLE_WIN_BASE : result < 0 ? result - TABLE_WIN_BASE : 0;
    return true;
}

// Fail-soft negamax: the result is from the view of the side to move and may lie outside the
// window. Before the call ply_move, ply_in_check and game_hashes must be filled for this ply, as
// the move loop and make_null do.
int search_node(int alpha, int beta, int depth) {
    // 1. Time and input.
    if ((nodes & 0x1FFF) == 0) time_test_hook();
    // This 0 is no score; callers unmake their move and then test stop_search before they use the
    // result.
    if (stop_search) return 0;
    // Set before the early returns below, so that a parent calling update_pv after one of them
    // copies an empty continuation and not a stale line.
    pv_length[ply] = ply;
    if (ply > selective_depth) selective_depth = ply;

    // 2. A repetition on the line, or the third occurrence in the game, is a draw.
    if (is_repetition()) return 0;

    // 3. Suicide positions of three pieces or fewer are known exactly, looked
    // up after a capture (or just below the root).
    if (int known; suicide_table_score(&known)) return known;

    // 4. Extensions.
    int extension = 0;
    const int in_check_now = ply_in_check[ply];
    if (ply <= max_depth) {
        // The ply cap limits long series of checks, but at depth 0 it is waived so that a side in
        // check gets a real search of its replies.
        if (in_check_now && (ply <= 2 * iteration_depth || depth == 0)) {
            ++depth;
            check_ext_count += 3;
            extension = 3;
        } else if (recapture_ext_on && ply > 2 && ply < 2 * iteration_depth && depth <= 2 &&
                   is_capture(ply_move[ply]) &&
                   PIECE_CLASS[ply_move[ply].captured] == PIECE_CLASS[ply_move[ply - 1].captured & 15]) {
            // A knight taken in return for a bishop qualifies, both being class 2. If the previous
            // move took nothing its class is 0, which no captured piece has.
            ++depth;
            recapture_ext_count += 3;
            extension = 3;
        }
    }

    // 5. Horizon: suicide and losers stop at the static evaluation, the
    // other variants resolve captures first.
    if (depth <= 0 || ply >= max_depth) {
        if (variant == VARIANT_SUICIDE) return eval_suicide();
        if (variant == VARIANT_LOSERS) return losers_score(eval_losers());
        // The flag holds for the whole quiescence tree and must be cleared afterwards, or the next
        // generate_moves of the main search would omit quiet moves.
        captures_only = 1;
        const int r = quiescence_search(alpha, beta, max_depth);
        captures_only = 0;
        return r;
    }

    // 6. Table probe.
    const int alpha0 = alpha;
    int threat = 0;
    // An index into the generated list, not a move, so it relies on the generator giving the same
    // order for the same position.
    int hash_move = -1;
    bool null_allowed = true;
    const TTProbe entry = tt_probe();
    if (entry.found) {
        threat = entry.threat;
        bool hash_move_dropped = false;
        // A threatened node is about to be extended by one ply, so at depth 5 its entry must have
        // depth 6 to count as deep enough.
        if (entry.depth >= (threat ? depth + 1 : depth)) {
            if (entry.bound == BOUND_EXACT) return entry.score;
            if (entry.bound == BOUND_UPPER) {
                if (entry.score <= alpha) return entry.score;
                if (entry.score < beta) beta = entry.score;
                hash_move_dropped = true;
            } else if (entry.bound == BOUND_LOWER) {
                if (entry.score >= beta) return entry.score;
                // Only the working alpha rises; alpha0 keeps the caller's bound for the stores at
                // the end.
                if (entry.score > alpha) alpha = entry.score;
            }
        }
        if (!hash_move_dropped && entry.move_index != NO_MOVE_INDEX) hash_move = entry.move_index;
        // An upper bound below beta from a search nearly as deep suggests that passing will not
        // reach beta either, so the null move is skipped. At depth 6 an entry of depth 3 is
        // enough.
        if (entry.bound == BOUND_UPPER && entry.depth >= depth - 3) null_allowed = entry.stored_score >= beta;
    }

    // 7.
    int best = -MATE;
    int best_index = -1;
    int legal_count = 0;
    bool no_legal_move = true;
    bool first = true;
    Move* const list = ply_moves[ply];
    int* const scores = ply_scores[ply];
    int* const exchange = ply_exchange[ply];
    int n = 0;

    // 8. Losers: a decided position ends the line; a legal capture is compulsory.
    if (variant == VARIANT_LOSERS) {
        const int r = eval_losers();
        if (r == MATE || r == -MATE) return losers_score(r);
        // Done before the null move because its condition reads list[0]. The list survives the
        // null search, which works on the rows of deeper plies.
        if (!legal_losers_capture(list, &n, in_check_now)) {
            generate_moves(list);
            n = move_count;
        }
    }

    // 9-10. Null move. Besides the usual conditions it is tried only while
    // beta is an ordinary score: a null-move result cannot prove a mate.
    bool null_tried = false;
    // Passing while in check would leave the king to be taken, and passing in losers would dodge a
    // compulsory capture. While follow_pv is set, the null search could clear it in order_moves
    // before this node has ordered its own moves.
    if (!(game_phase == PHASE_ENDGAME && depth > 6) && !in_check_now && null_allowed && !follow_pv && !threat &&
        variant != VARIANT_SUICIDE && !(variant == VARIANT_LOSERS && n > 0 && is_capture(list[0])) &&
        beta < MATE_BOUND && beta > -MATE_BOUND) {
        null_tried = true;
        const NullUndo undo = make_null();
        // Depth 5 leaves 2 with pieces in hand and 1 otherwise. A result of 0 or less sends the
        // child to the horizon.
        const int d = hands_variant() ? (depth > 3 ? depth - 3 : depth - 2) : depth - 4;
        const int score = -search_node(-beta, -beta + 1, d);
        unmake_null(undo);
        if (stop_search) return 0;
        ++null_tries;
        if (score >= beta) {
            ++null_cuts;
            tt_store(score, alpha, beta, NO_MOVE_INDEX, 0, depth);
            return score;
        }
        // Passing runs into a mate, so the position holds a threat: it is searched one ply deeper,
        // and the flag is stored with the result.
        if (score < MATE_THREAT_LIMIT) {
            threat = 1;
            ++depth;
            extension += 2;
            ++threat_ext_count;
            ++single_reply_ext_count;
        }
    }

    // 11. A position marked as threatened in the table is extended.
    if (!null_tried && threat) {
        // The flag comes from the table, where step 16 also sets it for nodes with at most one
        // legal move; that extension thus takes effect on a later visit.
        ++depth;
        extension += 2;
        ++threat_ext_count;
        ++single_reply_ext_count;
    }

    // 12. Razoring and futility.
    bool futile = false;
    int futile_base = 0;
    if (game_phase != PHASE_ENDGAME && variant != VARIANT_SUICIDE && razoring_on && extension == 0) {
        const int m = side_to_move == WHITE ? material : -material;
        // With alpha 300 and material -650, 250 is below alpha and depth drops to 2. The next test
        // then always holds as well, giving futile_base -150.
        if (depth == 3 && m + 900 <= alpha) depth = 2;
        const int margin = variant == VARIANT_NORMAL ? 150 : 200;
        if (depth == 2 && m + 500 <= alpha) {
            futile = true;
            futile_base = m + 500;
        } else if (depth == 1 && m + margin <= alpha) {
            futile = true;
            futile_base = m + margin;
        }
        // If every move is then skipped, the node returns this estimate and not -MATE, which would
        // look like a forced loss.
        if (futile) best = futile_base;
    }

    // 13. Moves.
    if (variant != VARIANT_LOSERS) {
        generate_moves(list);
        n = move_count;
        // The move loop takes this ply off again, so a single reply costs no depth.
        if (variant == VARIANT_SUICIDE && n == 1) ++depth;
    }

    if (n > 0) {
        // 14-15. The moves, best first.
        order_moves(list, scores, exchange, n, hash_move);
        const bool pawn_push_extension =
            variant == VARIANT_NORMAL || variant == VARIANT_SUICIDE || variant == VARIANT_LOSERS;
        const int capture_weight = (variant == VARIANT_NORMAL || variant == VARIANT_LOSERS) ? 1 : 2;
        // Picks the best remaining move on each pass instead of sorting, which saves work when an
        // early move fails high.
        for (int i; (i = select_next_move(scores, n)) >= 0;) {
            const Move& move = list[i];
            make_move(list, i);
            // ply is already the child's here. The hash must be in place before the recursion,
            // since is_repetition compares against these entries.
            game_hashes[game_ply + ply - 1] = hash;
            ply_move[ply] = move;
            if (!move_was_legal(list, i, in_check_now)) {
                unmake_move(list, i);
                continue;
            }
            const int checks = gives_check(list, i);
            ply_in_check[ply] = checks;

            int e = 0;
            bool pruned = false;
            // Reads the board after the move, so a pawn that has promoted does not count. A
            // checking push is left out because the child extends itself for the check.
            if (pawn_push_extension && depth < 3 && !checks) {
                const int piece = board[move.target], r = rank_of[move.target];
                if ((piece == WHITE_PAWN && (r == 6 || r == 7)) || (piece == BLACK_PAWN && (r == 3 || r == 2))) e = 1;
            }
            if (move.from == 0) {
                if (depth >= 2) {
                    // A checking drop is searched in full.
                    if (!checks && !in_check_now && !follow_pv && razor_drops_on) {
                        e = -1;
                        ++razor_drop_count;
                    }
                } else if (depth == 1 && !in_check_now && drop_attack_pruning_on) {
                    // side_to_move is now the opponent, so a counts the attackers of the dropped
                    // piece and b its defenders. Two against one is pruned, one against one is
                    // searched.
                    const int a = count_attackers(move.target, side_to_move);
                    const int b = count_attackers(move.target, side_to_move ^ 1);
                    if (a - b > 0) {
                        ++drop_prune_count;
                        ++razor_material_count;
                        pruned = true;
                    }
                }
            }
            // Futility never prunes a move with a promoted piece, which
            // includes drops: the field names the piece that appears.
            if (futile && !pruned && !checks) {
                // With alpha 300 and futile_base -150, a captured piece worth 300 reaches only 150
                // at weight 1 and the move is skipped; one worth 900 reaches 750 and is searched.
                const int v = std::abs(piece_value[move.captured]) * capture_weight;
                if (alpha >= futile_base + v && !move.promoted) {
                    pruned = true;
                    ++razor_material_count;
                }
            }
            if (pruned) {
                // A pruned move still counts as legal; otherwise a node with all its moves pruned
                // would be scored as mate or stalemate.
                ++legal_count;
                no_legal_move = false;
                unmake_move(list, i);
                continue;
            }

            ++nodes;
            const int k = depth - 1 + e;
            int score;
            // Pruned and illegal moves leave first set, so the full window goes to the first move
            // really searched.
            if (first) {
                score = -search_node(-beta, -alpha, k);
                ++pv_search_count;
            } else {
                score = -search_node(-alpha - 1, -alpha, k);
                ++scout_count;
                // The zero-width scout only shows that the move beats alpha, so its value is
                // searched again from that score up. If beta is alpha + 1, no score fits between
                // them and nothing is repeated.
                if (score > best && score > alpha && score < beta && !stop_search && score != -KING_CAPTURE_SCORE) {
                    score = -search_node(-beta, -score, k);
                    ++research_count;
                }
            }
            ++legal_count;
            no_legal_move = false;
            if (score > best) best = score;
            unmake_move(list, i);
            if (stop_search) return 0;

            if (score > alpha) {
                if (score >= beta) {
                    // Captures count here too, but only other moves become killers. A cutoff at
                    // depth 6 adds 36; drops share row 0, as their from is 0.
                    history[move.from][move.target] += static_cast<unsigned>(depth * depth);
                    if (!is_capture(move)) update_killers(move, ply);
                    if (first) ++first_fail_high_count;
                    ++fail_high_count;
                    tt_store(score, alpha0, beta, i, threat, depth);
                    return score;
                }
                alpha = score;
                best_index = i;
                update_pv(move);
            }
            first = false;
        }
    }

    // 16. After the moves.
    if (legal_count <= 1 && variant != VARIANT_SUICIDE && single_reply_ext_on) threat = 1;
    if (no_legal_move) {
        int score;
        if (variant == VARIANT_SUICIDE || variant == VARIANT_LOSERS)
            score = MATE - ply;  // a side that cannot move wins
        else
            score = is_attacked(own_king_square(), side_to_move ^ 1) ? ply - MATE : 0;
        tt_store(score, alpha0, beta, 0, threat, depth);
        return score;
    }
    // Tested after the case without legal moves, so a mate takes precedence. The 0 is not stored,
    // because it depends on the counter and not on the position alone.
    if (fifty_counter > 100) return 0;
    if (best_index == -1) best_index = NO_MOVE_INDEX;
    if (best > alpha0) {
        // Skipped moves were never searched, so the score is not stored against the real window;
        // with both ends at -MATE it cannot pass for an upper bound.
        if (futile)
            tt_store(best, -MATE, -MATE, best_index, threat, depth);
        else
            tt_store(best, alpha0, beta, best_index, threat, depth);
        return best;
    }
    // A fail-low with futility on is not stored, since it would claim a limit for moves that were
    // only estimated.
    if (!futile) tt_store(best, alpha0, beta, best_index, threat, depth);
    return best;
}

}  // namespace tarvo

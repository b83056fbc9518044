// The root search: the first legal move with the full window, the others
// with null windows and re-searches, the marked lines of the root moves, and
// the game ends that show at the root.
#include "search/root_search.h"

#include "board/attacks.h"
#include "board/game_end.h"
#include "board/make_move.h"
#include "board/move_gen.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "core/output.h"
#include "search/gives_check.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/thinking.h"

namespace tarvo {

// Runs one iteration from the position on the board: it settles a repetition, deepens when in
// check, builds and orders the move list at ply 1, then scores the moves through search_node. Each
// searched move is made, scored and unmade, and a score above alpha raises alpha for the moves
// after it. The chosen move is the return value, while its index and score stay in the globals
// here and its line in row 1 of pv_table. Mate and stalemate are decided after the loop, since
// they depend on whether a legal move turned up.
int root_score;
int root_best_index = -1;
int root_legal_moves;
int root_fail_low;
// Indexed by place in the generated root list, not by move, so an entry keeps its meaning only
// while the generator yields the same list for the root.
int root_excluded[MAX_MOVES];
int exclusions_off;
int root_no_score;
int root_move_total;
int root_moves_left;
char root_move_text[MOVE_TEXT_SIZE];

namespace {

// Root move at ply 1, followed by the line found below it.
void copy_root_pv(const Move& move) {
    // Rows 1 and 2 are named outright instead of through ply, so this works while the root move is
    // still made and ply is 2. With pv_length[2] at 5, columns 2 to 4 are copied and row 1 gets
    // length 5; with 2, the line is the root move alone.
    pv_table[1][1] = move;
    for (int q = 2; q < pv_length[2]; ++q) pv_table[1][q] = pv_table[2][q];
    pv_length[1] = pv_length[2];
}

// "%2d %7ld %5ld %8ld  " with depth, score, centiseconds and nodes, then the
// root move and its mark.
void print_marked_line(int score, const char* mark) {
    out("%2d %7ld %5ld %8ld  %s %s\n", iteration_depth, static_cast<long>(score), static_cast<long>(elapsed_cs()),
        static_cast<long>(3 * static_cast<int64_t>(nodes)), root_move_text, mark);
}

}  // namespace

Move root_search(int alpha, int beta, int depth) {
    // -MATE stands for "no score yet": the first move replaces it with any higher score, even one
    // at or below alpha, and a stop during that move is recognised by it.
    root_score = -MATE;
    Move best = NO_MOVE;
    ply = 1;
    follow_pv = 1;
    stop_search = 0;
    root_no_score = 0;
    bool first = true;
    bool none_searched = true;

    // At ply 1 the search-line half of the test has nothing to scan, so a draw here takes two
    // earlier occurrences in the game.
    if (is_repetition()) {
        game_result = RESULT_REPETITION;
        root_score = 0;
        pv_length[1] = 0;
        return NO_MOVE;
    }
    pv_length[1] = 1;
    game_hashes[game_ply] = hash;

    int root_in_check = 0;
    if (variant != VARIANT_SUICIDE) {
        const int king = side_to_move == WHITE ? white_king_square : black_king_square;
        if (is_attacked(king, side_to_move ^ 1)) {
            root_in_check = 1;
            ++check_ext_count;
            ++depth;
        }
    }
    ply_in_check[1] = root_in_check;

    Move* const list = ply_moves[1];
    int* const scores = ply_scores[1];
    int* const exchange = ply_exchange[1];
    int n;
    if (variant == VARIANT_LOSERS) {
        // Legal captures are compulsory; without one every move is allowed.
        captures_only = 1;
        // The flag must be back at 0 before the fallback generation and the search below, or quiet
        // moves would be missing from both. The fallback replaces the list, the count and
        // root_legal_moves together.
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
    order_moves(list, scores, exchange, n, -1);

    const bool thinking_shown = post_thinking || xboard_mode == 0;
    int started = 0;
    for (int i; (i = select_next_move(scores, n)) >= 0;) {
        const Move move = list[i];
        if ((variant == VARIANT_SUICIDE || variant == VARIANT_LOSERS) && !exclusions_off && root_excluded[i]) continue;
        make_move(list, i);
        game_hashes[game_ply + ply - 1] = hash;
        ply_move[ply] = move;
        // Taken before the move itself is counted, so root_move_nodes[i] includes the root move as
        // well as the nodes below it.
        const uint32_t nodes_before = nodes;
        if (!move_was_legal(list, i, root_in_check)) {
            unmake_move(list, i);
            root_move_nodes[i] = 0;
            continue;
        }
        // Legality is tested with the move made, but its text is formatted from the position
        // before it, hence the unmake here and the second make below.
        unmake_move(list, i);
        root_moves_left = root_move_total - ++started;
        format_move_san(move, root_move_text);
        make_move(list, i);
        ++nodes;
        ply_in_check[ply] = gives_check(list, i);

        const int k = depth - 1;
        int score;
        // In iteration 1 every move gets the full window; later only the first one does, and the
        // rest must first beat alpha in a null window.
        if (first || iteration_depth < 2) {
            score = -search_node(-beta, -alpha, k);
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
            score = -search_node(-alpha - 1, -alpha, k);
            if (score > alpha && !stop_search) {
                if (score >= beta) {
                    print_marked_line(score, "!!");
                } else {
                    print_marked_line(score, "!");
                    // During the re-search the globals already name this move, so code running
                    // inside it sees the new candidate. If the search stops or the score falls
                    // back to alpha or below, the earlier choice is restored. The re-search starts
                    // from the null-window score as its lower bound: with alpha 20, beta 80 and a
                    // first result of 35, it covers 35 to 80.
                    const Move kept_move = best;
                    const int kept_index = root_best_index, kept_score = root_score;
                    if (score > root_score) {
                        root_score = score;
                        root_best_index = i;
                    }
                    score = -search_node(-beta, -score, k);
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
            // A move that failed low can still become the best when its bound
            // beats the best score so far.
            if (!stop_search && score > root_score) {
                best = move;
                root_best_index = i;
                root_score = score;
            }
        }

        // Must come before none_searched is cleared, because that flag still being set is what
        // identifies the first searched move.
        if (stop_search && root_score == -MATE && none_searched) root_no_score = 1;
        none_searched = false;
        unmake_move(list, i);
        // A stopped search returns a meaningless 0, so this exit has to precede the use of score
        // below; the move is already unmade.
        if (stop_search) return best;

        if (score > alpha) {
            update_killers(move, 1);
            history[move.from][move.target] += static_cast<unsigned>(depth * depth);
            best = move;
            root_best_index = i;
            root_score = score;
            alpha = score;
            copy_root_pv(move);
            if (score >= beta) return best;
            if (post_thinking && iteration_depth >= 2) print_thinking(score);
        }
        first = false;
        root_move_nodes[i] = nodes - nodes_before;
    }

    if (none_searched) {
        // While pondering, the position rests on a guessed reply, so no result is declared for the
        // real game.
        if (!pondering) {
            if (variant == VARIANT_SUICIDE || variant == VARIANT_LOSERS)
                game_result = no_move_result();
            else if (in_check())
                game_result = side_to_move == WHITE ? RESULT_BLACK_MATES : RESULT_WHITE_MATES;
            else
                game_result = RESULT_DRAW;
        }
        return best;
    }
    // Tested after the empty-list case, so a mate on the board takes precedence over the
    // fifty-move draw.
    if (!pondering && fifty_counter > 100) {
        game_result = RESULT_FIFTY_MOVES;
        pv_length[1] = 0;
        root_score = 0;
        return NO_MOVE;
    }
    return best;
}

}  // namespace tarvo

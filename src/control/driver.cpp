// decide_move: the single reply, the book, the phase and the time allotment,
// then iterative deepening with aspiration windows around the root search,
// result detection and the ICS statistics lines.
#include "control/driver.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/attacks.h"
#include "board/game_end.h"
#include "board/make_move.h"
#include "board/move_gen.h"
#include "board/notation.h"
#include "board/setup.h"
#include "book/book.h"
#include "book/learning.h"
#include "control/clock.h"
#include "control/game_phase.h"
#include "control/strong_clock.h"
#include "control/strong_driver.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "core/output.h"
#include "core/platform.h"
#include "core/settings.h"
#include "eval/evaluate.h"
#include "partner/partner.h"
#include "proof/proof_search.h"
#include "search/ordering.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/tt.h"
#include "suicide_tables/egtb.h"

namespace tarvo {

int completed_depth;
char pv_text[THINKING_TEXT_SIZE];

int completed_score;
int completed_index;

namespace {

// pv_text from row 1 of the principal variation and its table
// continuation; a move that would not fit ends the text.
void rebuild_pv_text() {
    pv_text[0] = '\0';
    Move line[MAX_PLY];
    const int length = pv_length[1];
    int made = 0;
    size_t used = 0;
    for (int q = 1; q < length; ++q) {
        line[made] = pv_table[1][q];
        char text[MOVE_TEXT_SIZE];
        format_move_san(line[made], text);
        const size_t len = std::strlen(text);
        if (used + len + 1 < sizeof pv_text) {
            std::memcpy(pv_text + used, text, len);
            pv_text[used + len] = ' ';
            used += len + 1;
            pv_text[used] = '\0';
        }
        make_move(line, made);
        ++made;
    }
    append_hash_line(7, pv_text, static_cast<int>(sizeof pv_text));
    while (made > 0) {
        --made;
        unmake_move(line, made);
    }
}

}  // namespace

void accept_iteration(const Move& m, Move& chosen, int& accepted_score, int& accepted_index) {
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
}


namespace {

void zero_statistics() {
    clear_search_counters();
    tt_probes = tt_hits = tt_stores = 0;
    egtb_probes = egtb_hits = 0;
    ecache_probes = ecache_hits = 0;
}

// The bank grows by unspent time; it is kept inside the int range.
void add_to_bank(int64_t centiseconds) {
    const int64_t bank = static_cast<int64_t>(time_bank) + centiseconds;
    time_bank = bank > INT_MAX ? INT_MAX : bank < INT_MIN ? INT_MIN : static_cast<int>(bank);
}

void prepare_search_tables() {
    for (auto& row : pv_table)
        for (auto& m : row) m = NO_MOVE;
    clear_ordering_tables();
    std::memset(root_move_nodes, 0, sizeof root_move_nodes);
}

const char* phase_line() {
    if (game_phase == PHASE_OPENING) return "Opening phase.\n";
    if (game_phase == PHASE_ENDGAME) return "Endgame phase.\n";
    return "Middlegame phase.\n";
}

// Iterative deepening with aspiration windows. Updates chosen with every
// accepted iteration; returns false when the decision must end with no move
// (pondering interrupted, or nothing could be searched). Afterwards
// root_score and root_best_index describe the last accepted iteration, not
// a search that was cut off or failed outside its window.
bool iterate(Move& chosen) {
    root_score = 0;
    int accepted_score = 0;
    int accepted_index = -1;
    completed_index = -1;
    int v = 0;
    const int w = variant == VARIANT_NORMAL ? 35 : 100;
    const int wide = variant == VARIANT_NORMAL ? 350 : 600;
    for (iteration_depth = 1; iteration_depth <= max_depth;) {
        if (!exact_move_time && elapsed_cs() > move_time * 2.1 / 3 && iteration_depth > 2) break;
        root_fail_low = 0;
        Move m = root_search(v - w, v + w, iteration_depth);
        const int s = root_score;
        if (game_result != RESULT_NONE) break;
        if (s <= v - w) {
            root_fail_low = 1;
            if (!stop_search) {
                m = root_search(s - wide, s, iteration_depth);
                const int s2 = root_score;
                if (s2 <= s - wide) {
                    if (!stop_search) {
                        m = root_search(-1000001, s2, iteration_depth);
                        if (root_score > -1000001 && !stop_search) root_fail_low = 0;
                    }
                } else {
                    if (!stop_search) root_fail_low = 0;
                    if (s2 >= s) {
                        m = root_search(-1000000, 1000000, iteration_depth);
                        if (!stop_search) root_fail_low = 0;
                    }
                }
            }
        } else if (s >= v + w && !stop_search) {
            chosen = m;
            v = s;
            m = root_search(s - 1, s + wide, iteration_depth);
            const int s2 = root_score;
            if (s2 >= s + wide && !stop_search) {
                chosen = m;
                v = s2;
                m = root_search(s2 - 1, 1000001, iteration_depth);
            } else if (s2 <= s - 1 && !stop_search) {
                root_fail_low = 1;
            }
        }

        if (iteration_depth > 1 && input_pending()) {
            if (pondering) return false;
            if (!go_fast) break;
        }

        if (!root_fail_low && !root_no_score) {
            v = root_score;
            if (v == -1000000) return false;
            accept_iteration(m, chosen, accepted_score, accepted_index);
            if (v > 900000 && 1000000 - root_score < iteration_depth) break;
        }
        if (stop_search) break;
        for (auto& row : killer_hits)
            for (int& h : row) h = 0;
        ++iteration_depth;
    }
    root_score = accepted_score;
    root_best_index = accepted_index;
    return true;
}

// A partner told "---trades" hears that trading is fine again once the
// engine is no longer mated. He then drops all his piece-value advice, so
// the kinds that still mate are announced to him again.
void tell_trade_freely_if_owed() {
    if (told_trade_freely || forced_mate_seen) return;
    told_trade_freely = 1;
    repeat_threats = 1;
    out("tellics ptell You can trade freely.\n");
}

// The partner messages after a bughouse decision. Returns true when the
// engine found itself mated only because of the pieces assumed in the
// opponent's hand: the decision then searches again without them.
bool bughouse_search_again() {
    if (root_score >= -999899) {
        // Every line loses a piece that the partner said would mate him:
        // better to sit, unless the partner is lost anyway or has told the
        // engine to move on.
        if (root_score >= -59999 && root_score <= -40001 && !partner_dead && pn_move.target == 0 && !pondering &&
            moves_until_sit <= 0) {
            must_sit = 1;
            out("tellics ptell I'll have to sit...(lose piece that mates you)\n");
            return false;
        }
        tell_trade_freely_if_owed();
        return false;
    }
    if (root_score == -999900 || pn_move.target != 0) return false;
    if (forced_mate_seen) {
        must_sit = 1;
        if (root_score > -1000000) {
            if (partner_dead) {
                out("tellics kibitz Both players dead...resigning...\n");
                out("tellics resign\n");
            } else {
                out("tellics ptell I am forcedly mated (dead). Tell me 'go' to start moving into it.\n");
            }
        }
        return false;
    }
    forced_mate_seen = 1;
    parse_holdings(saved_holding_text);
    told_trade_freely = 0;
    out("tellics ptell ---trades\n");
    return true;
}

// Whether playing m leaves a position on the board in which the game is over.
bool move_ends_game(const Move& m) {
    if (m.target == 0) return false;
    const Move played[1] = {m};
    make_move(played, 0);
    const bool over = board_game_result() != RESULT_NONE;
    unmake_move(played, 0);
    return over;
}

// The strong style in suicide and losers divides the target between the
// proof search, the iterations and the check; in the classic style the
// proof search takes a third of the allotment.
bool proof_shares() {
    return play_style == STYLE_STRONG && (variant == VARIANT_SUICIDE || variant == VARIANT_LOSERS);
}

// The decision's own time: a restart after a refutation gets a share of the
// allotment, never more than what the decision has left of it.
int restart_time(int allotment, int restarts) {
    const int share = static_cast<int>((2.0 * allotment) / (restarts + 1));
    return std::max(0, std::min(share, allotment - elapsed_cs()));
}

}  // namespace

DecisionSource decision_source = CHOSEN_BY_SEARCH;

Move decide_move() {
    forced_mate_seen = 0;
    decision_source = CHOSEN_BY_SEARCH;
    int restarts = 0;
    Move chosen = NO_MOVE;
    Move list[MAX_MOVES];
    int64_t cpu_start = 0;
    // The allotment of the whole decision, restarts and proof checks
    // included, counted from search_start; fixed by the first pass.
    int allotment = -1;

    // The pieces assumed in a bughouse hand belong to the side the engine
    // does not play, whichever side that was when the holdings came.
    if (variant == VARIANT_BUGHOUSE && holdings_assumed) place_assumed_pieces(computer_side);

    // A bughouse decision that finds the engine mated under the assumed
    // pieces in the opponent's hand searches again from here without them.
    for (;;) {
        // A restart, after the proof-number check refuted the chosen move, begins here.
        for (;;) {
            chosen = NO_MOVE;
            ply = 1;
            zero_statistics();
            root_best_index = -1;
            root_score = 0;  // no score of an earlier decision, or pass, decides anything here
            completed_depth = 0;
            completed_index = -1;
            pn_solved = 0;
            time_extended = 0;

            if ((analyzing || pondering) && input_pending()) return NO_MOVE;
            if (allotment < 0) search_start = read_clock();

            // A losers game in which a side has only its king left is over,
            // even while the side to move could still make a move. (A side
            // without moves is found by the root search.)
            if (!pondering) {
                const int over = bare_king_result();
                if (over != RESULT_NONE) {
                    game_result = over;
                    return NO_MOVE;
                }
            }

            // Root moves, generated as the root search does, and the single reply.
            root_legal_moves = 0;
            captures_only = variant == VARIANT_LOSERS ? 1 : 0;
            const int king = side_to_move == WHITE ? white_king_square : black_king_square;
            const int checked = variant == VARIANT_SUICIDE ? 0 : is_attacked(king, side_to_move ^ 1);
            int last_legal = -1;
            int root_moves = 0;
            auto count_root_moves = [&] {
                generate_moves(list);
                root_moves = move_count;
                for (int i = 0; i < root_moves; ++i) {
                    make_move(list, i);
                    if (move_was_legal(list, i, checked)) {
                        ++root_legal_moves;
                        last_legal = i;
                    }
                    unmake_move(list, i);
                }
            };
            count_root_moves();
            if (variant == VARIANT_LOSERS && root_legal_moves == 0) {
                captures_only = 0;
                count_root_moves();
            }
            captures_only = 0;
            if (variant != VARIANT_BUGHOUSE && !pondering && root_legal_moves == 1) {
                add_to_bank(int64_t{tc_increment} * 100);
                decision_source = CHOSEN_AS_ONLY_MOVE;
                return list[last_legal];
            }

            // The book.
            if (restarts == 0 && book_ply < 40 && !analyzing && !pondering) {
                const Move book_move = probe_book();
                if (book_move.target != 0) {
                    char text[MOVE_TEXT_SIZE];
                    format_move_san(book_move, text);
                    out("0 0 0 0 %s (Book Move)\n", text);
                    add_to_bank(int64_t{tc_increment} * 100);
                    decision_source = CHOSEN_FROM_BOOK;
                    return book_move;
                }
                std::srand(static_cast<unsigned>(std::time(nullptr)));
                out("No BinBook found.\n");
            }

            classify_phase();
            out("%s", phase_line());

            int t;
            if (allotment >= 0) {
                // A later pass of the same decision spends what is left of its time.
                t = restart_time(allotment, restarts);
                move_time = elapsed_cs() + t;
            } else {
                if (pondering)
                    t = 999999;
                else if (fixed_move_time)
                    t = play_style == STYLE_STRONG ? strong_fixed_limit(fixed_move_time) : fixed_move_time;
                else if (go_fast)
                    t = std::min(play_style == STYLE_STRONG ? strong_allot_time() : allot_time(), 40);
                else
                    t = play_style == STYLE_STRONG ? strong_allot_time() : allot_time();
                allotment = move_time = t;
            }
            out("Time for move : %d\n", t);

            if (t > 50) load_learned();

            // The proof-number root search, in losers and in suicide above the tables.
            if (restarts == 0) {
                tt_clear_table1();
                std::memset(root_excluded, 0, sizeof root_excluded);
                exclusions_off = 0;
                if (!pondering && (variant == VARIANT_LOSERS || (variant == VARIANT_SUICIDE && piece_count > 3))) {
                    pn_time_limit = proof_shares() ? strong_proof_limit(move_time) : static_cast<int>(move_time / 3.0);
                    pn_root_search();
                } else {
                    pn_move = NO_MOVE;
                }
            }
            if (game_result != RESULT_NONE && pn_move.target == 0) return pn_move;
            decision_source = CHOSEN_BY_SEARCH;

            bool searched = false;
            if (pn_move.target != 0 && (game_result != RESULT_NONE || pn_solved) && !analyzing) {
                chosen = pn_move;  // proven: no alpha-beta search is needed
                decision_source = CHOSEN_BY_PROOF;
            } else {
                prepare_search_tables();
                cpu_start = process_clock_ms();
                // With shares, the strong iterations pay for the proof search
                // before them and leave the time of its check after them.
                const bool shares = proof_shares() && !pondering;
                const int spent = shares ? elapsed_cs() : 0;
                const int reserve = shares ? strong_check_limit(allotment) : 0;
                if (!(play_style == STYLE_STRONG ? strong_iterate(chosen, spent, reserve) : iterate(chosen)))
                    return NO_MOVE;
                searched = true;
                // An extension of a failing iteration raised the decision's time.
                allotment = std::max(allotment, move_time);
            }
            if (pn_solved || !searched) break;

            // The proof-number check of the chosen move (suicide and losers),
            // in the time the decision has left.
            if ((variant != VARIANT_SUICIDE && variant != VARIANT_LOSERS) || game_result != RESULT_NONE ||
                exclusions_off || pondering || chosen.target == 0)
                break;
            const int time_left_here = allotment - elapsed_cs();
            if (time_left_here <= 0) break;
            pn_time_limit = std::min(proof_shares() ? strong_check_limit(allotment) : pn_time_limit, time_left_here);
            pn_refuted = 0;
            const Move checked_move = chosen;
            const Move replacement = pn_check_move(checked_move);
            // A refutation without a better move to play keeps the refuted one:
            // a losing move is still a move.
            if (replacement.target != 0) chosen = replacement;
            if (restarts >= MAX_RESTARTS || !pn_refuted || restart_time(allotment, restarts + 1) <= 0) break;
            ++restarts;
            int marked = 0;
            bool marked_this = false;
            for (int i = 0; i < root_moves; ++i) {
                const Move& r = list[i];
                if (!marked_this && r.from == checked_move.from && r.target == checked_move.target &&
                    r.promoted == checked_move.promoted) {
                    root_excluded[i] = 1;
                    marked_this = true;
                }
                marked += root_excluded[i];
            }
            if (marked == root_legal_moves) exclusions_off = 1;  // all refuted: consider them all again
        }

        double elapsed_cpu = 0.0;
        if (!pn_solved && cpu_start) elapsed_cpu = static_cast<double>(process_clock_ms() - cpu_start) / 1000.0;

        if (restarts > 0 && xboard_mode) {
            char text[MOVE_TEXT_SIZE];
            format_move_san(chosen, text);
            out("tellics whisper %d restart(s), ended up with %s\n", restarts, text);
            game_result = RESULT_NONE;
        }

        // The whole decision, from its first pass.
        const int used = elapsed_cs();
        out("Used time : %d\n", used);
        if (tc_moves && !pondering) add_to_bank(static_cast<int64_t>(allotment) + int64_t{tc_increment} * 100 - used);

        // A result is claimed from the board after the move is played, never
        // from a score: a score can come from a table or a learn file. A move
        // that ends the game is neither whispered nor learnt. In bughouse the
        // partner still hears that trading is fine again, unless the engine
        // has lost; a decided game is not searched again and sits no one.
        // Only a decision on the engine's own move speaks to the partner: on
        // the opponent's time the score is the opponent's, and a search while
        // sitting (repeated at every line that arrives) or in analysis decides
        // nothing.
        const bool own_move = !pondering;
        if ((game_result >= RESULT_DRAW && game_result <= RESULT_REPETITION) ||
            (!pondering && move_ends_game(chosen))) {
            const int engine_lost = side_to_move == WHITE ? RESULT_BLACK_MATES : RESULT_WHITE_MATES;
            if (variant == VARIANT_BUGHOUSE && own_move && game_result != engine_lost) tell_trade_freely_if_owed();
            return chosen;
        }

        if (post_thinking && xboard_mode && !pondering && !pn_solved) {
            bool whisper = variant != VARIANT_BUGHOUSE && elapsed_cpu > 0;
            if (root_score > 999600) {
                const int moves = (1000000 - root_score) / 2;
                if (variant == VARIANT_BUGHOUSE)
                    out("tellics ptell Mate in %d, give him no more pieces.\n", moves);
                else
                    out("tellics kibitz Mate in %d\n", moves);
            }
            if (whisper) {
                const int64_t shown = 3 * static_cast<int64_t>(nodes);
                out("tellics whisper d%d %+.2f %sn: %ld qp: %.0f%% fh: %.0f%% c-x: %d r-x: %d 1-x: %d egtb: %d "
                    "time: %.2f nps: %ld\n",
                    completed_depth, root_score / 100.0, pv_text, static_cast<long>(shown),
                    static_cast<double>(qnodes) * 3 * 100 / (1 + static_cast<double>(shown)),
                    static_cast<double>(first_fail_high_count) * 100 / (fail_high_count + 1.0),
                    static_cast<int>(check_ext_count), static_cast<int>(recapture_ext_count),
                    static_cast<int>(single_reply_ext_count), static_cast<int>(egtb_hits), used / 100.0,
                    static_cast<long>(static_cast<double>(shown) / elapsed_cpu));
            }
        }

        // Only an iteration searched to its end, with a score, is learnt.
        if (completed_depth >= 3 && pn_move.target == 0 && !pondering && variant != VARIANT_BUGHOUSE &&
            completed_index >= 0)
            learn_position(completed_score, completed_index, completed_depth);
        if (variant != VARIANT_BUGHOUSE || !own_move || !bughouse_search_again()) return chosen;
    }
}

}  // namespace tarvo

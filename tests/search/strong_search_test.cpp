// The strong style's root search: forced wins in every variant, a perpetual
// check, the game ends at the root, root exclusions, legal moves through
// whole games, the stop request, the ply limit on deep lines, the static
// scores it keeps, and the main table's places that a new decision takes over.
#include <cstring>
#include <string>

#include "board/attacks.h"
#include "board/move_gen.h"
#include "board/notation.h"
#include "control/clock.h"
#include "control/driver.h"
#include "control/game_record.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "core/settings.h"
#include "eval/evaluate.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/strong_search.h"
#include "search/tt.h"
#include "support/eval_fixture.h"

namespace tarvo::test {
namespace {

constexpr int FULL = 1000001;

void no_time_test() {}
int time_tests;
void stop_at_once() {
    ++time_tests;
    stop_search = 1;
}
void stop_after_budget() {
    if (++time_tests >= 200) stop_search = 1;
}

class StrongSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        prepare_eval();
        ensure_search_tables();
        tt_clear();
        xboard_mode = 0;
        post_thinking = 0;
        pondering = analyzing = 0;
        fixed_move_time = 100000000;
        move_time = 100000000;
        tc_increment = 0;
        game_result = RESULT_NONE;
        computer_side = WHITE;
        exclusions_off = 0;
        std::memset(root_excluded, 0, sizeof root_excluded);
        saved_hook = time_test_hook;
        time_test_hook = no_time_test;
    }
    void TearDown() override {
        max_depth = 40;
        time_test_hook = saved_hook;
        std::memset(root_excluded, 0, sizeof root_excluded);
        play_style = STYLE_CLASSIC;
        ply = 0;
    }

    // Iterates the strong root search up to depth with the full window, from
    // the position on the board, and returns the last iteration's move.
    static Move iterate(int depth) {
        clear_search_counters();
        game_result = RESULT_NONE;
        max_depth = 40;
        stop_search = 0;
        Move move = NO_MOVE;
        testing::internal::CaptureStdout();
        for (iteration_depth = 1; iteration_depth <= depth; ++iteration_depth) {
            move = strong_root_search(-FULL, FULL, iteration_depth);
            EXPECT_EQ(ply, 1);
            if (game_result != RESULT_NONE) break;
        }
        testing::internal::GetCapturedStdout();
        return move;
    }

    static std::string text_of(const Move& m) {
        if (same_move(m, NO_MOVE)) return "none";
        char text[MOVE_TEXT_SIZE];
        format_move_coord(m, text);
        return text;
    }

    // The allowed moves of the position on the board, legal ones only.
    static bool is_allowed(const Move& m) {
        ply = 0;
        Move list[MAX_MOVES];
        const int checked = in_check();
        const int n = generate_allowed_moves(list, checked);
        bool found = false;
        for (int i = 0; i < n && !found; ++i) {
            if (!same_move(list[i], m)) continue;
            make_move(list, i);
            found = move_was_legal(list, i, checked);
            unmake_move(list, i);
        }
        if (variant != VARIANT_SUICIDE) captures_only = 0;
        return found;
    }

    void (*saved_hook)() = nullptr;
};

TEST_F(StrongSearch, ForcedWinsInEveryVariant) {
    struct Case {
        const char* fen;
        Variant variant;
        bool giveaway;
        const char* hands;
        int depth;
        const char* move;
        int score;
    } const cases[] = {
        // Back-rank mate in one: black is mated at ply 2.
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - -", VARIANT_NORMAL, false, nullptr, 3, "a1a8", MATE - 2},
        // Mate in two through a rook sacrifice: mated at ply 4.
        {"3r3k/6pp/8/8/8/8/4R3/4R1K1 w - -", VARIANT_NORMAL, false, nullptr, 5, "e2e8", MATE - 4},
        // The same mate with black to move.
        {"r5k1/8/8/8/8/8/5PPP/6K1 b - -", VARIANT_NORMAL, false, nullptr, 3, "a8a1", MATE - 2},
        // A smothered mate by a knight drop.
        {"6rk/6pp/8/8/8/8/8/K7 w - -", VARIANT_CRAZYHOUSE, false, "[N] []", 3, "N@f7", MATE - 2},
        // Suicide and giveaway: the rook goes where the pawn must take it,
        // and white, left without pieces at ply 3, wins.
        {"8/8/8/8/4R3/3p4/8/8 w - -", VARIANT_SUICIDE, false, nullptr, 4, "e4e2", MATE - 3},
        {"8/8/8/8/4R3/3p4/8/8 w - -", VARIANT_SUICIDE, true, nullptr, 4, "e4e2", MATE - 3},
        // Losers: the rook is given away and white keeps only its king.
        {"k7/8/8/8/8/2p5/8/K2R4 w - -", VARIANT_LOSERS, false, nullptr, 4, "d1d2", MATE - 3},
    };
    for (const auto& c : cases) {
        setup(c.fen, c.variant, c.hands, c.giveaway);
        clear_game_record();
        tt_clear();
        const Move move = iterate(c.depth);
        EXPECT_EQ(text_of(move), c.move) << c.fen;
        EXPECT_EQ(root_score, c.score) << c.fen;
        EXPECT_EQ(game_result, RESULT_NONE) << c.fen;
    }
}

TEST_F(StrongSearch, SuicideCapturesPastTheHorizonArePlayedOut) {
    // One ply deep, the rook goes where the pawn on d3 must take it; the
    // compulsory capture below the horizon leaves white without pieces, and
    // a side that cannot move has won.
    for (const bool giveaway : {false, true}) {
        setup("8/p7/8/8/4R3/3p4/8/8 w - -", VARIANT_SUICIDE, nullptr, giveaway);
        clear_game_record();
        tt_clear();
        EXPECT_EQ(text_of(iterate(1)), "e4e2");
        EXPECT_EQ(root_score, MATE - 3);
    }
}

TEST_F(StrongSearch, AnOnlyMoveThatLosesMaterialIsPlayed) {
    // In check from a defended knight, the queen's capture is the one legal
    // move; it loses the queen for the knight, but it is no mate.
    setup("1k6/b7/8/8/5p2/3Q2n1/6PN/7K w - - 0 1");
    clear_game_record();
    EXPECT_EQ(text_of(iterate(4)), "d3g3");
    EXPECT_LT(root_score, MATE_BOUND);
    EXPECT_GT(root_score, -MATE_BOUND);
    EXPECT_EQ(game_result, RESULT_NONE);
}

TEST_F(StrongSearch, APerpetualCheckThroughOnlyMovesIsADraw) {
    // Down a queen and two rooks to a knight, rook and bishop, white checks
    // with the knight on f7 and h6; each check leaves the king one square
    // (the g7 pawn is pinned, the bishop holds f8). Deep lines of single
    // replies end in a repeated position, neither a mate nor a loss.
    setup("1rr4k/6pp/8/4N3/q7/B7/7P/6RK w - - 0 1");
    clear_game_record();
    EXPECT_EQ(text_of(iterate(12)), "e5f7");
    EXPECT_EQ(root_score, 0);
    EXPECT_EQ(game_result, RESULT_NONE);
}

TEST_F(StrongSearch, GameEndsAtTheRoot) {
    struct Case {
        const char* fen;
        Variant variant;
        int result;
    } const cases[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 b - -", VARIANT_NORMAL, RESULT_DRAW},           // stalemate
        {"7k/6Q1/6K1/8/8/8/8/8 b - -", VARIANT_NORMAL, RESULT_WHITE_MATES},    // black is mated
        {"8/8/8/8/8/8/8/8 b - -", VARIANT_SUICIDE, RESULT_BLACK_MATES},        // no move: black wins
        {"k7/8/8/8/8/8/1r6/1K6 w - -", VARIANT_CRAZYHOUSE, RESULT_NONE},       // Kxb2 is there
    };
    for (const auto& c : cases) {
        setup(c.fen, c.variant);
        clear_game_record();
        const Move move = iterate(3);
        EXPECT_EQ(game_result, c.result) << c.fen;
        if (c.result != RESULT_NONE) {
            EXPECT_EQ(text_of(move), "none") << c.fen;
        }
    }

    // The third occurrence of the position at the root is a draw.
    setup("6k1/8/8/8/8/8/8/6K1 w - -");
    clear_game_record();
    for (const char* text : {"g1h1", "g8h8", "h1g1", "h8g8", "g1h1", "g8h8", "h1g1", "h8g8"}) {
        const Move m[1] = {find_move(text)};
        record_game_move(m, 0);
    }
    EXPECT_EQ(text_of(iterate(3)), "none");
    EXPECT_EQ(game_result, RESULT_REPETITION);
    EXPECT_EQ(root_score, 0);

    // Past the fifty-move limit the moves are searched, then the game is drawn.
    setup("4k3/8/8/8/8/8/8/R3K3 w - -");
    clear_game_record();
    fifty_counter = 101;
    EXPECT_EQ(text_of(iterate(2)), "none");
    EXPECT_EQ(game_result, RESULT_FIFTY_MOVES);
    EXPECT_GT(nodes, 0u);
}

TEST_F(StrongSearch, ASuicideSideWithoutAMoveCountsThePieces) {
    // Blocked pawns: in suicide the side to move wins with fewer pieces,
    // loses with more and draws with as many; in giveaway it always wins.
    struct Case {
        const char* fen;
        bool giveaway;
        int result;
    } const cases[] = {
        {"8/8/8/p3p3/P3P3/P7/8/8 w - -", false, RESULT_BLACK_MATES},
        {"8/8/8/p3p3/P3P3/8/8/8 w - -", false, RESULT_DRAW},
        {"8/8/8/p3p3/P7/8/8/8 w - -", false, RESULT_WHITE_MATES},
        {"8/8/8/p3p3/P3P3/P7/8/8 w - -", true, RESULT_WHITE_MATES},
    };
    for (const auto& c : cases) {
        setup(c.fen, VARIANT_SUICIDE, nullptr, c.giveaway);
        clear_game_record();
        EXPECT_EQ(text_of(iterate(2)), "none") << c.fen;
        EXPECT_EQ(game_result, c.result) << c.fen << (c.giveaway ? " giveaway" : "");
    }
    // Below the root: 2.e4 leaves black, a piece up, without a move, which
    // wins in suicide; in giveaway that wins for black, and white instead
    // plays e3, so that after the forced e4 it is white that cannot move.
    for (const bool giveaway : {false, true}) {
        setup("8/p7/p7/P3p3/8/8/4P3/8 w - -", VARIANT_SUICIDE, nullptr, giveaway);
        clear_game_record();
        tt_clear();
        EXPECT_EQ(text_of(iterate(4)), giveaway ? "e2e3" : "e2e4");
        EXPECT_EQ(root_score, giveaway ? MATE - 3 : MATE - 2);
    }
}

TEST_F(StrongSearch, TheQuiescenceSearchSeesAPawnTakeADefendedPiece) {
    // Black's pawn takes the knight, which the bishop and the rook defend:
    // played to the end the exchanges lose black's queen, but black stops
    // after the bishop's recapture a piece up. The white knight must go.
    setup("6k1/4q3/3p4/4N3/8/8/1B6/4R1K1 w - - 0 1");
    clear_game_record();
    for (int depth : {1, 2}) {
        tt_clear();
        const Move move = iterate(depth);
        EXPECT_EQ(text_of(move).substr(0, 2), "e5") << "depth " << depth << " " << text_of(move);
    }
}

TEST_F(StrongSearch, ExcludedRootMovesAreSkipped) {
    // Suicide: e4e2 wins at once; excluded, another move comes back, and
    // with the exclusions switched off it is found again.
    const char* fen = "8/8/8/8/4R3/3p4/8/8 w - -";
    setup(fen, VARIANT_SUICIDE);
    clear_game_record();
    Move list[MAX_MOVES];
    generate_moves(list);
    int winning = -1;
    for (int i = 0; i < move_count; ++i)
        if (text_of(list[i]) == "e4e2") winning = i;
    ASSERT_GE(winning, 0);
    root_excluded[winning] = 1;
    const Move other = iterate(4);
    EXPECT_NE(text_of(other), "e4e2");
    EXPECT_NE(text_of(other), "none");
    exclusions_off = 1;
    EXPECT_EQ(text_of(iterate(4)), "e4e2");
    // Normal chess keeps no exclusions.
    exclusions_off = 0;
    setup("6k1/5ppp/8/8/8/8/8/R3K3 w - -");
    clear_game_record();
    generate_moves(list);
    for (int i = 0; i < move_count; ++i) root_excluded[i] = 1;
    EXPECT_EQ(text_of(iterate(3)), "a1a8");
}

TEST_F(StrongSearch, WholeGamesPlayOnlyAllowedMoves) {
    // Short games of the strong search against itself at a small depth, from
    // the start position of each variant; every move must be one the rules
    // allow in the position.
    struct Case {
        Variant variant;
        bool giveaway;
    } const cases[] = {{VARIANT_NORMAL, false},  {VARIANT_CRAZYHOUSE, false}, {VARIANT_SUICIDE, false},
                       {VARIANT_SUICIDE, true},  {VARIANT_LOSERS, false},     {VARIANT_BUGHOUSE, false}};
    for (const auto& c : cases) {
        setup(c.variant == VARIANT_SUICIDE ? "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1"
                                           : "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
              c.variant, nullptr, c.giveaway);
        clear_game_record();
        tt_clear();
        int played = 0;
        for (; played < 60; ++played) {
            const Move move = iterate(4);
            if (game_result != RESULT_NONE || same_move(move, NO_MOVE)) break;
            ASSERT_TRUE(is_allowed(move)) << "variant " << c.variant << " move " << played << " " << text_of(move)
                                          << " in " << placement_text();
            ply = 0;
            const Move m[1] = {move};
            record_game_move(m, 0);
        }
        EXPECT_GT(played, 10) << "variant " << c.variant;
    }
}

TEST_F(StrongSearch, StaticScoresAreTheEvaluationForTheSideToMove) {
    // Normal chess keeps the static scores it has seen; a score kept for one
    // side must not come back for the other side or another position, and
    // scores of both signs come back unchanged.
    play_style = STYLE_STRONG;
    for (const char* placement : {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R",
                                  "4k3/8/8/8/8/8/PPP5/QQQ1K3", "4k3/pppppppp/8/8/8/8/8/4K3"}) {
        for (const char* side : {" w - -", " b - -", " w - -"}) {
            setup((std::string(placement) + side).c_str());
            for (int visit = 0; visit < 2; ++visit) EXPECT_EQ(strong_static_score(), evaluate()) << placement << side;
        }
    }
}

TEST_F(StrongSearch, StopRequestEndsTheSearch) {
    // The time test stops the search at its first call, deep inside the
    // first root move: no root move has a score, and the search returns at
    // once with the ply back at the root.
    setup("r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq -");
    clear_game_record();
    clear_search_counters();
    game_result = RESULT_NONE;
    iteration_depth = 12;
    max_depth = 40;
    time_test_hook = stop_at_once;
    time_tests = 0;
    testing::internal::CaptureStdout();
    const Move move = strong_root_search(-FULL, FULL, 12);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(stop_search, 1);
    EXPECT_EQ(root_no_score, 1);
    EXPECT_EQ(ply, 1);
    EXPECT_TRUE(same_move(move, NO_MOVE));
    EXPECT_EQ(time_tests, 1);  // nothing was searched after the request
    stop_search = 0;
}

TEST_F(StrongSearch, DeepLinesStayInsideThePlyLimit) {
    // Iterations up to the deepest limit, stopped after a budget of time
    // tests, on positions with few moves where checks can go on for ever:
    // the lines run to the limit without going past the per-ply records
    // (which the sanitizer build would report).
    struct Case {
        const char* fen;
        int limit;    // the depth limit
        int reached;  // an iteration at least this deep is started
    } const cases[] = {{"8/8/8/4k3/8/8/8/K7 w - -", MAX_SEARCH_DEPTH, 100},
                       {"7k/8/5Q2/8/8/8/8/K6q w - -", 12, 13}};
    for (const auto& c : cases) {
        setup(c.fen);
        clear_game_record();
        tt_clear();
        clear_search_counters();
        game_result = RESULT_NONE;
        max_depth = c.limit;
        stop_search = 0;
        time_tests = 0;
        time_test_hook = stop_after_budget;
        testing::internal::CaptureStdout();
        for (iteration_depth = 1; iteration_depth <= max_depth && !stop_search; ++iteration_depth) {
            const Move move = strong_root_search(-FULL, FULL, iteration_depth);
            ASSERT_EQ(ply, 1);
            EXPECT_LE(pv_length[1], max_depth + 2) << c.fen;
            if (!stop_search) {
                ply = 0;
                EXPECT_TRUE(is_allowed(move)) << c.fen << " depth " << iteration_depth;
            }
        }
        testing::internal::GetCapturedStdout();
        EXPECT_GE(iteration_depth, c.reached) << c.fen;
        stop_search = 0;
    }
}

TEST_F(StrongSearch, ANewDecisionTakesTheTablePlacesOfAnEarlierOne) {
    // Normal chess: a deep search files the reply position of its best move;
    // a shallow search of a later decision in the same position files it
    // again, and its result, not the earlier deeper one, is read back. In
    // another variant the deeper result stays in the first table.
    struct Case {
        Variant variant;
        bool replaced;
    } const cases[] = {{VARIANT_NORMAL, true}, {VARIANT_LOSERS, false}};
    for (const auto& c : cases) {
        setup("r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq -", c.variant);
        clear_game_record();
        tt_clear();
        fifty_counter = 0;
        auto reply_depth = [] {
            Move* const list = ply_moves[1];
            make_move(list, root_best_index);
            const TTProbe entry = tt_probe();
            unmake_move(list, root_best_index);
            return entry.found ? entry.depth : -1;
        };
        game_ply = 0;
        iterate(7);
        const int deep = reply_depth();
        ASSERT_GE(deep, 4);
        game_ply = 2;  // a later decision in the same position
        iterate(2);
        const int later = reply_depth();
        if (c.replaced)
            EXPECT_LE(later, 2);
        else
            EXPECT_EQ(later, deep);
        game_ply = 0;
    }
}

}  // namespace
}  // namespace tarvo::test

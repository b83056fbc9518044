// The search as a whole through decide_move at a small fixed depth: forced
// wins in every variant with their mate scores, the game ends found at the
// root, repetition and the fifty-move rule, and the capacity limits.
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "board/game_end.h"
#include "board/perft.h"
#include "book/learning.h"
#include "config/table_allocation.h"
#include "control/clock.h"
#include "control/driver.h"
#include "control/game_record.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "core/settings.h"
#include "proof/proof_search.h"
#include "search/ordering.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/thinking.h"
#include "search/tt.h"
#include "support/eval_fixture.h"

namespace tarvo::test {
namespace {

namespace fs = std::filesystem;

// Small tables, console mode (no input interrupts), a depth limit and all
// the time in the world, so that every search here is exact and repeatable.
class Search : public ::testing::Test {
  protected:
    void SetUp() override {
        prepare_eval();
        ensure_search_tables();
        tt_clear();
        xboard_mode = 0;
        post_thinking = 0;
        pondering = analyzing = 0;
        fixed_move_time = 100000000;
        move_time = 100000000;  // for the nodes searched without the driver
        tc_increment = 0;
        game_result = RESULT_NONE;
        computer_side = WHITE;
    }
    void TearDown() override { max_depth = 40; }

    // Decides at the given depth and returns the move's coordinate text.
    static std::string decide(const char* fen, int depth, Variant v = VARIANT_NORMAL, const char* hands = nullptr) {
        setup(fen, v, hands);
        clear_game_record();
        game_result = RESULT_NONE;
        max_depth = depth;
        testing::internal::CaptureStdout();
        const Move move = decide_move();
        ply = 0;
        last_output = testing::internal::GetCapturedStdout();
        char text[MOVE_TEXT_SIZE];
        format_move_coord(move, text);
        return same_move(move, NO_MOVE) ? "none" : text;
    }
    static inline std::string last_output;
};

TEST_F(Search, ForcedWinsInEveryVariant) {
    struct Case {
        const char* fen;
        Variant variant;
        const char* hands;
        int depth;
        const char* move;
        int score;
    } const cases[] = {
        // The ply limit is the depth limit too: a mate at ply p needs a depth
    // above p. Back-rank mate in one: black is mated at ply 2.
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - -", VARIANT_NORMAL, nullptr, 3, "a1a8", MATE - 2},
        // Mate in two: Re8+ Rxe8 Rxe8#, black mated at ply 4.
        {"3r3k/6pp/8/8/8/8/4R3/4R1K1 w - -", VARIANT_NORMAL, nullptr, 5, "e2e8", MATE - 4},
        // A smothered mate by a knight drop.
        {"6rk/6pp/8/8/8/8/8/K7 w - -", VARIANT_CRAZYHOUSE, "[N] []", 3, "N@f7", MATE - 2},
        // Suicide: the rook goes where the pawn must take it, and white,
        // left without pieces and moves at ply 3, wins.
        {"8/8/8/8/4R3/3p4/8/8 w - -", VARIANT_SUICIDE, nullptr, 4, "e4e2", MATE - 3},
        // Losers: the rook is given away and white keeps only its king. The
        // proof-number search proves it before any alpha-beta search, so the
        // decision has no score of its own, and none of the decision before.
        {"k7/8/8/8/8/2p5/8/K2R4 w - -", VARIANT_LOSERS, nullptr, 4, "d1d2", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decide(c.fen, c.depth, c.variant, c.hands), c.move) << c.fen << "\n" << last_output;
        EXPECT_EQ(root_score, c.score) << c.fen;
    }
}

TEST_F(Search, AMateFoundIsClaimedOnlyFromTheBoard) {
    // A score of 999998 is a mate given by the side to move, but the
    // decision claims nothing: the board after the move does.
    EXPECT_EQ(decide("6k1/5ppp/8/8/8/8/8/R3K3 w - -", 3), "a1a8");
    EXPECT_EQ(root_score, MATE - 2);
    EXPECT_EQ(game_result, RESULT_NONE);
    PlayedMove white_mates("a1a8");
    EXPECT_EQ(board_game_result(), RESULT_WHITE_MATES);
    EXPECT_EQ(decide("r3k3/8/8/8/8/8/5PPP/6K1 b - -", 3), "a8a1");
    EXPECT_EQ(game_result, RESULT_NONE);
    PlayedMove black_mates("a8a1");
    EXPECT_EQ(board_game_result(), RESULT_BLACK_MATES);
}

TEST_F(Search, NoScoreOfAnEarlierDecisionDecidesAClaim) {
    // A mate in one leaves 999998 behind; the next decision, proved by the
    // proof-number search without any alpha-beta search, must not read it
    // as a mate of its own.
    EXPECT_EQ(decide("6k1/5ppp/8/8/8/8/8/R3K3 w - -", 3), "a1a8");
    EXPECT_EQ(root_score, MATE - 2);
    EXPECT_EQ(decide("k7/8/8/8/8/2p5/8/K2R4 w - -", 4, VARIANT_LOSERS), "d1d2") << last_output;
    EXPECT_EQ(pn_solved, 1);
    EXPECT_EQ(root_score, 0);
    EXPECT_EQ(game_result, RESULT_NONE);
}

TEST_F(Search, ALearnedScoreBeyondAnySearchIsNotAMate) {
    // A record as the engine wrote it when an iteration was cut off before
    // any root move had a score: -1000000 for the position after b1a3, black
    // to move. Read as an exact score it made b1a3 a mate in one.
    const fs::path old_dir = fs::current_path();
    char dir_template[] = "/tmp/tarvo-search-XXXXXX";
    const fs::path dir = mkdtemp(dir_template);
    fs::current_path(dir);
    const unsigned char record[28] = {0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x8a, 0, 0, 0, 0, 0, 0, 0,
                                      0x9a, 0xf3, 0xed, 0x13, 0x00, 0xee, 0xff, 0xc0, 0xc0, 0xbd, 0xf0, 0xff};
    std::ofstream("standard.lrn", std::ios::binary).write(reinterpret_cast<const char*>(record), sizeof record);
    testing::internal::CaptureStdout();
    open_learn_files();
    testing::internal::GetCapturedStdout();

    const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    setup(fen);
    {
        PlayedMove b1a3("b1a3");
        EXPECT_EQ(hash, 0x13edf39au);  // the record is this position's
    }
    const std::string move = decide(fen, 3);
    EXPECT_NE(move, "b1a3") << last_output;
    EXPECT_LT(root_score, MATE_BOUND);
    EXPECT_EQ(game_result, RESULT_NONE);

    close_learn_files();
    fs::current_path(old_dir);
    fs::remove_all(dir);
}

TEST_F(Search, CountersStayExactAtEveryDepth) {
    // At depth 1 the quiescence search sits beyond the ply limit: a bare
    // evaluation that must not take back a count the main search never gave.
    for (int depth = 1; depth <= 4; ++depth) {
        decide("4k3/8/8/8/8/8/4r3/R3K3 w - - 0 1", depth);
        EXPECT_GE(nodes, static_cast<uint32_t>(root_legal_moves)) << "depth " << depth;
        EXPECT_LE(qnodes, nodes) << "depth " << depth;
        if (depth == 1) {
            EXPECT_EQ(qnodes, 0u);
        }
    }
}

TEST_F(Search, GameEndsAtTheRoot) {
    struct Case {
        const char* fen;
        Variant variant;
        int result;
    } const cases[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 b - -", VARIANT_NORMAL, RESULT_DRAW},           // stalemate
        {"7k/6Q1/6K1/8/8/8/8/8 b - -", VARIANT_NORMAL, RESULT_WHITE_MATES},    // black is mated
        {"8/8/8/8/8/8/8/8 b - -", VARIANT_SUICIDE, RESULT_BLACK_MATES},        // no move: black wins
        // Losers: a side left with only its king has won, white first ...
        {"k7/8/8/8/8/8/8/K7 w - -", VARIANT_LOSERS, RESULT_WHITE_MATES},
        // ... also when its one legal move would still be there to play.
        {"k7/8/8/8/8/8/1r6/K7 w - -", VARIANT_LOSERS, RESULT_WHITE_MATES},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decide(c.fen, 3, c.variant), "none") << c.fen;
        EXPECT_EQ(game_result, c.result) << c.fen << "\n" << last_output;
    }
}

TEST_F(Search, EveryMoveLosingAtOnceStillPlaysOne) {
    // Losers: either capture leaves black's king alone, which wins for black.
    // The game is not over before the move, so the engine moves and claims
    // nothing; the board after the move shows black's win.
    const std::string move = decide("7k/8/8/3n4/4PN2/8/8/4K3 w - - 0 1", 3, VARIANT_LOSERS);
    EXPECT_TRUE(move == "e4d5" || move == "f4d5") << move << "\n" << last_output;
    EXPECT_EQ(game_result, RESULT_NONE);
    PlayedMove played(move.c_str());
    EXPECT_EQ(board_game_result(), RESULT_BLACK_MATES);
}

TEST_F(Search, RepetitionScoresADraw) {
    // The position after Kg1-h1 Kg8-h8 Kh1-g1 Kh8-g8 stands a third time.
    setup("6k1/8/8/8/8/8/8/6K1 w - -");
    clear_game_record();
    game_result = RESULT_NONE;
    const char* moves[] = {"g1h1", "g8h8", "h1g1", "h8g8", "g1h1", "g8h8", "h1g1", "h8g8"};
    for (const char* text : moves) {
        const Move m[1] = {find_move(text)};
        record_game_move(m, 0);
    }
    max_depth = 3;
    testing::internal::CaptureStdout();
    const Move move = decide_move();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(same_move(move, NO_MOVE));
    EXPECT_EQ(game_result, RESULT_REPETITION);
    EXPECT_EQ(root_score, 0);
}

TEST_F(Search, FiftyMoveRule) {
    // With the counter at 101 the root moves are searched, then the game is
    // drawn and no move comes back.
    setup("4k3/8/8/8/8/8/8/R3K3 w - -");
    clear_game_record();
    game_result = RESULT_NONE;
    fifty_counter = 101;
    iteration_depth = 1;
    max_depth = 2;
    testing::internal::CaptureStdout();
    const Move move = root_search(-MATE, MATE, 1);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(same_move(move, NO_MOVE));
    EXPECT_EQ(game_result, RESULT_FIFTY_MOVES);
    EXPECT_GT(nodes, 0u);
    // The driver reports it the same way; at 100 the game goes on.
    game_result = RESULT_NONE;
    testing::internal::CaptureStdout();
    decide_move();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(game_result, RESULT_FIFTY_MOVES);
    game_result = RESULT_NONE;
    fifty_counter = 100;
    testing::internal::CaptureStdout();
    decide_move();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(game_result, RESULT_NONE);
}

TEST_F(Search, DeterministicAcrossRuns) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq -";
    // Every table starts empty, as in a fresh run of the engine.
    tt_clear();
    std::memset(qhash_table, 0, tt_size * sizeof(QHashEntry));
    ecache_clear();
    std::string move = decide(fen, 5);
    const uint32_t first_nodes = nodes;
    const int first_score = root_score;
    tt_clear();
    std::memset(qhash_table, 0, tt_size * sizeof(QHashEntry));
    ecache_clear();
    EXPECT_EQ(decide(fen, 5), move);
    EXPECT_EQ(nodes, first_nodes);
    EXPECT_EQ(root_score, first_score);
}

// The first move of row 1 of the principal variation that is not legal in
// its place, as "<ply>:<move>", or "" when the whole line is legal. The
// position is left as found, with the root move made or not.
std::string illegal_pv_move() {
    Move* const line = pv_table[1];
    const int length = pv_length[1];
    const bool remake = length > 1 && move_stands_on_board(line[1]);
    if (remake) unmake_move(line, 1);
    std::string found;
    int made = 1;
    for (; made < length; ++made) {
        Move legal[MAX_MOVES];
        const int n = generate_legal_moves(legal);
        bool ok = false;
        for (int i = 0; i < n && !ok; ++i) ok = same_move(legal[i], line[made]);
        if (!ok) {
            char text[MOVE_TEXT_SIZE];
            format_move_coord(line[made], text);
            found = std::to_string(made) + ":" + text;
            break;
        }
        make_move(line, made);
    }
    while (--made >= 1) unmake_move(line, made);
    if (remake) make_move(line, 1);
    return found;
}

std::vector<std::string> illegal_lines;
void check_thinking_line(int) {
    if (std::string bad = illegal_pv_move(); !bad.empty())
        illegal_lines.push_back("iteration " + std::to_string(iteration_depth) + " " + bad);
}

// Under a depth limit the last capture of a line is made at the ply limit
// with no generation behind it: such a capture that leaves the mover's king
// attacked must not refute the move before it, nor show in any thinking
// line. In both positions the refutation would be illegal: e7xd6 with e7
// pinned against the king by Qe4, cxb6 while Bxf2 gives check.
TEST_F(Search, PrincipalVariationsUnderADepthLimitAreLegal) {
    struct Case {
        const char* fen;
        Variant variant;
        const char* hands;
    } const cases[] = {
        {"2b1kbnr/rp1ppp2/1qn5/p1p1P1p1/2P1Q2P/3B4/PP1P1PP1/RNB1K1NR w KQk - 0 9", VARIANT_NORMAL, nullptr},
        {"r1b1k1nr/p3np2/nq2p2p/1pPp2pP/1PB4R/P1P1P1b1/5PP1/R1BQK1N1 b Qkq - 0 14", VARIANT_CRAZYHOUSE, "[] []"},
    };
    post_thinking = 1;
    thinking_hook = check_thinking_line;
    for (const auto& c : cases) {
        for (int depth = 2; depth <= 5; ++depth) {
            tt_clear();
            std::memset(qhash_table, 0, tt_size * sizeof(QHashEntry));
            illegal_lines.clear();
            decide(c.fen, depth, c.variant, c.hands);
            check_thinking_line(0);
            for (const auto& line : illegal_lines) ADD_FAILURE() << c.fen << " at depth " << depth << ": " << line;
        }
    }
    thinking_hook = nullptr;
    post_thinking = 0;
}

TEST_F(Search, DepthLimitStaysInsideTheRecords) {
    // The deepest limit on a position with very few moves, for half a second:
    // the search runs deep lines without going past the per-ply records.
    fixed_move_time = 50;
    decide("8/8/8/4k3/8/8/8/K7 w - -", MAX_SEARCH_DEPTH);
    EXPECT_LE(completed_depth, MAX_SEARCH_DEPTH);
    EXPECT_NE(root_best_index, -1);
}

}  // namespace
}  // namespace tarvo::test

namespace tarvo::test {
namespace {

// The null move is tried only while beta is an ordinary score: against a
// mate bound a null-move result proves nothing.
TEST_F(Search, NullMoveOnlyBelowMateBounds) {
    struct Case {
        int alpha, beta;
        bool tried;
    } const cases[] = {{-100, 100, true}, {MATE_BOUND + 10, MATE_BOUND + 11, false},
                       {-MATE_BOUND - 11, -MATE_BOUND - 10, false}};
    for (const auto& c : cases) {
        setup("r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq -");
        clear_game_record();
        tt_clear();
        game_phase = PHASE_MIDDLEGAME;
        iteration_depth = 4;
        max_depth = 40;
        follow_pv = 0;
        stop_search = 0;
        ply = 2;
        ply_in_check[2] = 0;
        clear_search_counters();
        // Depth 1: the children are quiescence nodes, so only this node can null.
        search_node(c.alpha, c.beta, 1);
        EXPECT_EQ(null_tries, c.tried ? 1u : 0u) << c.beta;
    }
    ply = 0;
}

// A stale table entry whose move index lies beyond the list matches no move,
// and the node is searched as without a hash move.
TEST_F(Search, StaleHashMoveIndexMatchesNothing) {
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    clear_game_record();
    tt_clear();
    iteration_depth = 2;
    max_depth = 40;
    follow_pv = 0;
    stop_search = 0;
    ply = 2;
    ply_in_check[2] = 0;
    tt_store(30, 40, 40, 499, 0, 5);  // a lower bound of 30 naming move 499 of a 20-move list
    const TTProbe entry = tt_probe();
    ASSERT_TRUE(entry.found);
    ASSERT_EQ(entry.move_index, 499);
    const int score = search_node(-100, 100, 2);
    EXPECT_GT(score, -100);
    EXPECT_LT(score, 100);
    Move list[MAX_MOVES];
    int scores[MAX_MOVES], exchange[MAX_MOVES];
    generate_moves(list);
    order_moves(list, scores, exchange, move_count, 499);
    for (int i = 0; i < move_count; ++i) EXPECT_LT(scores[i], 1000000);
    ply = 0;
}

}  // namespace
}  // namespace tarvo::test

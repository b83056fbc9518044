// The proof-number search: verdicts of the "prove" search on small suicide,
// losers and normal positions, the node store's limit, repetitions on the
// path, and the driver's proof before and check after the alpha-beta search.
#include "control/clock.h"
#include "control/driver.h"
#include "control/game_record.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "core/settings.h"
#include "proof/proof_search.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/thinking.h"
#include "search/tt.h"
#include "suicide_tables/egtb.h"
#include "support/eval_fixture.h"

namespace tarvo::test {
namespace {

class ProofSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        prepare_eval();
        ensure_search_tables();
        tt_clear();
        saved_nodes = pn_max_nodes;
        pn_max_nodes = 200000;
        egtb_available = 0;
        xboard_mode = 0;
        post_thinking = 0;
        pondering = analyzing = 0;
        forced_win_announced = 0;
        game_result = RESULT_NONE;
        pn_time_limit = 100000;  // the searches here end by their own verdicts
    }
    void TearDown() override {
        pn_max_nodes = saved_nodes;
        max_depth = 40;
    }

    // Runs the proof command's search and returns its output.
    static std::string prove(const char* fen, Variant v) {
        setup(fen, v);
        clear_game_record();
        game_result = RESULT_NONE;
        testing::internal::CaptureStdout();
        prove_position();
        ply = 0;
        return testing::internal::GetCapturedStdout();
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    int saved_nodes = 0;
};

TEST_F(ProofSearch, Verdicts) {
    struct Case {
        const char* fen;
        Variant variant;
        const char* verdict;
        const char* line;  // the proving line, when won
    } const cases[] = {
        // Suicide: the rook is given to the pawn and white, left without
        // pieces, has won.
        {"8/8/8/8/4R3/3p4/8/8 w - -", VARIANT_SUICIDE, "This position is WON.", "PV: e4e2 d3e2 "},
        // Suicide: the only move is the forced capture, after which black has
        // no pieces and has won.
        {"r7/8/8/8/8/8/8/R7 w - -", VARIANT_SUICIDE, "This position is LOST.", nullptr},
        // Losers: the rook is given away and white keeps only its king.
        {"k7/8/8/8/8/2p5/8/K2R4 w - -", VARIANT_LOSERS, "This position is WON.", "PV: d1d2 c3d2 "},
        // Losers: the capture is compulsory and leaves black a bare king.
        {"k7/8/8/8/8/8/r7/R3K3 w - -", VARIANT_LOSERS, "This position is LOST.", nullptr},
        // Normal chess: a back-rank mate.
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - -", VARIANT_NORMAL, "This position is WON.", "PV: a1a8 "},
    };
    for (const auto& c : cases) {
        const std::string out = prove(c.fen, c.variant);
        EXPECT_TRUE(has(out, c.verdict)) << c.fen << "\n" << out;
        if (c.line) {
            EXPECT_TRUE(has(out, c.line)) << c.fen << "\n" << out;
        }
        EXPECT_TRUE(has(out, "P: ")) << out;
    }
}

TEST_F(ProofSearch, SideWithoutPiecesHasWonAtOnce) {
    // Suicide, white to move without pieces: proved before any move, with the
    // result line of the attacker's colour; under xboard with post the
    // forced-win kibitz comes once.
    xboard_mode = 2;
    post_thinking = 1;
    const std::string out = prove("k7/8/8/8/8/8/8/8 w - -", VARIANT_SUICIDE);
    EXPECT_TRUE(has(out, "P: 0 D: 100000000 N: 1 S: 0 ")) << out;
    EXPECT_TRUE(has(out, "This position is WON.\nPV: \ntellics kibitz Forced win in 0 moves.\n\n1-0 {White mates}\n\n"))
        << out;
    EXPECT_EQ(game_result, RESULT_WHITE_MATES);
    const std::string again = prove("k7/8/8/8/8/8/8/8 w - -", VARIANT_SUICIDE);
    EXPECT_FALSE(has(again, "kibitz")) << again;
    const std::string black = prove("8/8/8/8/8/8/8/K7 b - -", VARIANT_SUICIDE);
    EXPECT_TRUE(has(black, "\n0-1 {Black mates}\n")) << black;
    EXPECT_EQ(game_result, RESULT_BLACK_MATES);
}

TEST_F(ProofSearch, StrongStyleCountsPiecesOfABlockedSuicideSide) {
    // b5-b6 leaves black without a move and with more pieces: a win for white
    // by the piece count the strong style plays by; the classic search holds
    // that a side without a move has won.
    const char* fen = "b7/1p6/8/1P6/8/8/8/8 w - -";
    play_style = STYLE_STRONG;
    const std::string strong = prove(fen, VARIANT_SUICIDE);
    play_style = STYLE_CLASSIC;
    EXPECT_TRUE(has(strong, "This position is WON.\nPV: b5b6 ")) << strong;
    const std::string classic = prove(fen, VARIANT_SUICIDE);
    EXPECT_TRUE(has(classic, "This position is LOST.")) << classic;
}

TEST_F(ProofSearch, AlreadyLostRootPrintsNothing) {
    // Suicide, black without pieces and white to move: black has won, the
    // root is disproved before any search and the command stays silent.
    EXPECT_EQ(prove("8/8/8/8/8/8/8/K7 w - -", VARIANT_SUICIDE), "");
}

TEST_F(ProofSearch, StoreLimit) {
    // With room for 10000 nodes the limit is zero: nothing is expanded.
    pn_max_nodes = 10000;
    const std::string out = prove("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", VARIANT_SUICIDE);
    EXPECT_TRUE(has(out, "N: 1 S: 0 ")) << out;
    EXPECT_TRUE(has(out, "This position is UNKNOWN.")) << out;
    // A small store ends the search quietly with a verdict from what was reached.
    pn_max_nodes = 12000;
    const std::string more = prove("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", VARIANT_SUICIDE);
    EXPECT_TRUE(has(more, "This position is UNKNOWN.")) << more;
    EXPECT_FALSE(has(more, "N: 1 S: 0 ")) << more;
}

TEST_F(ProofSearch, StrongStyleInLosersHasAStoreOfItsOwn) {
    // A store of 10000 nodes expands nothing; the strong style in losers
    // searches in a larger store of its own and proves the rook's sacrifice,
    // while in suicide and in the classic style the setting still rules.
    pn_max_nodes = 10000;
    struct Case {
        int style;
        const char* fen;
        Variant variant;
        const char* verdict;
    } const cases[] = {
        {STYLE_STRONG, "k7/8/8/8/8/2p5/8/K2R4 w - -", VARIANT_LOSERS, "This position is WON."},
        {STYLE_CLASSIC, "k7/8/8/8/8/2p5/8/K2R4 w - -", VARIANT_LOSERS, "This position is UNKNOWN."},
        {STYLE_STRONG, "8/8/8/8/4R3/3p4/8/8 w - -", VARIANT_SUICIDE, "This position is UNKNOWN."},
    };
    for (const auto& c : cases) {
        play_style = c.style;
        const std::string out = prove(c.fen, c.variant);
        play_style = STYLE_CLASSIC;
        EXPECT_TRUE(has(out, c.verdict)) << c.fen << "\n" << out;
    }
}

TEST_F(ProofSearch, RepeatedPositionStaysUnsolved) {
    // The root stands for the third time: its numbers are the draw numbers,
    // and with no room to expand the search cannot get past them.
    pn_max_nodes = 10000;
    setup("6k1/8/8/8/8/8/8/6K1 w - -", VARIANT_NORMAL);
    clear_game_record();
    game_result = RESULT_NONE;
    const char* moves[] = {"g1h1", "g8h8", "h1g1", "h8g8", "g1h1", "g8h8", "h1g1", "h8g8"};
    for (const char* text : moves) {
        const Move m[1] = {find_move(text)};
        record_game_move(m, 0);
    }
    testing::internal::CaptureStdout();
    prove_position();
    ply = 0;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(has(out, "P: 50000 D: 50000 ")) << out;
    EXPECT_TRUE(has(out, "This position is UNKNOWN.")) << out;
    // The same position without the history gets ordinary numbers.
    const std::string fresh = prove("6k1/8/8/8/8/8/8/6K1 w - -", VARIANT_NORMAL);
    EXPECT_TRUE(has(fresh, "P: 1 D: 5 ")) << fresh;
}

TEST_F(ProofSearch, RootSearchFindsTheWinAndMarksLosers) {
    // Losers: the rook can be given away at once (d1d2); the root search
    // proves it and the driver plays it without an alpha-beta search.
    setup("k7/8/8/8/8/2p5/8/K2R4 w - -", VARIANT_LOSERS);
    clear_game_record();
    game_result = RESULT_NONE;
    fixed_move_time = 10000;
    max_depth = 3;
    testing::internal::CaptureStdout();
    const Move move = decide_move();
    ply = 0;
    const std::string out = testing::internal::GetCapturedStdout();
    char text[MOVE_TEXT_SIZE];
    format_move_coord(move, text);
    EXPECT_STREQ(text, "d1d2") << out;
    EXPECT_EQ(pn_solved, 1);
    EXPECT_TRUE(has(out, "tellics kibitz Forced win!")) << out;
    fixed_move_time = 0;
}

TEST_F(ProofSearch, EveryMoveLosingTurnsExclusionsOff) {
    // Losers: white's only legal move is the compulsory capture, which leaves
    // black a bare king. Every root move is a loser, so the alpha-beta search
    // is told to consider them all again.
    setup("k7/8/8/8/8/8/r7/R3K3 w - -", VARIANT_LOSERS);
    clear_game_record();
    pn_time_limit = 100000;
    pn_solved = 0;  // the driver clears it before each decision
    ply = 1;
    testing::internal::CaptureStdout();
    pn_root_search();
    ply = 0;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(exclusions_off, 1);
    EXPECT_EQ(pn_solved, 0);
}

TEST_F(ProofSearch, CheckRefutesALosingMove) {
    // Losers: after Rh1-b1 black plays b3-b2, white must take it and black,
    // left with a bare king, has won: the check proves it for black. After
    // Rh1-h7+ black must take the rook and white has won instead.
    setup("7k/8/8/8/8/1p6/8/K6R w - -", VARIANT_LOSERS);
    clear_game_record();
    pn_time_limit = 100000;
    pn_move = NO_MOVE;
    pn_refuted = 0;
    const Move losing = find_move("h1b1");
    testing::internal::CaptureStdout();
    const Move result = pn_check_move(losing);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(pn_refuted, 1) << out;
    EXPECT_TRUE(same_move(result, pn_move));  // the replacement the driver would play
    EXPECT_TRUE(has(out, "P: 0 ")) << out;
    pn_refuted = 0;
    const Move winning = find_move("h1h7");
    testing::internal::CaptureStdout();
    const Move kept = pn_check_move(winning);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(pn_refuted, 0);
    EXPECT_TRUE(same_move(kept, winning));
}

TEST_F(ProofSearch, CheckEndsOnInputOnlyUnderUci) {
    // The check of a quiet move in an open losers position runs far past its
    // first look at the input. Under UCI input that has arrived (a stop) ends
    // it there, since a go without a clock leaves it days; under the other
    // protocols only the clock and the store end it.
    pn_max_nodes = 20000;
    const auto saved_hook = input_pending_hook;
    input_pending_hook = [] { return 1; };
    for (const int uci : {1, 0}) {
        setup("rnbqkbnr/p1pppppp/1p6/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", VARIANT_LOSERS);
        clear_game_record();
        uci_mode = uci;
        const Move move = find_move("g1e2");
        testing::internal::CaptureStdout();
        pn_check_move(move);
        testing::internal::GetCapturedStdout();
        if (uci)
            EXPECT_EQ(pn_iterations, 32);
        else
            EXPECT_GT(pn_iterations, 32);
    }
    uci_mode = 0;
    input_pending_hook = saved_hook;
}

TEST_F(ProofSearch, DriverReplacesARefutedMove) {
    // Losers, black to move: at depth 1 the alpha-beta search prefers a move
    // that the proof check refutes; the decision restarts without it, tells
    // the server, and plays a move that was not refuted.
    setup("r1bk1bnr/1p4pp/p4p2/2p1n3/6PP/1P3P2/P1PNP3/R3KBNR b - -", VARIANT_LOSERS);
    clear_game_record();
    game_result = RESULT_NONE;
    xboard_mode = 2;
    max_depth = 1;
    fixed_move_time = 30000;  // the proof searches end by their node store, not by the clock
    pn_max_nodes = 60000;
    testing::internal::CaptureStdout();
    const Move move = decide_move();
    ply = 0;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(has(out, "restart(s), ended up with ")) << out;
    EXPECT_EQ(game_result, RESULT_NONE);
    // The refuted choices are marked, and the move played is none of them.
    Move list[MAX_MOVES];
    captures_only = 1;
    generate_moves(list);
    int n = move_count;
    captures_only = 0;
    bool legal_capture = false;
    for (int i = 0; i < n; ++i) {
        make_move(list, i);
        legal_capture |= move_was_legal(list, i, 1) != 0;
        unmake_move(list, i);
    }
    if (!legal_capture) {
        generate_moves(list);
        n = move_count;
    }
    int marked = 0;
    for (int i = 0; i < n; ++i) {
        marked += root_excluded[i];
        if (root_excluded[i] && !exclusions_off) {
            EXPECT_FALSE(list[i].from == move.from && list[i].target == move.target) << out;
        }
    }
    EXPECT_GT(marked, 0) << out;
    fixed_move_time = 0;
}

}  // namespace
}  // namespace tarvo::test

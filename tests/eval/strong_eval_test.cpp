// The strong style's normal-chess evaluation: colour symmetry, orderings a
// player would never doubt, drawish scaling, and the dispatch of evaluate()
// by style.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/settings.h"
#include "eval/eval_normal.h"
#include "eval/network.h"
#include "eval/strong_eval.h"
#include "support/eval_fixture.h"
#include "support/mirror.h"

namespace tarvo::test {
namespace {

int strong_score(const std::string& fen) {
    setup(fen.c_str());
    return strong_eval_normal();
}

TEST(StrongEval, ColourMirroredTwinScoresTheSame) {
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
        "2r3k1/5ppp/p3p3/1p1nP3/3P4/P4N2/1P3PPP/2R3K1 b - - 0 25",
        "8/2k5/1p6/1P1K4/8/8/6P1/8 w - - 0 50",
        "r4rk1/1b3ppp/pq2p3/1p1nP1N1/3P4/1Q6/PP3PPP/R3R1K1 w - - 0 20",
        "8/8/4k3/8/2B5/5b2/3K4/8 w - - 0 60",
    };
    for (const char* fen : fens) {
        const int score = strong_score(fen);
        EXPECT_EQ(strong_score(mirrored_fen(fen)), score) << fen;
    }
}

TEST(StrongEval, ClearOrderings) {
    // An extra queen in the start position.
    EXPECT_GT(strong_score("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 700);
    // A passed pawn on the seventh is worth more than one on the third.
    EXPECT_GT(strong_score("8/P5k1/8/8/8/8/8/6K1 w - - 0 1"), strong_score("8/6k1/8/8/8/P7/8/6K1 w - - 0 1") + 100);
    // In an ending the pawn's own king near it and the enemy king far away count.
    EXPECT_GT(strong_score("8/8/8/1P6/1K6/8/8/6k1 w - - 0 1"), strong_score("8/1k6/8/1P6/8/8/8/6K1 w - - 0 1"));
    // The bishop pair against bishop and knight, all else equal.
    EXPECT_GT(strong_score("4k3/pppn1ppp/4b3/8/8/4B3/PPPB1PPP/4K3 w - - 0 1"),
              strong_score("4k3/pppb1ppp/4b3/8/8/4B3/PPPN1PPP/4K3 w - - 0 1"));
}

TEST(StrongEval, MaterialThatCannotWinScoresNearZero) {
    const char* const fens[] = {
        "8/8/4k3/8/8/3NK3/8/8 w - - 0 1",   // knight
        "8/8/4k3/8/8/3BK3/8/8 b - - 0 1",   // bishop
        "8/8/4k3/8/8/2NNK3/8/8 w - - 0 1",  // two knights
    };
    for (const char* fen : fens) EXPECT_LE(std::abs(strong_score(fen)), 40) << fen;
    // A rook against a knight is scaled down, a rook alone is not.
    EXPECT_LT(strong_score("8/8/4k3/3n4/8/3RK3/8/8 w - - 0 1"), 150);
    EXPECT_GT(strong_score("8/8/4k3/8/8/3RK3/8/8 w - - 0 1"), 400);
    // Bishops of opposite colours halve a pawn up.
    const int opposite = strong_score("4k3/5p2/8/6b1/2B2P2/8/5PP1/6K1 w - - 0 1");
    const int same = strong_score("4k3/5p2/6b1/8/2B2P2/8/5PP1/6K1 w - - 0 1");
    EXPECT_LT(opposite, same * 3 / 4);
}

// Which threat each position holds for white, read as the score the threat
// weights add: each kind gets one value for both phases, so the blend keeps it.
TEST(StrongEval, ThreatsCountOncePerPieceByTheCheapestAttack) {
    constexpr int PAWN = 800, MINOR = 400, ROOK = 200, HANGING = 100;
    const int values[] = {PAWN, PAWN, MINOR, MINOR, ROOK, ROOK, HANGING, HANGING};
    struct Case {
        const char* fen;
        int expected;
    };
    const Case cases[] = {
        {"6k1/7p/8/3n4/4P3/8/7P/6K1 w - - 0 1", PAWN},          // knight attacked by a pawn
        {"6k1/7p/8/3q4/4P3/2N5/7P/6K1 w - - 0 1", PAWN},        // queen by pawn and knight: once
        {"r5k1/7p/8/8/4B3/8/7P/6K1 w - - 0 1", MINOR},          // rook attacked by a bishop
        {"3q2k1/7p/8/8/8/8/7P/3RK3 w - - 0 1", ROOK},           // queen attacked by a defended rook
        {"3q2k1/7p/8/8/8/8/7P/3R2K1 w - - 0 1", ROOK - HANGING},  // ... an undefended one hangs
        {"6k1/7p/8/8/1b6/8/7P/1Q4K1 w - - 0 1", HANGING},       // bishop attacked, not defended
        {"6k1/5b1p/8/8/8/8/7P/5QK1 w - - 0 1", 0},              // bishop defended by its king
        {"6k1/7p/8/8/8/8/5r1P/6K1 w - - 0 1", HANGING},         // rook next to the enemy king
    };
    int saved[W_COUNT];
    std::copy(strong_weights, strong_weights + W_COUNT, saved);
    for (const Case& c : cases) {
        std::fill(strong_weights + W_THREAT_PAWN_MG, strong_weights + W_HANGING_EG + 1, 0);
        const int without = strong_score(c.fen);
        std::copy(values, values + 8, strong_weights + W_THREAT_PAWN_MG);
        EXPECT_NEAR(strong_score(c.fen) - without, c.expected, 1) << c.fen;
        EXPECT_NEAR(strong_score(mirrored_fen(c.fen)) - without, c.expected, 1) << c.fen;
    }
    std::copy(saved, saved + W_COUNT, strong_weights);
}

TEST(StrongEval, EvaluateDispatchesByStyle) {
    prepare_eval();
    const char* fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8";
    setup(fen);
    const int saved_style = play_style, saved_phase = game_phase;
    int (*const classic[3])() = {eval_opening, eval_middlegame, eval_endgame};
    play_style = STYLE_CLASSIC;
    for (int phase = PHASE_OPENING; phase <= PHASE_ENDGAME; ++phase) {
        game_phase = phase;
        ecache_clear();
        EXPECT_EQ(evaluate(), fresh_score(classic[phase])) << "phase " << phase;
    }
    play_style = STYLE_STRONG;
    // The network where one is built in; the hand-written evaluation without it.
    if (network_active()) {
        EXPECT_EQ(evaluate(), network_evaluate());
    }
    network_enabled = 0;
    EXPECT_EQ(evaluate(), strong_eval_normal());
    network_enabled = 1;
    play_style = saved_style;
    game_phase = saved_phase;
}

}  // namespace
}  // namespace tarvo::test

// The suicide and losers evaluators on small hand-worked positions, the
// forced-capture risk of a pawn and the attacker count it relies on.
//
// Squares below are named by file and rank; "T" is the suicide table, "LT"
// the losers table. Mobility counts are written as the squares they reach.
#include "eval/eval_suicide_losers.h"

#include "core/interface_state.h"
#include "support/eval_fixture.h"

namespace tarvo::test {
namespace {

// Sets computer_side for one test and puts the old value back.
struct ComputerSide {
    int saved = computer_side;
    explicit ComputerSide(int side) { computer_side = side; }
    ~ComputerSide() { computer_side = saved; }
};

int suicide_score(const char* fen) {
    setup(fen, VARIANT_SUICIDE);
    return fresh_score(eval_suicide);
}

int losers_score(const char* fen) {
    setup(fen, VARIANT_LOSERS);
    return fresh_score(eval_losers);
}

struct ScoreCase {
    const char* fen;
    int expected;  // side-to-move view
};

// ---------------------------------------------------------------- count_attackers

TEST(CountAttackers, Groups) {
    prepare_eval();
    struct Case {
        const char* fen;
        const char* square;
        int side;
        int expected;
    } const cases[] = {
        // King right above e4 ends the straight group: the rook on a4 and the
        // queen on e1 are not counted.
        {"8/8/8/4k3/r7/8/8/4q2K w - -", "e4", BLACK, 1},
        // King two squares up is no attacker; queen e1 and rook a4 are: 2.
        {"8/8/4k3/8/r7/8/8/4q2K w - -", "e4", BLACK, 2},
        // The rook up the file is counted before the king at -1 ends the group: 2.
        {"4r3/8/8/8/3k4/8/8/7K w - -", "e4", BLACK, 2},
        // Pawn d5 attacks e4 from +11, the first diagonal: 1, and queen h7 (+13)
        // and bishop h1 (-11) are skipped.
        {"7k/7q/8/3p4/8/8/8/K6b w - -", "e4", BLACK, 1},
        // A white pawn on d5 does not attack e4 and does not end the group:
        // bishop h1 via f3, g2 counts, then pawn d3 (-13) counts: 2.
        {"7k/8/8/3P4/8/3P4/8/7B w - -", "e4", WHITE, 2},
        // Queen d8 up the file, queen a1 along c3, b2, knights b3 and f5: 4;
        // rook h4 stands behind the black pawn on f4.
        {"3Q3k/8/8/5N2/5p1R/1N6/8/Q6K w - -", "d4", WHITE, 4},
        // The same square for black: the king on h8 at the end of the diagonal is no slider.
        {"3Q3k/8/8/5N2/5p1R/1N6/8/Q6K w - -", "d4", BLACK, 0},
    };
    for (const auto& c : cases) {
        setup(c.fen, VARIANT_SUICIDE);
        EXPECT_EQ(count_attackers(square(c.square), c.side), c.expected) << c.fen << " " << c.square;
    }
}

TEST(CountAttackers, FrameSquareCountsNothing) {
    prepare_eval();
    // The frame square left of a1 has the rook right next to it.
    setup("8/8/8/8/8/8/8/R3K2k w - -", VARIANT_SUICIDE);
    EXPECT_EQ(count_attackers(A1 - 1, WHITE), 0);
    EXPECT_EQ(count_attackers(A1 + 1, WHITE), 1);  // b1, for contrast
}

// ---------------------------------------------------------- forced_capture_risk

TEST(ForcedCapture, TargetChoices) {
    prepare_eval();
    struct Case {
        const char* fen;
        const char* pawn;
        int expected;
    } const cases[] = {
        // White pawn e4, nothing ahead and nothing attacking d5 or f5.
        {"7k/8/8/8/4P3/8/8/7K w - -", "e4", 0},
        // Black pawn d6 (+23): target d5, no attacker of it.
        {"7k/8/3p4/8/4P3/8/8/7K w - -", "e4", 30},
        // ... but a black pawn two ranks ahead (+22, +24, +26) can take first.
        {"7k/8/2pp4/8/4P3/8/8/7K w - -", "e4", 0},
        {"7k/8/3pp3/8/4P3/8/8/7K w - -", "e4", 0},
        {"7k/8/5pp1/8/4P3/8/8/7K w - -", "e4", 0},
        // Black pawn f6 (+25) also makes d5 the target: unattacked, 30 ...
        {"7k/8/5p2/8/4P3/8/8/7K w - -", "e4", 30},
        // ... and with knights b6 and c7 on d5 it stays d5 (2 attackers), not f5.
        {"7k/2n5/1n3p2/8/4P3/8/8/7K w - -", "e4", 0},
        // From the fifth rank the +23 test still holds: d7, target d6.
        {"7k/3p4/8/4P3/8/8/8/7K w - -", "e5", 30},
        // Pawn on its fourth rank, black pawn d7 (+35): target d5.
        {"7k/3p4/8/8/4P3/8/8/7K w - -", "e4", 30},
        // The same offset from the third rank does not count.
        {"7k/8/3p4/8/8/4P3/8/7K w - -", "e3", 0},
        // Black pawn f6 (+37) from the third rank: target d4.
        {"7k/8/5p2/8/8/4P3/8/7K w - -", "e3", 30},
        // d5 attacked by knight c7 only: 30; with bishop a8 too: 2 attackers, 0,
        // even though f5 has a single attacker (knight g7).
        {"7k/2n5/8/8/4P3/8/8/7K w - -", "e4", 30},
        {"b6k/2n3n1/8/8/4P3/8/8/7K w - -", "e4", 0},
        // Only f5 attacked (knight g7): target f5, 30; with rook f8 on it too, 0.
        {"7k/6n1/8/8/4P3/8/8/7K w - -", "e4", 30},
        {"5r1k/6n1/8/8/4P3/8/8/7K w - -", "e4", 0},
        // Black pawns: offsets negated and the rank tests mirrored.
        // e5 with white pawn f3 (-23): target f4, 30; white pawn e3 (-24) first: 0.
        {"7k/8/8/4p3/8/5P2/8/K7 w - -", "e5", 30},
        {"7k/8/8/4p3/8/4PP2/8/K7 w - -", "e5", 0},
        // e5 on black's fourth rank with white pawn f2 (-35): target f4.
        {"7k/8/8/4p3/8/8/5P2/K7 w - -", "e5", 30},
        // e6 with white pawn f3 (-35) is not on that rank: 0.
        {"7k/8/4p3/8/8/5P2/8/K7 w - -", "e6", 0},
        // e6 with white pawn d3 (-37): target f5.
        {"7k/8/4p3/8/8/3P4/8/K7 w - -", "e6", 30},
        // e5 with d4 (-13) attacked by knight b3 alone.
        {"7k/8/8/4p3/8/1N6/8/K7 w - -", "e5", 30},
        // h7: the frame square beside h6 (-11) is "attacked" by queen d1 through
        // e2-h5 and, being frame, has no attackers: 30. Knight e2 blocks: 0.
        {"7k/7p/8/8/8/8/8/K2Q4 w - -", "h7", 30},
        {"7k/7p/8/8/8/8/4N3/K2Q4 w - -", "h7", 0},
    };
    for (const auto& c : cases) {
        setup(c.fen, VARIANT_SUICIDE);
        EXPECT_EQ(forced_capture_risk(square(c.pawn)), c.expected) << c.fen << " " << c.pawn;
    }
}

// ------------------------------------------------------------------ eval_suicide

TEST(EvalSuicide, PieceTerms) {
    prepare_eval();
    // White Kd4 Nb1 Ra5 Qh4 Bh1, black Kg8 Ba8; both bishops light: no scaling.
    // material 500+150+150+50 - 500 = 350
    // Kd4: (25>>1) + 4x8 = 44          Nb1: -10 + 4x3 (d2 a3 c3) = 2
    // Ra5: -10 + 4x13 (a6 a7, a4-a1, b5-h5) = 42
    // Qh4: -10 + 4x9 (h5-h8, h3 h2, g4 f4 e4) + 4x7 (g5 f6 e7 d8, g3 f2 e1) = 54
    // Bh1: -20 + 4x6 (g2..b7) = 4      white 146
    // Kg8: (-10>>1) + 4x5 = 15         Ba8: -20 + 4x6 = 4    black 19
    // 350 + 146 - 19 = 477
    EXPECT_EQ(suicide_score("b5k1/8/8/R7/3K3Q/8/8/1N5B w - -"), 477);

    // Black to move: the cached white view with the sign turned.
    const uint32_t hits = ecache_hits;
    side_to_move = BLACK;
    EXPECT_EQ(eval_suicide(), -477);
    EXPECT_EQ(ecache_hits, hits + 1);
}

// The frame of the pawn cases: white Kf2 Bg1 Bh1, black Kg2. White has
// bishops on both colours, so nothing is scaled.
// Kf2: (3>>1) + 4x6 (e1 f1 e2 e3 f3 g3) = 25, Bg1: -10 + 4x1 (h2) = -6,
// Bh1: -20 + 0 = -20, Kg2: 0 + 4x5 (f1 h2 f3 g3 h3) = 20; frame -21.
TEST(EvalSuicide, PawnTerms) {
    prepare_eval();
    const ScoreCase cases[] = {
        // a4: -10 + 8 (front) + passed (3x4+24 + 2x4 edge + 6) - 20 (no pawn on file 0) = 28
        // b2: 0 + 8 - 13 (behind, half-open) + passed (3x2+24 + 6) = 31
        // d3: 15 + 8 - 33 (behind, isolated, half-open) - 15 (doubled) + 33 (passed) - 20 = -12
        // d5: 25 + 8 - 33 - 15 + 39 (passed) - 20 = 4
        // material 4x15 = 60; 60 + 51 - 21 = 90
        {"8/8/8/3P4/P7/3P4/1P3Kk1/6BB w - -", 90},
        // White: b3: 2 + 8 - 8 (behind, not half-open) - 20 = -18; c5: 15 + 8 = 23 (not passed: b6);
        //   e4: 25 + 8 - 20 (behind, isolated) - 20 = -7 (risk 0: e6 stands ahead);
        //   h7: -10 + 8 + passed (3x7+24 + 14 + 6: not behind, so not isolated) - 20 = 43.
        // Black (own ranks): b6: 2 + 8 - 20 - 20 = -30; e6: 15 + 8 - 20 - 20 = -17.
        // material 60 - 30 = 30; 30 + 41 + 47 - 21 = 97
        {"8/7P/1p2p3/2P5/4P3/1P6/5Kk1/6BB w - -", 97},
    };
    for (const auto& c : cases) EXPECT_EQ(suicide_score(c.fen), c.expected) << c.fen;
}

TEST(EvalSuicide, BlackTermsMirrorWhite) {
    prepare_eval();
    // Each position flipped top to bottom with the colours swapped and black
    // to move scores what the original does with white to move.
    const ScoreCase cases[] = {
        {"1n5b/8/8/3k3q/r7/8/8/B5K1 b - -", 477},
        {"6bb/5kK1/1p6/4p3/2p5/1P2P3/7p/8 b - -", 97},
    };
    for (const auto& c : cases) EXPECT_EQ(suicide_score(c.fen), c.expected) << c.fen;
}

TEST(EvalSuicide, ScalingByPieceCount) {
    prepare_eval();
    const ScoreCase cases[] = {
        // No bishops, 32 pieces: from the symmetric position (score 0) white's
        // e-pawn stands on e4: pawn 13 -> 25 + 8 - 30 (risk: d7 ahead, d5 free) = 3,
        // Ke1 +4 (e2), Qd1 +16 (e2 f3 g4 h5), Nc1 +4, Ng1 +4: +18. Black's f7
        // pawn gets risk 30 (e4 three ranks down, g6 free), and so does h7:
        // the queen now sees past h5 onto the frame square beside h6. +60.
        // 78, not scaled.
        {"rnnqknnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNNQKNNR w - -", 78},
        // Without the h1 rook (31 pieces): 78 - 150 + 20 (its -20 term) = -52,
        // x 31/32 = -50.375, truncated towards zero.
        {"rnnqknnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNNQKNN1 w - -", -50},
        {"rnnqknnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNNQKNN1 b - -", 50},
    };
    for (const auto& c : cases) EXPECT_EQ(suicide_score(c.fen), c.expected) << c.fen;
}

TEST(EvalSuicide, BishopColours) {
    prepare_eval();
    // Kd4: 12 + 4x8 = 44, Kh8: -10 + 4x3 = 2. Every bishop below reaches 7
    // squares from a -10 square: 18 each. Material 0.
    const ScoreCase cases[] = {
        // Bc1 dark, bc8 light: 44 + 18 - 18 - 2 = 42, 4 pieces: 42 x 4/32 = 5.25
        {"2b4k/8/8/8/3K4/8/8/2B5 w - -", 5},
        // Bc1 and bd8 both dark: 42, not scaled.
        {"3b3k/8/8/8/3K4/8/8/2B5 w - -", 42},
        // White Bc1 and Bf1 on both colours: 44 + 36 - 18 - 2 = 60, not scaled.
        {"2b4k/8/8/8/3K4/8/8/2B2B2 w - -", 60},
        // Black without bishops has no colour: 44 + 18 - 2 = 60, x 3/32 = 5.625
        {"7k/8/8/8/3K4/8/8/2B5 w - -", 5},
        // Black bc8 and bd8 on both colours, white Bf1 light: 44 + 18 - 2 - 36 = 24, not scaled.
        {"2bb3k/8/8/8/3K4/8/8/5B2 w - -", 24},
    };
    for (const auto& c : cases) EXPECT_EQ(suicide_score(c.fen), c.expected) << c.fen;
}

// ------------------------------------------------------------------- eval_losers

// White Kd4 Nb1 Ra5 Qh4 Bh1, black Kg8 Ba8: 4 + 1 non-king pieces.
// Kd4: 8 empty neighbours; Nb1: 2x-15 + 4x3 = -18; Ra5: -15 + 4x13 = 37;
// Qh4: -15 + 2x7 + 2x9 = 17; Bh1: -20 + 4x6 = 4; white 48.
// Kg8: 5; Ba8: -20 + 4x6 = 4; black 9. Position 39.
// material 1000+320+350+400+270 - 1000-270 = 1070; white has no pawn: +200.
TEST(EvalLosers, MaterialCap) {
    prepare_eval();
    struct Case {
        const char* fen;
        int computer;
        int expected;
    } const cases[] = {
        // Engine black: 39 + 1070 + 200 = 1309.
        {"b5k1/8/8/R7/3K3Q/8/8/1N5B w - -", BLACK, 1309},
        // Engine white without a passed pawn: 39 + (1800 - 1070) + 200 = 969.
        {"b5k1/8/8/R7/3K3Q/8/8/1N5B w - -", WHITE, 969},
        // With a white pawn c2 (passed; 3 + 16 + 4 - 16 - 33 + 25 - 5 = -6) the
        // lead counts in full: 33 + 1150 and black has no pawn: -200. 983.
        {"b5k1/8/8/R7/3K3Q/8/2P5/1N5B w - -", WHITE, 983},
        // Flipped: position -39, material -1070, and still white has no pawn: +200.
        // Engine black, no black passed pawn: -39 + (-1800 + 1070) + 200 = -569.
        {"1n5b/8/8/3k3q/r7/8/8/B5K1 w - -", BLACK, -569},
        // Engine white: -39 - 1070 + 200 = -909.
        {"1n5b/8/8/3k3q/r7/8/8/B5K1 w - -", WHITE, -909},
        // Flipped with the pawn: black's c7 pawn is passed, so the engine as
        // black takes the lead in full: -33 - 1150 + 200 = -983.
        {"1n5b/2p5/8/3k3q/r7/8/8/B5K1 w - -", BLACK, -983},
    };
    for (const auto& c : cases) {
        ComputerSide engine(c.computer);
        EXPECT_EQ(losers_score(c.fen), c.expected) << c.fen << " computer " << c.computer;
    }
}

TEST(EvalLosers, PawnTerms) {
    prepare_eval();
    ComputerSide engine(BLACK);
    // Each pawn: LT + 8r + 4 (front empty) - 16, then the structure terms.
    // a4: -15 + 32 + 4 - 16 + passed (45 + 8 edge + 24) - 5 (no pawn on file 0) = 77
    // b2: 0 + 16 + 4 - 16 - 13 (behind, half-open) + passed (25 + 24) = 40
    // d3: 15 + 24 + 4 - 16 - 33 - 8 (doubled) - 5 = -19 (not passed: e6)
    // d5: 30 + 40 + 4 - 16 - 33 - 8 - 5 = 12
    // h7: -15 + 56 + 4 - 16 + passed (75 + 50 + 14 + 24: not behind, so not isolated) - 5 = 187
    // Kh1: 3 empty neighbours. White 300.
    // e6 (own rank 3): 15 + 24 + 4 - 16 - 33 - 5 = -11; Ka8: 3. Black -8.
    // material 5x80 - 80 = 320; 308 + 320 = 628.
    EXPECT_EQ(losers_score("k7/7P/4p3/3P4/P7/3P4/1P6/7K w - -"), 628);
    EXPECT_EQ(losers_score("k7/7P/4p3/3P4/P7/3P4/1P6/7K b - -"), -628);
}

TEST(EvalLosers, KingTableAboveTenPieces) {
    prepare_eval();
    ComputerSide engine(BLACK);
    // Pawns a2-e2 against a7-e7 cancel; Kd5 has 8 empty neighbours.
    const ScoreCase cases[] = {
        // 10 non-king pieces, no king-table term: Kg1 5 (f1 h1 f2 g2 h2) - 8 = -3.
        {"8/ppppp3/8/3k4/8/8/PPPPP3/6K1 w - -", -3},
        // Knight h1 makes 11: Kg1 4, Nh1 2x-20 + 4x2 (f2 g3) = -32, black king 8;
        // 2xLT[d5] - 2xLT[g1] = 60 + 30 = 90; material 320. 4 - 32 - 8 + 90 + 320 = 374.
        {"8/ppppp3/8/3k4/8/8/PPPPP3/6KN w - -", 374},
    };
    for (const auto& c : cases) EXPECT_EQ(losers_score(c.fen), c.expected) << c.fen;
}

TEST(EvalLosers, BareKingDecides) {
    prepare_eval();
    ComputerSide engine(BLACK);
    const ScoreCase cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", 1000000},  // both bare: white is tested first
        {"4k3/8/8/8/8/8/8/4K3 b - -", -1000000},
        {"r3k3/8/8/8/8/8/8/4K3 w - -", 1000000},
        {"4k3/8/8/8/8/8/8/R3K3 w - -", -1000000},
        {"4k3/8/8/8/8/8/8/R3K3 b - -", 1000000},
    };
    for (const auto& c : cases) EXPECT_EQ(losers_score(c.fen), c.expected) << c.fen;
}

}  // namespace
}  // namespace tarvo::test

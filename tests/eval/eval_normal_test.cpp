// The normal-chess evaluators: hand-worked scores of small positions for each
// phase, the pawnless drawn endings, runaway pawns, colour symmetry and the
// cache frame.
//
// Unless a case says otherwise the kings stand on e1 and e8 with castling
// field KQkq, so neither king has moved; their terms then cancel (opening:
// table 0, centre file -7 and +7; middlegame -10 and +10; endgame king table
// 0 - 0). "d(x-y)" is the king distance between two squares.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "eval/eval_normal.h"
#include "support/eval_fixture.h"
#include "support/mirror.h"

namespace tarvo::test {
namespace {

struct Case {
    const char* fen;
    int expected;           // side-to-move score
    const char* moved = "";  // squares given one made move, e.g. "b1 c1"
    int white_castle = 0;
    int black_castle = 0;
};

void place(const Case& c) {
    setup(c.fen);
    for (const char* p = c.moved; *p; ++p)
        if (*p != ' ') moved_count[square(p++)] = 1;
    white_castled = c.white_castle;
    black_castled = c.black_castle;
}

template <size_t N>
void expect_scores(const Case (&cases)[N], int (*evaluator)()) {
    for (const Case& c : cases) {
        place(c);
        EXPECT_EQ(fresh_score(evaluator), c.expected) << c.fen << " moved: " << c.moved;
    }
}

TEST(EvalNormal, StartPositionScoresZeroInEveryPhase) {
    prepare_eval();
    setup_start();
    EXPECT_EQ(fresh_score(eval_opening), 0);
    EXPECT_EQ(fresh_score(eval_middlegame), 0);
    EXPECT_EQ(fresh_score(eval_endgame), 0);
}

// ---------------------------------------------------------------- opening

TEST(EvalNormalOpening, PawnTerms) {
    prepare_eval();
    const Case cases[] = {
        // a2: 100 + 0; behind, but not penalised on rank 2; isolated -2;
        // half-open and isolated -8; passed and isolated 2*0 + 5.
        {"4k3/8/8/8/8/8/P7/4K3 w KQkq - 0 1", 95},
        // c3 behind d4: 100 + 3 - 3 (behind) - 3 (half-open) + 2*3 + 15 (passed) = 118;
        // d4 not behind: 100 + 12 + 2*12 + 15 = 151.
        {"4k3/8/8/8/3P4/2P5/8/4K3 w KQkq - 0 1", 269},
        // a7: the empty neighbour files have rear 7, so the pawn is not
        // behind and never counts as isolated: 100 + 5 + 2*5 + 15 = 130.
        {"4k3/P7/8/8/8/8/8/4K3 w KQkq - 0 1", 130},
        // Black h7, h6, black to move. h7: -(100 + 0) + 2 (isolated) + 8
        // (half-open) + 2 (doubled) - 5 (passed) = -93, rank 7 not penalised;
        // h6: -(100 + 1) + 3 + 2 + 8 + 2 - (2*1 + 5) = -93. White view -186.
        {"4k3/7p/7p/8/8/8/8/4K3 b KQkq - 0 1", 186},
        // Doubled white a2, a3. a2: 100 - 2 - 8 - 2 (2 - 2n) + 5 = 93;
        // a3: 101 - 3 - 2 - 8 - 2 + (2*1 + 5) = 93.
        {"4k3/8/8/8/8/P7/P7/4K3 w KQkq - 0 1", 186},
    };
    expect_scores(cases, eval_opening);
}

TEST(EvalNormalOpening, PieceTerms) {
    prepare_eval();
    const Case cases[] = {
        // Nd6: 310 + 5 + 9 (d(d6-e8) = 2); it stands on d6 before the unmoved d7: +7.
        {"4k3/8/3N4/8/8/8/8/4K3 w KQkq - 0 1", 331},
        // Nd3 in front of the unmoved d2 pawn: 310 + 5 (d = 5) - 7 blocked (a moved e2
        // does not matter); d2 pawn 100 - 2 - 8 + 5 = 95.
        {"4k3/8/8/8/8/3N4/3P4/4K3 w KQkq - 0 1", 403, "e2"},
        // Bf7: 325 + 5 + 12 (d = 1) + 8 (g8; g6 h5; e6 d5 c4 b3 a2; the king stops e8).
        {"4k3/5B2/8/8/8/8/8/4K3 w KQkq - 0 1", 350},
        // Queen at home: 900 (d(d1-e8) = 7).
        {"4k3/8/8/8/8/8/8/3QK3 w KQkq - 0 1", 900},
        // Qd2 while g1 has never been left: 900 - 10.
        {"4k3/8/8/8/8/8/3Q4/4K3 w KQkq - 0 1", 890, "b1 c1 f1"},
        // Qd2 with b1, c1, f1, g1 all left: 900.
        {"4k3/8/8/8/8/8/3Q4/4K3 w KQkq - 0 1", 900, "b1 c1 f1 g1"},
        // Qg6: 900 + 12 (d = 2) - 10.
        {"4k3/8/6Q1/8/8/8/8/4K3 w KQkq - 0 1", 902},
        // Black qg3 while f8 has never been left (f1 has): -(900 + 12 - 10), black to move.
        {"4k3/8/8/8/8/6q1/8/4K3 b KQkq - 0 1", 902, "b8 c8 g8 f1"},
        // Ra1 500 + 5 + 3; Ra3 on the first rook's open file 500 + 5 + 3 + 10.
        {"4k3/8/8/8/8/R7/8/R3K3 w KQkq - 0 1", 1026},
        // A third rook on that file also gets the 10: 508 + 518 + 518.
        {"4k3/8/8/R7/8/R7/8/R3K3 w KQkq - 0 1", 1544},
        // Rooks a1, b1, b3: b3 is not on the first rook's file: 3 * (500 + 5 + 3).
        {"4k3/8/8/8/8/1R6/8/RR2K3 w KQkq - 0 1", 1524},
        // Ra7: 500 + 8 (seventh) + 5 + 3.
        {"4k3/R7/8/8/8/8/8/4K3 w KQkq - 0 1", 516},
        // Rc1 with a black pawn on c7: 500 + 5, no +3; c7: -(100 + 0) + 2 + 8 - 5 = -95.
        {"4k3/2p5/8/8/8/8/8/2R1K3 w KQkq - 0 1", 410},
    };
    expect_scores(cases, eval_opening);
}

TEST(EvalNormalOpening, KingAndBoardTerms) {
    prepare_eval();
    const Case cases[] = {
        // White castled short on g1 behind f2, g3; black castled long on b8 behind a7, b7.
        // f2 behind (no penalty on rank 2), half-open -3, passed 2*0 + 15: 112; g3 100 + 2 + 2*2 + 15 = 121;
        // a7, b7 not behind, passed: -(100 + 15) each.
        // Kg1 14 + 20, shelter f 0, g -7*(3-1-1), h missing -8: 19.
        // Kb8 -(14) - 12, shelter a and b 0, c missing +8: -18.
        // Kings 5 files apart: storm (7+7+7) - (7+7+7) = 0; open files -6 -4 -4 +6 +4 +4 = 0.
        // 112 + 121 - 230 + 19 - 18 = 4.
        {"1k6/pp6/8/8/8/6P1/5P2/6K1 w - - 0 1", 4, "", CASTLE_WHITE_SHORT, CASTLE_BLACK_LONG},
        // Kh1 against ka8, pawns b5 (white), g5 and h7 (black).
        // b5: 100 + 6 - 3 - 2 - 8 + (2*6 + 5) = 110. g5 not behind, passed: -(104 + 2*4 + 15) = -127.
        // h7 behind (rank 7 not penalised), half-open +3, passed -(0 + 15): -112.
        // Kh1: 2, shelter g -8, h -14, off-board file -8: -28; ka8 mirrored: +28.
        // Storm (7+7+5) - (RANK_FLIP 5 + 2 + 2 = 4+7+7) = 6, weight 1.
        // Open files: no black pawn beyond h -4; no white pawn on a +6, off-board +4: +6.
        // 110 - 127 - 112 + 6 + 6 = -117.
        {"k7/7p/8/1P4p1/8/8/8/7K w KQkq - 0 1", -117},
        // Kf1 has moved (castling field kq), never castled: 9 - 15 - 10 (no pawn on f);
        // shelter e -8, f -14, g -8: -46. ke8 +7.
        {"4k3/8/8/8/8/8/8/5K2 w kq - 0 1", -39},
    };
    expect_scores(cases, eval_opening);
}

// ---------------------------------------------------------------- middlegame

TEST(EvalNormalMiddlegame, PawnTerms) {
    prepare_eval();
    const Case cases[] = {
        // a2: 100 + 0 (d = 6) - 5 behind - 3 isolated - 12 half-open + 20 passed isolated
        // - 5 no pawn on the lower file = 95.
        {"4k3/8/8/8/8/8/P7/4K3 w KQkq - 0 1", 95},
        // Connected passers b7, c6.
        // b7: 100 + 10 + 7 (d(b7-e8) = 3) + 2*10 + 30; neighbour c: 7*7 + 50 (rank 7, c rear 6);
        // no a pawn -5: 261.
        // c6: 100 + 12 + 10 (d = 2) - 5 behind - 4 half-open + 2*12 + 30; neighbour b: 7*6: 209.
        {"4k3/1P6/2P5/8/8/8/8/4K3 w KQkq - 0 1", 470},
        // c4 against d5, neither passed.
        // c4: 100 + 6 + 2 (d = 4) - 5 - 3 - 12 - 5 = 83.
        // d5: -(100 + 12 + 2) + 5 + 3 + 12 + 5 = -89.
        {"4k3/8/8/3p4/2P5/8/8/4K3 w KQkq - 0 1", -6},
        // Doubled c2, c3: c2 100 - 5 - 3 - 12 - 2 + 20 - 5 = 93; c3 103 - 5 - 3 - 12 - 2 + 26 - 5 = 102.
        {"4k3/8/8/8/8/2P5/2P5/4K3 w KQkq - 0 1", 195},
        // Passed a5 beside b4, but the c6 pawn beyond b is ahead of b4: no neighbour bonus.
        // a5: 100 + 3 + 2 (d = 4) + 2*3 + 30 - 5 = 136. b4: 100 + 4 + 2 - 5 - 4 = 97 (c6 stops it).
        // c6: -(100 + 3) + 5 + 3 + 12 + 5 = -78.
        {"4k3/8/2p5/P7/1P6/8/8/4K3 w KQkq - 0 1", 155},
    };
    expect_scores(cases, eval_middlegame);
}

TEST(EvalNormalMiddlegame, PieceTerms) {
    prepare_eval();
    const Case cases[] = {
        // Nd6: 310 + 5 + 9 + 5 (blocks d7); one minor against none: +120.
        {"4k3/8/3N4/8/8/8/8/4K3 w KQkq - 0 1", 449},
        // Bf7: 325 + 5 + 10 (d = 1) + 8 mobility; +120.
        {"4k3/5B2/8/8/8/8/8/4K3 w KQkq - 0 1", 468},
        // Qg6: 900 + 12; a major piece more with equal minors is no imbalance.
        {"4k3/8/6Q1/8/8/8/8/4K3 w KQkq - 0 1", 912},
        // Doubled rooks on an open file: Ra1 500 + 5 + 3, Ra3 500 + 17 + 3 (d = 5 and 7).
        {"4k3/8/8/8/8/R7/8/R3K3 w KQkq - 0 1", 1028},
        // A third rook gets the plain terms: Ra5 500 + 2 (d = 4) + 5 + 3.
        {"4k3/8/8/R7/8/R7/8/R3K3 w KQkq - 0 1", 1538},
        // Ra7 500 + 2 (d = 4) + 8 + 5 + 3 = 518; Rb7 500 + 4 (d = 3) + 8 + 10 + 5 + 3 = 530.
        {"4k3/RR6/8/8/8/8/8/4K3 w KQkq - 0 1", 1048},
        // A third rook on the seventh gets no pair bonus: Rc7 500 + 6 (d = 2) + 8 + 5 + 3.
        {"4k3/RRR5/8/8/8/8/8/4K3 w KQkq - 0 1", 1570},
    };
    expect_scores(cases, eval_middlegame);
}

TEST(EvalNormalMiddlegame, KingTerms) {
    prepare_eval();
    const Case cases[] = {
        // Kg1 castled short behind f2, g3, h2: 14 + 25; shelter f 0, g -9*(3-1-1), h 0: 30.
        // f2: 100 - 5 - 4 + 30 + 14 (g neighbour) - 5 (no e pawn) = 130.
        // g3: 100 + 2 + 34 + 21 + 21 = 178. h2: 100 - 5 - 4 + 30 + 14 = 135. ke8 +10.
        {"4k3/8/8/8/8/6P1/5P1P/6K1 w kq - 0 1", 483, "", CASTLE_WHITE_SHORT},
        // Kc1 castled long behind a2, b2, c2: 0 + 15; shelter b 0, c 0, d -16.
        // a2 100 + 30 + 14 - 5 = 139; b2 100 + 30 + 14 + 14 = 158; c2 100 + 30 + 14 = 144. ke8 +10.
        {"4k3/8/8/8/8/8/PPP5/2K5 w kq - 0 1", 450, "", CASTLE_WHITE_LONG},
        // Kh3 (moved) beside g2, h2: -5 - 10; the pawns are not ahead of it: g -16, h -22,
        // off-board -16. g2 100 + 30 + 14 - 5 = 139; h2 100 + 30 + 14 = 144. ke8 +10.
        // Kings 3 files apart: storm 21 - 21, open files -8 -6 -6 +8 +6 +6.
        {"4k3/8/8/8/8/7K/6PP/8 w kq - 0 1", 224},
        // Kg2 (moved, no g pawn) level with h2: -5 - 10 - 15; shelter f -16, g -22, and h -16
        // since h2 is not ahead of the king. h2 100 - 5 - 3 - 12 + 20 - 5 = 95. ke8 +10.
        {"4k3/8/8/8/8/8/6KP/8 w kq - 0 1", 21},
        // Kf1 moved: 9 - 10 - 15; shelter -16 -22 -16. ke8 +10.
        {"4k3/8/8/8/8/8/8/5K2 w kq - 0 1", -60},
        // The opening's Kh1 / ka8 position.
        // b5: 100 + 6 + 7 (d(b5-a8) = 3) - 5 - 3 - 12 + 32 - 5 = 120.
        // g5: -(100 + 4 + 2) - 38 (passed) - 28 (neighbour h: 7*4) + 5 (no f pawn) = -167.
        // h7: -100 + 5 + 4 - 30 - 14 (neighbour g: 7*2) = -135.
        // Kh1 2 - 16 - 22 - 16 = -52; ka8 +52. Storm 3*6; open files -6 + 8 + 6.
        {"k7/7p/8/1P4p1/8/8/8/7K w KQkq - 0 1", -156},
    };
    expect_scores(cases, eval_middlegame);
}

TEST(EvalNormalMiddlegame, MaterialImbalance) {
    prepare_eval();
    // Pieces stand far from the enemy king (no proximity). Na1 or Nh1 290,
    // Bb1 325 - 2 + 7 = 330, rook on a1/a8/h8 500 + 5 + 3, Qd1 or qd8 900.
    const Case cases[] = {
        // Minor against nothing, majors equal: 290 + 120.
        {"4k3/8/8/8/8/8/8/N3K3 w KQkq - 0 1", 410},
        // Two minors against a rook: 290 + (325 - 2 + 6, a8 stops the bishop) - 508 + 120.
        {"r3k3/8/8/8/8/8/8/N3K2B w KQkq - 0 1", 231},
        // One minor against a rook: no imbalance, 290 - 508.
        {"r3k3/8/8/8/8/8/8/N3K3 w KQkq - 0 1", -218},
        // Three minors against queen and rook: 290 + 290 + 330 - 900 - 508 + 120.
        {"3qk2r/8/8/8/8/8/8/NB2K2N w KQkq - 0 1", -378},
        // A rook against two black minors: 508 - 290 - 290 - 120.
        {"n3k2n/8/8/8/8/8/8/R3K3 w KQkq - 0 1", -192},
        // Queen against rook, equal counts: 900 - 508 + 120; and mirrored in colour: 508 - 900 - 120.
        {"r3k3/8/8/8/8/8/8/3QK3 w KQkq - 0 1", 512},
        {"3qk3/8/8/8/8/8/8/R3K3 w KQkq - 0 1", -512},
        // Four minors against three majors is beyond the table: 290 + 330 + 330 + 290 - 900 - 508 - 508
        // (Bg1 325 - 2 + 7).
        {"r2qk2r/8/8/8/8/8/8/NB2K1BN w KQkq - 0 1", -676},
    };
    expect_scores(cases, eval_middlegame);
}

// ---------------------------------------------------------------- endgame

TEST(EvalNormalEndgame, PawnTermsAndRunaways) {
    prepare_eval();
    // a5: 100 + 3 - 8 behind - 5 isolated - 8 half-open + (3*3 + 30) + (2*3 + 12) for the
    // a-file - 7 no lower neighbour = 132. Promotion in 3 moves.
    const Case cases[] = {
        // kh8 is 7 away: unstoppable either way (7 > 3, 7 - 1 > 3). 132 + 800 + (0 - -5).
        {"7k/8/8/P7/8/8/8/4K3 w - - 0 1", 937},
        {"7k/8/8/P7/8/8/8/4K3 b - - 0 1", -937},
        // ke8 is 4 away: 4 > 3 with white to move, 3 > 3 fails with black to move.
        {"4k3/8/8/P7/8/8/8/4K3 w - - 0 1", 932},
        {"4k3/8/8/P7/8/8/8/4K3 b - - 0 1", -132},
        // A black knight (310 - 20) voids the runaway; one minor against none: -120.
        {"4k2n/8/8/P7/8/8/8/4K3 w - - 0 1", -278},
        // b7: 110 + 60 + 12 + 49 + 50 (c neighbour) - 7 = 274, runaway (d(e8-b8) = 3 > 1).
        // c6: 112 - 8 - 3 + 66 + 12 + 42 = 221, not a runaway (2 > 2 fails). 274 + 221 + 800.
        {"4k3/1P6/2P5/8/8/8/8/4K3 w - - 0 1", 1295},
        // Doubled h2, h3 (3 - 3n = -3 each), h-file bonus 2*table + 12, too slow to run:
        // h2 100 - 8 - 5 - 8 - 3 + 30 + 12 - 7 = 111; h3 101 - 8 - 5 - 8 - 3 + 33 + 14 - 7 = 117.
        {"4k3/8/8/8/8/7P/7P/4K3 w - - 0 1", 228},
    };
    expect_scores(cases, eval_endgame);
}

TEST(EvalNormalEndgame, RookTerms) {
    prepare_eval();
    const Case cases[] = {
        // Ra1 500 + 5 + 3; Ra3 500 + 15 + 3. Two rooks against none is not drawn.
        {"4k3/8/8/8/8/R7/8/R3K3 w - - 0 1", 1026},
        // A third rook: plain 500 + 5 + 3.
        {"4k3/8/8/R7/8/R7/8/R3K3 w - - 0 1", 1534},
        // Ra7 500 + 12 + 5 + 3; Rb7 500 + 12 + 10 + 5 + 3.
        {"4k3/RR6/8/8/8/8/8/4K3 w - - 0 1", 1050},
    };
    expect_scores(cases, eval_endgame);
}

TEST(EvalNormalEndgame, PawnlessDrawsKeepTheKingTables) {
    prepare_eval();
    // Kd4 30 against kh8 -5: every case ends with +35.
    // Nb1 or Ng1 310 - 10, Na1 290, Bc1 or Bf1 325 - 2 + 2*7 - 15 = 322, Ra1 508.
    const Case cases[] = {
        {"7k/8/8/8/3K4/8/8/8 w - - 0 1", 35},         // bare kings
        {"7k/8/8/8/3K4/8/8/1N4N1 w - - 0 1", 35},     // two knights
        {"7k/8/8/8/3K4/8/8/NN4N1 w - - 0 1", 925},    // three knights: 290 + 300 + 300
        {"2b4k/8/8/8/3K4/8/8/2B5 w - - 0 1", 35},     // bishop each
        {"7k/8/8/8/3K4/8/8/2B2B2 w - - 0 1", 679},    // two bishops: 322 + 322
        {"7k/8/8/8/3K4/8/8/2B3n1 w - - 0 1", 35},     // bishop against knight
        {"7k/8/8/8/3K4/8/8/1NB5 w - - 0 1", 657},     // bishop and knight: 300 + 322
        {"2b4k/8/8/8/3K4/8/8/1N4N1 w - - 0 1", 35},   // two knights against a bishop
        {"r6k/8/8/8/3K4/8/8/R7 w - - 0 1", 35},       // rook each
        {"r6k/8/8/8/3K4/8/8/RN6 w - - 0 1", 35},      // rook and knight against rook
        {"n6k/8/8/8/3K4/8/8/R7 w - - 0 1", 35},       // rook against knight
        {"1bb4k/8/8/8/3K4/8/8/R7 w - - 0 1", 35},     // rook against two bishops
        {"r6k/8/8/8/3K4/8/8/1N6 w - - 0 1", 35},      // knight against rook
        {"n6k/8/8/8/3K4/8/8/RN6 w - - 0 1", 553},     // rook and knight against knight: 508 + 300 - 290
        {"7k/8/8/8/3K4/8/8/Q7 w - - 0 1", 935},       // queen: 900
        {"7k/8/8/8/3K4/8/8/2B3n1 b - - 0 1", -35},    // drawn, black to move
    };
    expect_scores(cases, eval_endgame);
}

// ---------------------------------------------------------------- symmetry and frame

int mirror_square(int sq) { return square_of(file_of[sq] - 1, 8 - rank_of[sq]); }

TEST(EvalNormalMirror, ColourMirroredTwinScoresAlike) {
    prepare_eval();
    const Case positions[] = {
        {"r1bqk2r/pp1n1ppp/2p1pn2/3p4/1bPP4/2N1PN2/PP3PPP/R1BQKB1R w KQkq - 0 1", 0, "d2"},
        {"k7/7p/8/1P4p1/8/8/8/7K w - - 0 1", 0},
        {"1k6/pp6/8/8/8/6P1/5P2/6K1 w - - 0 1", 0, "", CASTLE_WHITE_SHORT, CASTLE_BLACK_LONG},
        {"2r3k1/1q3ppp/2n5/3N4/8/1B5P/5PP1/3R2K1 w - - 0 1", 0, "", CASTLE_WHITE_SHORT},
        // Two rooks a side: with a third, piece-list order breaks the symmetry.
        {"4k3/RR6/8/8/8/8/1p5r/4K2r w - - 0 1", 0},
        {"4k3/1P6/2P5/8/p7/8/8/4K3 w - - 0 1", 0},
        {"8/8/3k4/P7/8/8/6p1/4K3 w - - 0 1", 0},
        {"7k/8/8/8/3K4/8/8/1NB5 w - - 0 1", 0},
        {"3qk3/8/3Q4/8/8/8/3p4/4K3 w - - 0 1", 0, "b1 f8"},
    };
    int (*const evaluators[])() = {eval_opening, eval_middlegame, eval_endgame};
    for (const Case& c : positions) {
        for (const char* side : {"w", "b"}) {
            std::string fen = c.fen;
            fen.replace(fen.find(" w "), 3, std::string(" ") + side + " ");
            const std::string twin = mirrored_fen(fen);
            for (auto evaluator : evaluators) {
                place({fen.c_str(), 0, c.moved, c.white_castle, c.black_castle});
                const int score = fresh_score(evaluator);
                int moved[BOARD_SIZE];
                std::memcpy(moved, moved_count, sizeof moved);
                setup(twin.c_str());
                for (int sq = 0; sq < BOARD_SIZE; ++sq)
                    if (rank_of[sq]) moved_count[mirror_square(sq)] = moved[sq];
                white_castled = c.black_castle ? c.black_castle - 2 : 0;
                black_castled = c.white_castle ? c.white_castle + 2 : 0;
                EXPECT_EQ(fresh_score(evaluator), score) << fen << " against " << twin;
            }
        }
    }
}

TEST(EvalNormalFrame, CacheHoldsTheWhiteViewForEveryPhase) {
    prepare_eval();
    // Qg6 against a bare king: opening 900 + 12 - 10, middlegame 900 + 12,
    // endgame 900; white's view whoever is to move.
    setup("4k3/8/6Q1/8/8/8/8/4K3 b KQkq - 0 1");
    ecache_clear();
    const uint32_t hits = ecache_hits;
    EXPECT_EQ(eval_middlegame(), -912);
    EXPECT_EQ(ecache_hits, hits);
    side_to_move = WHITE;
    EXPECT_EQ(eval_middlegame(), 912);
    // The other phases find the stored entry instead of computing their own.
    EXPECT_EQ(eval_opening(), 912);
    EXPECT_EQ(eval_endgame(), 912);
    EXPECT_EQ(ecache_hits, hits + 3);
    // What each of them computes is stored for the others.
    ecache_clear();
    EXPECT_EQ(eval_opening(), 902);
    EXPECT_EQ(eval_middlegame(), 902);
    ecache_clear();
    side_to_move = BLACK;
    EXPECT_EQ(eval_endgame(), -900);
    side_to_move = WHITE;
    EXPECT_EQ(eval_middlegame(), 900);
}

}  // namespace
}  // namespace tarvo::test

// The crazyhouse and bughouse evaluator on small hand-worked positions: the
// shifts from material in hand, board values, tables and king proximity,
// castling and the blocked centre, each shelter and pattern term, the king
// zone, the cache, and the colour symmetry of every term.
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/interface_state.h"
#include "core/settings.h"
#include "eval/eval_crazyhouse.h"
#include "support/eval_fixture.h"
#include "support/mirror.h"

namespace tarvo::test {
namespace {

// Saves and restores the switches and computer_side a test may change, and
// starts every test from the built-in settings with the engine playing black.
class EvalCrazyhouse : public ::testing::Test {
protected:
    void SetUp() override {
        saved_hand_scaling_ = zh_hand_scaling;
        saved_shelter_ = zh_shelter_terms;
        saved_king_zone_ = zh_king_zone_term;
        saved_computer_side_ = computer_side;
        prepare_eval();
        zh_hand_scaling = 1;
        zh_shelter_terms = 1;
        zh_king_zone_term = 0;
        computer_side = BLACK;
    }
    void TearDown() override {
        zh_hand_scaling = saved_hand_scaling_;
        zh_shelter_terms = saved_shelter_;
        zh_king_zone_term = saved_king_zone_;
        computer_side = saved_computer_side_;
    }

private:
    int saved_hand_scaling_ = 0, saved_shelter_ = 0, saved_king_zone_ = 0, saved_computer_side_ = 0;
};
using EvalCrazyhouseTerms = EvalCrazyhouse;
using EvalCrazyhouseShelter = EvalCrazyhouse;
using EvalCrazyhouseKingZone = EvalCrazyhouse;

// A position with nothing marked as moved except the listed squares, and the
// given hand values (white's positive, black's negative).
void place(const char* fen, std::initializer_list<const char*> moved = {}, int white_hand = 0,
           int black_hand = 0, Variant v = VARIANT_CRAZYHOUSE) {
    setup(fen, v);
    std::memset(moved_count, 0, sizeof moved_count);
    for (const char* name : moved) moved_count[square(name)] = 1;
    hand_value[0] = white_hand;
    hand_value[1] = black_hand;
}

int score() { return fresh_score(eval_crazyhouse); }

// What a switch adds to the white-view score of a white-to-move position.
int contribution(int& flag) {
    flag = 0;
    const int off = score();
    flag = 1;
    const int on = score();
    return on - off;
}

TEST_F(EvalCrazyhouse, StartPosition) {
    // Boards and proximity cancel by symmetry; what is left are the tables.
    // Full tables, each side: pawns 25+25+35+5+5+50+45+30 = 220, knights -70,
    // bishops -20, rooks 4, queen 5: 139; kings 10 each.
    // Quartered (>> 2): pawns 6+6+8+1+1+12+11+7 = 52, knights 2*(-9), bishops
    // 2*(-3), rooks 0, queen 1: 29; king 2.  Halved: 12+12+17+2+2+25+22+15 = 107,
    // knights 2*(-18), bishops 2*(-5), rooks 2, queen 2: 65; king 5.
    struct Case {
        Variant variant;
        int side, computer, scaling, expected;
    } const cases[] = {
        {VARIANT_CRAZYHOUSE, WHITE, BLACK, 1, -102},  // ws 2: 29 - 139 + (10 - 2)
        {VARIANT_CRAZYHOUSE, BLACK, BLACK, 1, -102},  // bs 2: 139 - 29 + (2 - 10) = 102, black to move
        {VARIANT_BUGHOUSE, WHITE, BLACK, 1, -69},     // ws 1: 65 - 139 + (10 - 5)
        {VARIANT_CRAZYHOUSE, WHITE, BLACK, 0, 0},     // no shifts: all cancels
    };
    for (const auto& c : cases) {
        setup_start(c.variant);
        side_to_move = c.side;
        computer_side = c.computer;
        zh_hand_scaling = c.scaling;
        EXPECT_EQ(score(), c.expected) << "variant " << c.variant << " side " << c.side << " scaling " << c.scaling;
    }
}

TEST_F(EvalCrazyhouse, ShiftsFromHandSideToMoveAndComputerSide) {
    // Knights b1/b8 (table -35 each) and kings g1/g8 (table 7 each), out of
    // each other's reach (distance 7: proximity 0).  White view:
    //   f(ws) - f(bs) + hands, with f(s) = (-35 >> s) - (7 >> s):
    //   f(0) = -42, f(1) = -18 - 3 = -21, f(2) = -9 - 1 = -10.
    zh_shelter_terms = 0;
    struct Case {
        Variant variant;
        int side, computer, white_hand, black_hand, scaling, expected;
    } const cases[] = {
        // Engine to move with white, black holds 150: ws 0, bs 2.
        {VARIANT_CRAZYHOUSE, WHITE, WHITE, 0, -150, 1, -182},  // -42 + 10 - 150
        {VARIANT_BUGHOUSE, WHITE, WHITE, 0, -150, 1, -171},    // bs 1: -42 + 21 - 150
        // Opponent to move: bs 0, ws from white's hand.
        {VARIANT_CRAZYHOUSE, WHITE, BLACK, 0, -150, 1, -118},  // ws 2: -10 + 42 - 150
        {VARIANT_BUGHOUSE, WHITE, BLACK, 0, -150, 1, -129},    // ws 1: -21 + 42 - 150
        {VARIANT_CRAZYHOUSE, WHITE, BLACK, 200, 0, 1, 232},    // 200 -> 2: -10 + 42 + 200
        {VARIANT_CRAZYHOUSE, WHITE, BLACK, 201, 0, 1, 222},    // 201 -> 1: -21 + 42 + 201
        {VARIANT_CRAZYHOUSE, WHITE, BLACK, 699, 0, 1, 720},    // 699 -> 1: -21 + 42 + 699
        {VARIANT_CRAZYHOUSE, WHITE, BLACK, 700, 0, 1, 700},    // 700 -> 0
        {VARIANT_BUGHOUSE, WHITE, BLACK, 200, 0, 1, 221},      // 200 -> 1: -21 + 42 + 200
        {VARIANT_BUGHOUSE, WHITE, BLACK, 700, 0, 1, 700},      // 700 -> 0
        // Black to move: the same rule, seen from black.
        {VARIANT_CRAZYHOUSE, BLACK, BLACK, 0, -300, 1, 321},  // bs 1: -42 + 21 - 300 = -321
        {VARIANT_CRAZYHOUSE, BLACK, WHITE, 0, -300, 1, 268},  // ws 2: -10 + 42 - 300 = -268
        // Scaling off: no shifts whatever the hands.
        {VARIANT_CRAZYHOUSE, WHITE, WHITE, 0, -150, 0, -150},
        {VARIANT_CRAZYHOUSE, WHITE, BLACK, 0, -150, 0, -150},
    };
    for (const auto& c : cases) {
        place("1n4k1/8/8/8/8/8/8/1N4K1 w - -", {}, c.white_hand, c.black_hand, c.variant);
        side_to_move = c.side;
        computer_side = c.computer;
        zh_hand_scaling = c.scaling;
        EXPECT_EQ(score(), c.expected) << "variant " << c.variant << " side " << c.side << " computer "
                                       << c.computer << " hands " << c.white_hand << "/" << c.black_hand;
    }
}

TEST_F(EvalCrazyhouse, CachedScoreKeepsTheShiftsOfItsFirstEvaluation) {
    zh_shelter_terms = 0;
    place("1n4k1/8/8/8/8/8/8/1N4K1 w - -", {}, 0, -150);
    computer_side = WHITE;
    EXPECT_EQ(score(), -182);  // as in the shift table: ws 0, bs 2
    // Same keys with black to move: the stored white view comes back negated,
    // although a fresh evaluation would now shift white's tables instead.
    side_to_move = BLACK;
    const uint32_t hits = ecache_hits;
    EXPECT_EQ(eval_crazyhouse(), 182);
    EXPECT_EQ(ecache_hits, hits + 1);
    EXPECT_EQ(score(), 118);  // ws 2, bs 0: -10 + 42 - 150 = -118 white view
}

TEST_F(EvalCrazyhouseTerms, BoardValuesTablesAndProximity) {
    // Kings e1/e8 score 10 - 10; no shifts; the shelter group off.
    zh_hand_scaling = 0;
    zh_shelter_terms = 0;
    struct Case {
        const char* fen;
        int expected;
    } const cases[] = {
        {"4k3/8/8/8/8/5N2/8/4K3 w - -", 227},   // 210 + 15 + knight at distance 5: 2
        {"4k3/3P4/8/8/8/8/8/4K3 w - -", 175},   // 100 + 35 + pawn next to the king: 40
        {"4k3/4Q3/8/8/8/8/8/4K3 w - -", 553},   // 450 + 3 + queen at distance 1: 100
        {"4k3/3R4/8/8/8/8/8/4K3 w - -", 320},   // 250 + 20 + rook at distance 1: 50
        {"4k3/8/8/8/2B5/8/8/4K3 w - -", 250},   // 230 + 15 + bishop at distance 4: 5
        {"4k3/8/8/8/8/5n2/8/4K3 w - -", -315},  // -(210 + 35 (mirror of f6) + knight at distance 2: 70)
        {"4k3/8/8/8/8/8/p7/4K3 w - -", -133},   // -(100 + 30 (a2, not the mirror's 25) + distance 4: 3)
        {"4k3/8/8/8/8/8/7p/4K3 w - -", -135},   // -(100 + 25 (mirror of h7) + distance 3: 10)
        {"3qk3/8/8/8/8/8/8/4K3 w - -", -455},   // -(450 + 5 (mirror of d1) + distance 7: 0)
        {"r3k3/8/8/8/8/8/8/4K3 w - -", -252},   // -(250 + 2 (mirror of a1) + 0)
        {"4k3/8/8/8/4K3/8/8/8 w - -", -360},    // white king e4: -350 - 10
        {"8/8/8/8/8/8/8/4K2k w - -", 510},      // black king h1 reads h8: 10 - (-500)
    };
    for (const auto& c : cases) {
        place(c.fen);
        EXPECT_EQ(score(), c.expected) << c.fen;
    }
}

TEST_F(EvalCrazyhouseTerms, ProximityIsTheGridByte) {
    // A configured value above 255 reaches the score as its low byte.
    zh_hand_scaling = 0;
    zh_shelter_terms = 0;
    const int saved = proximity_table[PROXIMITY_PAWN][1];
    proximity_table[PROXIMITY_PAWN][1] = 300;
    build_proximity_grid();
    place("4k3/3P4/8/8/8/8/8/4K3 w - -");
    const int scored = score();
    proximity_table[PROXIMITY_PAWN][1] = saved;
    build_proximity_grid();
    EXPECT_EQ(scored, 179);  // 100 + 35 + (300 - 256)
}

TEST_F(EvalCrazyhouseTerms, CastlingAndBlockedCentre) {
    zh_hand_scaling = 0;
    zh_shelter_terms = 0;
    struct Case {
        const char* fen;
        std::initializer_list<const char*> moved;
        int white_castled, black_castled, expected;
    } const cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", {"e1"}, 0, 0, -30},
        {"4k3/8/8/8/8/8/8/4K3 w - -", {"e1"}, 1, 0, 0},
        {"4k3/8/8/8/8/8/8/4K3 w - -", {"e8"}, 0, 0, 30},
        {"4k3/8/8/8/8/8/8/4K3 w - -", {"e8"}, 0, 1, 0},
        // Knight d3: 210 + 15 + 2 = 227, blocking the unmoved d-pawn square.
        {"4k3/8/8/8/8/3N4/8/4K3 w - -", {}, 0, 0, 212},
        {"4k3/8/8/8/8/3N4/8/4K3 w - -", {"d2"}, 0, 0, 227},
        // Black bishop e3: -(230 + 15 + distance 2: 25) = -270; any piece blocks.
        {"4k3/8/8/8/8/4b3/8/4K3 w - -", {}, 0, 0, -285},
        {"4k3/8/8/8/8/4b3/8/4K3 w - -", {"e2"}, 0, 0, -270},
        // White knight d6: 210 + 35 + 70 = 315, blocking black's d-pawn.
        {"4k3/8/3N4/8/8/8/8/4K3 w - -", {}, 0, 0, 330},
        {"4k3/8/3N4/8/8/8/8/4K3 w - -", {"d7"}, 0, 0, 315},
        // Black pawn e6: -(100 + 7 + distance 5: 1) = -108.
        {"4k3/8/4p3/8/8/8/8/4K3 w - -", {}, 0, 0, -93},
        {"4k3/8/4p3/8/8/8/8/4K3 w - -", {"e7"}, 0, 0, -108},
    };
    for (const auto& c : cases) {
        place(c.fen, c.moved);
        white_castled = c.white_castled;
        black_castled = c.black_castled;
        EXPECT_EQ(score(), c.expected) << c.fen << " castled " << c.white_castled << c.black_castled;
    }
}

// One row per term of the shelter group: the position, the castled flags, the
// moved squares and what the group adds (all other group terms silent).
struct ShelterCase {
    const char* fen;
    int white_castled, black_castled;
    std::initializer_list<const char*> moved;
    int expected;
};

void expect_shelter(std::initializer_list<ShelterCase> cases) {
    for (const auto& c : cases) {
        place(c.fen, c.moved);
        white_castled = c.white_castled;
        black_castled = c.black_castled;
        EXPECT_EQ(contribution(zh_shelter_terms), c.expected) << c.fen;
    }
}

TEST_F(EvalCrazyhouseShelter, KingCover) {
    zh_hand_scaling = 0;
    expect_shelter({
        // King g1: g2 -35, h2 -24 missing; castled, so g3 +35, h3 +31.
        {"4k3/8/8/8/8/6PP/5P2/6K1 w - -", 1, 0, {}, 7},
        {"4k3/8/8/8/8/6PP/5P2/6K1 w - -", 0, 0, {}, -59},
        {"4k3/8/8/8/8/8/8/2K5 w - -", 0, 0, {}, -83},        // b2, c2, d2: -24 - 35 - 24
        {"4k3/8/8/8/8/8/8/3K4 w - -", 0, 0, {}, 0},          // d1 counts as home
        {"4k3/8/8/8/8/3PPP2/8/4K3 w - -", 1, 0, {}, 0},      // on e1 no cover term at all
        // King g8: g7 +35, h7 +24 missing; castled, so g6 -35, h6 -31.
        {"6k1/5p2/6pp/8/8/8/8/4K3 w - -", 0, 1, {}, -7},
        {"2k5/8/8/8/8/8/8/4K3 w - -", 0, 0, {}, 83},
    });
}

TEST_F(EvalCrazyhouseShelter, Development) {
    zh_hand_scaling = 0;
    constexpr const char* KINGS = "4k3/8/8/8/8/8/8/4K3 w - -";
    expect_shelter({
        {KINGS, 0, 0, {"e2"}, 30},
        {KINGS, 0, 0, {"e2", "g1"}, 70},
        {KINGS, 0, 0, {"e2", "d2", "g1", "b1", "c1"}, 180},  // 30 + 45 + 40 + 35 + 30
        {KINGS, 0, 0, {"d2", "g1", "b1", "c1"}, 0},          // the e-pawn has not moved
        {KINGS, 0, 0, {"e7"}, -30},
        {KINGS, 0, 0, {"e7", "d7", "g8", "b8", "c8"}, -180},
        {KINGS, 0, 0, {"d7", "g8", "b8", "c8"}, 0},
    });
}

TEST_F(EvalCrazyhouseShelter, PawnWedgeAndIntruderBeforeTheKing) {
    zh_hand_scaling = 0;
    expect_shelter({
        {"4k3/8/8/8/8/5p2/8/4K3 w - -", 0, 0, {}, -30},  // black pawn f3, g2 empty
        {"4k3/8/8/8/4p3/8/8/4K3 w - -", 0, 0, {}, -30},  // black pawn e4
        {"4k3/8/8/8/8/5p2/6P1/4K3 w - -", 0, 0, {}, 0},  // g2 still there
        {"4k3/8/5P2/8/8/8/8/4K3 w - -", 0, 0, {}, 30},
        {"4k3/8/8/4P3/8/8/8/4K3 w - -", 0, 0, {}, 30},
        {"4k3/6p1/5P2/8/8/8/8/4K3 w - -", 0, 0, {}, 0},
        // In front of the king: -35, and -150 more when black defends it.
        {"4k3/8/8/8/8/8/4p3/4K3 w - -", 0, 0, {}, -35},
        {"4k3/8/8/8/8/8/4b3/4K3 w - -", 0, 0, {}, -35},
        {"4k3/4r3/8/8/8/8/4p3/4K3 w - -", 0, 0, {}, -185},
        {"4k3/4P3/8/8/8/8/8/4K3 w - -", 0, 0, {}, 35},
        {"4k3/4B3/8/8/8/8/4R3/4K3 w - -", 0, 0, {}, 185},
    });
}

TEST_F(EvalCrazyhouseShelter, PressureOnE3AndE6) {
    zh_hand_scaling = 0;
    // The black knight d5 (white knight d4) hits e3 (e6).
    expect_shelter({
        {"4k3/8/8/3n4/8/8/5P2/4K3 w - -", 0, 0, {}, 10},
        {"4k3/8/8/3n4/8/4P3/8/4K3 w - -", 0, 0, {}, 20},
        {"4k3/8/8/3n4/8/4P3/5P2/4K3 w - -", 0, 0, {}, 30},
        {"4k3/8/8/3n4/8/4p3/8/4K3 w - -", 0, 0, {}, -15},
        {"4k3/8/8/8/8/4P3/5P2/4K3 w - -", 0, 0, {}, 0},  // e3 not attacked
        {"4k3/5p2/8/8/3N4/8/8/4K3 w - -", 0, 0, {}, -10},
        {"4k3/8/4p3/8/3N4/8/8/4K3 w - -", 0, 0, {}, -20},
        {"4k3/8/4P3/8/3N4/8/8/4K3 w - -", 0, 0, {}, 15},
    });
}

TEST_F(EvalCrazyhouseShelter, Check) {
    zh_hand_scaling = 0;
    expect_shelter({
        {"4k3/8/5N2/8/8/8/8/4K3 w - -", 0, 0, {}, 50},
        {"4k3/8/8/8/8/5n2/8/4K3 w - -", 0, 0, {}, -50},
        {"4k3/8/5N2/8/8/5n2/8/4K3 w - -", 0, 0, {}, 50},  // black's check is the one counted
    });
}

TEST_F(EvalCrazyhouseShelter, KnightOnG2AndG7) {
    zh_hand_scaling = 0;
    // Kings on d1/d8 keep the knights from giving check.
    expect_shelter({
        {"3k4/8/8/8/8/8/6n1/3K4 w - -", 0, 0, {}, -20},
        {"3k2r1/8/8/8/8/8/6n1/3K4 w - -", 0, 0, {}, -60},   // the rook g8 defends it: -20 - 40
        {"3k4/8/8/8/8/8/6n1/3K2R1 w - -", 0, 0, {}, -10},   // rook g1: -20 + 10
        {"3k4/8/8/8/8/8/6n1/3K1BR1 w - -", 0, 0, {}, 0},    // rook g1 and bishop f1: -20 + 10 + 10
        {"3k4/6N1/8/8/8/8/8/3K4 w - -", 0, 0, {}, 20},
        {"3k4/6N1/8/8/8/8/8/3K2R1 w - -", 0, 0, {}, 60},
        {"3k2r1/6N1/8/8/8/8/8/3K4 w - -", 0, 0, {}, 10},
    });
}

TEST_F(EvalCrazyhouseShelter, BishopOnH3AndH6) {
    zh_hand_scaling = 0;
    expect_shelter({
        {"4k3/8/8/8/8/7b/8/4K3 w - -", 0, 0, {}, -20},
        {"4k3/8/8/8/8/7b/6P1/4K3 w - -", 0, 0, {}, 0},
        // With the knight g2: bishop -20 - 40; knight -20, defended by the bishop -40.
        {"3k4/8/8/8/8/7b/6n1/3K4 w - -", 0, 0, {}, -120},
        // King g1: bishop -20 - 40 - 80, knight -60, no cover on f2 g2 h2: -83.
        {"4k3/8/8/8/8/7b/6n1/6K1 w - -", 0, 0, {}, -283},
        // King h1: the same, its cover g2, h2 and the frame beside h2 all missing.
        {"4k3/8/8/8/8/7b/6n1/7K w - -", 0, 0, {}, -283},
        {"6k1/6N1/7B/8/8/8/8/4K3 w - -", 0, 0, {}, 283},
    });
}

TEST_F(EvalCrazyhouseShelter, ShiftsScaleTheDefendedIntruderAndTheCheck) {
    // Engine to move with white and black holding nothing: bs 2.
    computer_side = WHITE;
    expect_shelter({
        {"4k3/4r3/8/8/8/8/4p3/4K3 w - -", 0, 0, {}, -72},  // -35 - (150 >> 2)
        {"4k3/8/8/8/8/5n2/8/4K3 w - -", 0, 0, {}, -12},    // -(50 >> 2)
    });
    // The opponent to move and white holding nothing: ws 2.
    computer_side = BLACK;
    expect_shelter({
        {"4k3/4B3/8/8/8/8/4R3/4K3 w - -", 0, 0, {}, 72},  // 35 + (150 >> 2)
        {"4k3/8/5N2/8/8/8/8/4K3 w - -", 0, 0, {}, 12},     // 50 >> 2
    });
}

TEST_F(EvalCrazyhouseKingZone, RowsFromHandAndAttackedSquares) {
    // The rook a2 hits d2, e2, f2 next to the white king; nothing hits the
    // black king's squares.  Adds -table[row_w][3] + table[row_b][0].
    struct Case {
        int white_hand, black_hand, expected;
    } const cases[] = {
        {0, 0, -20},        // -15 - 5
        {0, -50, -20},      // 50 in hand: row 0
        {0, 50, -20},       // -50: row 0
        {0, 250, -20},      // -250 clamps to row 0
        {0, -150, -30},     // row 1: -25 - 5
        {0, -1399, -175},   // row 13: -170 - 5
        {0, -1450, -180},   // row 14: -175 - 5
        {0, -2000, -180},   // clamps to row 14
        {1450, 0, -35},     // -15 + row 14 column 0: -20
        {950, -450, -95},   // -(row 4: 80) + (row 9: -15)
    };
    for (const auto& c : cases) {
        place("4k3/8/8/8/8/8/r7/4K3 w - -", {}, c.white_hand, c.black_hand);
        EXPECT_EQ(contribution(zh_king_zone_term), c.expected) << c.white_hand << "/" << c.black_hand;
    }
}

TEST_F(EvalCrazyhouseKingZone, CountsOnlyPlayingSquaresAndNoKings) {
    // King a1: of its neighbours only a2, b1, b2 are squares; the rook b5 hits
    // b1 and b2 (and the frame below b1): -table[0][2] + table[0][0] = -10 - 5.
    place("4k3/8/8/1r6/8/8/8/K7 w - -");
    EXPECT_EQ(contribution(zh_king_zone_term), -15);
    // The kings on e1 and e3 share d2, e2, f2, but kings do not count:
    // -table[4][0] + table[0][0] = 10 - 5.
    place("8/8/8/8/8/4k3/8/4K3 w - -", {}, 0, -450);
    EXPECT_EQ(contribution(zh_king_zone_term), 5);
}

TEST_F(EvalCrazyhouseKingZone, DefaultSettingsLeaveItOut) {
    // Defaults, opponent to move: ws 2, bs 0.  Rook a2: -(250 + 0 + distance
    // 4: 5); kings 10 - (10 >> 2) = 8; no shelter term fires; hands -1450.
    place("4k3/8/8/8/8/8/r7/4K3 w - -", {}, 0, -1450);
    EXPECT_EQ(score(), -255 + 8 - 1450);
    zh_king_zone_term = 1;
    EXPECT_EQ(score(), -255 + 8 - 1450 - 180);  // row 14, three squares; black's zone row 0, none
}

TEST_F(EvalCrazyhouse, BlackTermsMirrorWhiteOnes) {
    // With every switch on, the colour-swapped position (hands, moved squares
    // and castled flags swapped too, the other side to move) scores the same
    // for the side to move.  computer_side stays white, so the engine-side rule
    // shifts the mirrored side's tables by the mirrored hand.
    zh_king_zone_term = 1;
    computer_side = WHITE;
    struct Case {
        const char* placement;
        std::initializer_list<const char*> moved;
        int white_castled, black_castled, white_hand, black_hand;
    } const cases[] = {
        {"r1b1k2r/pp1n1ppp/2p1p3/q7/1bBPn3/2N1PN2/PP3PPP/R1BQK2R", {"e2", "g1", "b1", "e7", "d7"}, 0, 0, 600, -1100},
        {"r4rk1/5pNp/6pB/3P4/4p3/5pb1/PP3n1P/R4RK1", {"e1", "e8", "e2", "d2", "c1"}, 1, 1, 150, -300},
        {"8/2k5/1pp5/3N4/4Q3/2n5/5K2/8", {"e1", "e8", "e7", "g8"}, 0, 0, 900, -50},
        {"4k3/4r3/8/3n4/8/4pp2/4b3/4K3", {}, 0, 0, 250, -750},
    };
    for (const auto& c : cases) {
        place((std::string(c.placement) + " w - -").c_str(), c.moved, c.white_hand, c.black_hand);
        white_castled = c.white_castled;
        black_castled = c.black_castled;
        const int original = score();

        place((mirrored_placement(c.placement) + " b - -").c_str(), {}, -c.black_hand, -c.white_hand);
        for (const char* name : c.moved) moved_count[square(name) + 12 * (9 - 2 * (name[1] - '0'))] = 1;
        white_castled = c.black_castled;
        black_castled = c.white_castled;
        EXPECT_EQ(score(), original) << c.placement;
    }
}

}  // namespace
}  // namespace tarvo::test

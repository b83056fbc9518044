// Static exchange values, the scores of order_moves in both modes, move
// selection and the killer update.
#include <cstring>
#include <string>

#include "core/decision_state.h"
#include "search/ordering.h"
#include "search/search.h"
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

TEST(StaticExchange, Table) {
    struct Case {
        const char* fen;
        Variant variant;
        const char* move;
        int value;
    } const cases[] = {
        // Pawn takes a knight defended by a pawn: 310 - 100.
        {"4k3/8/3p4/4n3/3P4/8/8/4K3 w - -", VARIANT_NORMAL, "d4e5", 210},
        // Queen takes a pawn defended by a pawn: 100 - 900.
        {"4k3/6p1/7p/8/8/8/8/4K2Q w - -", VARIANT_NORMAL, "h1h6", -800},
        // Undefended: the pawn's 100, whatever the queen is worth.
        {"4k3/8/8/8/8/8/p7/Q3K3 w - -", VARIANT_NORMAL, "a1a2", 100},
        // A knight defends: 100 - 500.
        {"7k/5n2/8/4p3/8/8/4R3/K7 w - -", VARIANT_NORMAL, "e2e5", -400},
        // The rook on e1 stands behind the capturing rook and counts:
        // Rxn, rxR: D = 310 - 500 = -190, W = -190; Rxr: D = -190 + 500 = 310,
        // black is out, W = R = 310. Without e1 it would be -190.
        {"4r2k/8/8/4n3/8/8/4R3/4R2K w - -", VARIANT_NORMAL, "e2e5", 310},
        // Cheapest defender first. Rxn, pxR: D = 310 - 500 = -190, W = -190;
        // RxP: D = -90, R = -90; qxR: D = -590, white is out, R = -590.
        // min(R, W) = -590 (queen first would give 210).
        {"3q3k/8/4p3/3n4/8/K7/3R4/3R4 w - -", VARIANT_NORMAL, "d2d5", -590},
        // The white king on e5 (rook line +12, looked at first) ends the rook
        // lines, so the rook on a4 is not seen: black has no defender, 100.
        {"7k/8/8/4K3/r3p3/8/8/7Q w - -", VARIANT_NORMAL, "h1e4", 100},
        // The same without the king: the rook recaptures, 100 - 900.
        {"7k/8/8/8/r3p3/8/7K/7Q w - -", VARIANT_NORMAL, "h1e4", -800},
        // The pawn on d5 (diagonal +11, first) ends the diagonals, hiding the
        // bishop on h1: Nxr, pxN: 500 - 310 = 190 (290 with the bishop).
        {"7k/8/8/3p4/4r3/8/5N2/K6B w - -", VARIANT_NORMAL, "f2e4", 190},
        // The white king on d5 (diagonal +11, first) ends the diagonals, so the
        // bishop on h1 is not seen: 100. With it: QxP, bxQ: D = -800; KxB:
        // D = -800 + 325 = -475.
        {"7k/8/8/3K4/Q3p3/8/8/7b w - -", VARIANT_NORMAL, "a4e4", 100},
        // En passant lands on an empty square: gain 0, then cxd6: 0 - 100.
        {"4k3/2p5/8/3pP3/8/8/8/4K3 w - d6", VARIANT_NORMAL, "e5d6", -100},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", VARIANT_NORMAL, "e5d6", 0},
        // Black to move, crazyhouse values: 210 - 100.
        {"k7/8/8/4p3/3N4/2P5/8/7K b - -", VARIANT_CRAZYHOUSE, "e5d4", 110},
        // Suicide values: the king is worth 500, so 150 - 500; a bishop 0.
        {"8/8/8/8/8/2p5/3n4/4K3 w - -", VARIANT_SUICIDE, "e1d2", -350},
        {"8/8/8/8/8/3b4/4P3/4K3 w - -", VARIANT_SUICIDE, "e2d3", 0},
    };
    for (const auto& c : cases) {
        setup(c.fen, c.variant);
        const Move m = find_move(c.move);
        const Snapshot before = Snapshot::take();
        EXPECT_EQ(static_exchange(side_to_move, m.target, m.from), c.value) << c.fen << " " << c.move;
        EXPECT_TRUE(Snapshot::take() == before) << c.fen << ": " << before.differences(Snapshot::take());
    }
}

// White: king e1, queen h1, pawns a7 and d4; black: king e8, knight e5, pawns
// d6, g7, h6. Captures: d4xe5 (exchange 310 - 100 = 210), Qxh6 (100 - 900 = -800).
constexpr const char* ORDER_FEN = "4k3/P5p1/3p3p/4n3/3P4/8/8/4K2Q w - -";
constexpr int EXCHANGE_UNSET = 123456;

class Ordering : public ::testing::Test {
protected:
    Move list[MAX_MOVES];
    int scores[MAX_MOVES];
    int exchange[MAX_MOVES];
    int count = 0;

    void SetUp() override {
        load(ORDER_FEN, VARIANT_NORMAL);
        clear_ordering_tables();
    }
    void load(const char* fen, Variant v) {
        setup(fen, v);
        generate_moves(list);
        count = move_count;
    }
    void TearDown() override {
        clear_ordering_tables();
        std::memset(root_move_nodes, 0, sizeof root_move_nodes);
        pv_table[1][1] = pv_table[1][5] = NO_MOVE;
        follow_pv = 0;
        iteration_depth = 0;
        nodes = 0;
        ply = 0;
    }

    int index(const char* text) {
        for (int i = 0; i < count; ++i) {
            char t[MOVE_TEXT_SIZE];
            format_move_coord(list[i], t);
            if (std::strcmp(t, text) == 0) return i;
        }
        ADD_FAILURE() << "no move " << text;
        return 0;
    }
    Move move(const char* text) { return list[index(text)]; }

    void order(int hash_index) {
        for (int& x : exchange) x = EXCHANGE_UNSET;
        order_moves(list, scores, exchange, count, hash_index);
    }

    struct Expected {
        const char* move;
        int score;
    };
    template <size_t N>
    void expect_scores(const Expected (&expected)[N], const char* label) {
        for (const auto& e : expected) EXPECT_EQ(scores[index(e.move)], e.score) << label << " " << e.move;
    }
};

TEST_F(Ordering, ScoresOutsideThePrincipalVariation) {
    ply = 4;
    history[square("d4")][square("e5")] = 80;
    history[square("h1")][square("h6")] = 16;
    history[square("e1")][square("f2")] = 7;
    history[square("e1")][square("d1")] = 8;
    // Killers are matched on squares and promotion piece only: the slot-1
    // killer carries a bogus captured piece.
    killer_move[1][4] = move("e1f2");
    killer_move[1][4].captured = BLACK_ROOK;
    killer_move[2][4] = move("d4d5");
    killer_move[3][4] = move("a7a8n");
    killer_move[1][3] = move("e1d1");  // another ply's killer gives nothing here

    // The shift is iteration_depth mod 32, so 35 weighs history like 3.
    for (int depth : {3, 35}) {
        iteration_depth = depth;
        order(-1);
        const Expected expected[] = {
            {"d4e5", 50000 + 210 + 80 / 8},  // capture base, history >> 3
            {"h1h6", -800 + 16 / 8},         // below -50: the bare exchange value
            {"e1f2", 10000},                 // slot 1; 7 >> 3 = 0
            {"d4d5", 5000},                  // slot 2
            {"a7a8n", 2500},                 // slot 3
            {"a7a8q", 0},                    // same squares as slot 3, other piece
            {"e1d1", 8 / 8},
            {"e1e2", 0},
        };
        expect_scores(expected, depth == 3 ? "depth 3" : "depth 35");
        EXPECT_EQ(exchange[index("d4e5")], 210);
        EXPECT_EQ(exchange[index("h1h6")], -800);
        EXPECT_EQ(follow_pv, 0);
    }

    // A capture as the hash move: base 1000000 plus its history term, and its
    // exchange value is still stored.
    iteration_depth = 3;
    order(index("h1h6"));
    EXPECT_EQ(scores[index("h1h6")], 1000000 + 16 / 8);
    EXPECT_EQ(exchange[index("h1h6")], -800);
    EXPECT_EQ(scores[index("d4e5")], 50220);
}

TEST_F(Ordering, CaptureBaseFromMinusFifty) {
    // Losers values: Nxb defended by a pawn 270 - 320 = -50, still a good
    // capture; Rxb defended by a pawn 270 - 350 = -80, the bare value.
    load("7k/8/4p1p1/3b3b/8/2N5/8/K6R w - -", VARIANT_LOSERS);
    order(-1);
    const Expected expected[] = {{"c3d5", 50000 - 50}, {"h1h5", -80}};
    expect_scores(expected, "losers");
}

TEST_F(Ordering, FollowingThePrincipalVariation) {
    ply = 5;
    iteration_depth = 3;
    history[square("d4")][square("d5")] = 800;
    history[square("e1")][square("d1")] = 8;
    history[square("d4")][square("e5")] = 80;
    killer_move[1][5] = move("d4d5");
    killer_move[2][5] = move("e1f2");

    pv_table[1][5] = move("d4d5");
    follow_pv = 1;
    order(index("e1d1"));
    const Expected on_line[] = {
        {"d4d5", 1000000},  // the expected move: no history, no killer bonus
        {"e1d1", 1000000},  // the hash move likewise
        {"d4e5", 50220},    // 50000 + 210 + 80 >> 3
        {"h1h6", -800},
        {"e1f2", 5000},
    };
    expect_scores(on_line, "on the line");
    EXPECT_EQ(exchange[index("d4e5")], 210);
    EXPECT_EQ(follow_pv, 1);

    // Same squares as a7a8q but another promotion piece: not in the list, so
    // the line is left.
    pv_table[1][5] = Move{square("a7"), square("a8"), EMPTY, WHITE_KING, 0, 0};
    follow_pv = 1;
    order(index("e1d1"));
    const Expected off_line[] = {
        {"a7a8q", 0},
        {"e1d1", 1000000},
        {"d4d5", 800 / 8 + 10000},
    };
    expect_scores(off_line, "off the line");
    EXPECT_EQ(follow_pv, 0);
}

TEST_F(Ordering, RootOrderByNodeCounts) {
    ply = 1;
    history[square("h1")][square("h6")] = 16;
    for (int i = 0; i < count; ++i) root_move_nodes[i] = 123456;
    pv_table[1][1] = move("d4e5");

    // From the second iteration on, node counts in hundreds; beyond
    // 100 million nodes (nodes / 100 > 1000000) in thousands.
    struct Case {
        uint32_t nodes;
        int per_move;
    } const cases[] = {{100000099, 123456 / 100}, {100000100, 123456 / 1000}};
    for (const auto& c : cases) {
        iteration_depth = 2;
        nodes = c.nodes;
        follow_pv = 1;
        order(index("e1d1"));
        const Expected expected[] = {
            {"d4e5", 1000000}, {"e1d1", 1000000}, {"h1h6", c.per_move}, {"a7a8q", c.per_move}};
        expect_scores(expected, "second iteration");
        EXPECT_EQ(exchange[index("h1h6")], -800);
        EXPECT_EQ(follow_pv, 1);
    }

    // The first iteration orders by exchange and history (shift 1).
    iteration_depth = 1;
    follow_pv = 1;
    order(-1);
    const Expected first[] = {{"d4e5", 1000000}, {"h1h6", -800 + 16 / 2}, {"a7a8q", 0}};
    expect_scores(first, "first iteration");
}

TEST(OrderingSelection, HighestFirstLowerIndexOnTies) {
    // Highest first, ties to the lower index; -MATE counts as taken.
    int scores[] = {5, 9, 9, -MATE, -MATE + 1};
    for (int expected : {1, 2, 0, 4, -1}) EXPECT_EQ(select_next_move(scores, 5), expected);
    for (int s : scores) EXPECT_EQ(s, -MATE);
    EXPECT_EQ(select_next_move(scores, 0), -1);
}

class Killer : public Ordering {};

TEST_F(Killer, UpdateClimbsAndReplaces) {
    auto slot_text = [](int k, int p) {
        const Move& m = killer_move[k][p];
        if (m.from == 0 && m.target == 0) return std::string("-");
        char t[MOVE_TEXT_SIZE];
        format_move_coord(m, t);
        return std::string(t);
    };
    Move bogus_f2 = move("e1f2");
    bogus_f2.captured = BLACK_ROOK;  // matched on squares and promotion only

    struct Step {
        Move m;
        const char* slots[3];
        int hits[3];
    } const steps[] = {
        {move("e1f2"), {"-", "-", "e1f2"}, {0, 0, 1}},  // new: slot 3
        {move("e1f2"), {"-", "e1f2", "-"}, {0, 2, 0}},  // 2 > 0: up to slot 2
        {move("e1f2"), {"e1f2", "-", "-"}, {3, 0, 0}},  // 3 > 0: up to slot 1
        {move("e1e2"), {"e1f2", "-", "e1e2"}, {3, 0, 1}},
        {move("d4d5"), {"e1f2", "-", "d4d5"}, {3, 0, 1}},  // replaces slot 3
        {move("d4d5"), {"e1f2", "d4d5", "-"}, {3, 2, 0}},
        {move("d4d5"), {"e1f2", "d4d5", "-"}, {3, 3, 0}},  // 3 does not exceed 3
        {move("d4d5"), {"d4d5", "e1f2", "-"}, {4, 3, 0}},  // 4 > 3: swapped with hits
        {move("d4d5"), {"d4d5", "e1f2", "-"}, {5, 3, 0}},
        {move("a7a8q"), {"d4d5", "e1f2", "a7a8q"}, {5, 3, 1}},
        {move("a7a8n"), {"d4d5", "e1f2", "a7a8n"}, {5, 3, 1}},  // other promotion: new
        {bogus_f2, {"d4d5", "e1f2", "a7a8n"}, {5, 4, 1}},
    };
    int n = 0;
    for (const auto& s : steps) {
        update_killers(s.m, 7);
        ++n;
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(slot_text(k, 7), s.slots[k - 1]) << "step " << n << " slot " << k;
            EXPECT_EQ(killer_hits[k][7], s.hits[k - 1]) << "step " << n << " slot " << k;
        }
    }
    EXPECT_EQ(killer_move[2][7].captured, EMPTY);  // the slot kept its own move
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(slot_text(k, 6), "-");
        EXPECT_EQ(killer_hits[k][6], 0);
    }

    history[square("e1")][square("f2")] = 9;
    clear_ordering_tables();
    EXPECT_EQ(history[square("e1")][square("f2")], 0u);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(same_move(killer_move[k][7], NO_MOVE));
        EXPECT_EQ(killer_hits[k][7], 0);
    }
}

}  // namespace
}  // namespace tarvo::test

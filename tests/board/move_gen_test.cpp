// The generator's order and its variant rules: promotions, captures-only mode,
// the suicide forced capture, castling, drops and the king-capture signal.
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

using Texts = std::vector<std::string>;

TEST(MoveGen, StartPositionInPieceListOrder) {
    setup_start();
    // Slots follow square order: the b1 knight, the g1 knight, then the pawns.
    const Texts expected = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4",
                            "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
    EXPECT_EQ(generated_texts(), expected);
    EXPECT_EQ(generated_texts(), expected);  // the same list every time
}

TEST(MoveGen, PromotionsInCapturesOnlyMode) {
    struct Case {
        Variant v;
        Texts expected;
    } const cases[] = {
        {VARIANT_NORMAL, {"e7e8q", "e7e8r", "e7e8b", "e7e8n"}},
        {VARIANT_CRAZYHOUSE, {"e7e8q", "e7e8r", "e7e8b", "e7e8n"}},
        {VARIANT_LOSERS, {}},
    };
    for (const auto& c : cases) {
        setup("k7/4P3/8/8/8/8/8/K7 w - -", c.v);
        captures_only = 1;
        EXPECT_EQ(generated_texts(), c.expected) << c.v;
        captures_only = 0;
    }
}

TEST(MoveGen, SuicideListsOnlyCapturesWhenOneExists) {
    setup("rnbqkbnr/p1pppppp/8/1p6/8/4P3/PPPP1PPP/RNBQKBNR w - -", VARIANT_SUICIDE);
    EXPECT_EQ(generated_texts(), Texts{"f1b5"});
    EXPECT_EQ(captures_only, 1);  // left set after a position with a capture
    setup_start(VARIANT_SUICIDE);
    EXPECT_EQ(generated_texts().size(), 20u);
    EXPECT_EQ(captures_only, 0);
    // En passant alone forces.
    setup("1nb1k3/8/8/8/3pP3/8/8/RN2K3 b - e3", VARIANT_SUICIDE);
    EXPECT_EQ(generated_texts(), Texts{"d4e3"});
}

TEST(MoveGen, SuicidePromotesToKingToo) {
    setup("8/1P6/8/8/4k3/8/8/8 w - -", VARIANT_SUICIDE);
    EXPECT_EQ(generated_texts(), (Texts{"b7b8q", "b7b8r", "b7b8b", "b7b8n", "b7b8k"}));
    setup("n1r5/1P6/8/8/4k3/8/8/7K w - -", VARIANT_SUICIDE);
    EXPECT_EQ(generated_texts(), (Texts{"b7c8q", "b7c8r", "b7c8b", "b7c8n", "b7c8k", "b7a8q", "b7a8r",
                                        "b7a8b", "b7a8n", "b7a8k"}));
}

TEST(MoveGen, CastlingByVariant) {
    const char* fen = "r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq -";
    auto castles = [] {
        Texts found;
        for (const auto& t : generated_texts())
            if (t == "e1g1" || t == "e1c1") found.push_back(t);
        return found;
    };
    setup(fen, VARIANT_SUICIDE);
    EXPECT_EQ(castles(), Texts{});
    setup(fen, VARIANT_SUICIDE, nullptr, true);
    EXPECT_EQ(castles(), (Texts{"e1g1", "e1c1"}));
    // Generated even in check and through attacked squares; legality comes later.
    setup("r3k2r/p4q1p/8/8/1b6/8/P6P/R3K2R w KQkq -", VARIANT_NORMAL);
    EXPECT_EQ(castles(), (Texts{"e1g1", "e1c1"}));
    Texts legal = legal_texts();
    EXPECT_EQ(std::count(legal.begin(), legal.end(), "e1g1"), 0);
    // A rook that has left its square takes the right with it.
    setup("r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq -");
    PlayedMove rook_out("h1g1");
    PlayedMove reply("a7a6");
    PlayedMove rook_back("g1h1");
    PlayedMove reply2("a6a5");
    EXPECT_EQ(castles(), Texts{"e1c1"});
}

TEST(MoveGen, KingCaptureStopsTheGeneration) {
    setup("4k3/8/8/8/8/8/4R3/4K3 w - -");
    Move list[MAX_MOVES];
    generate_moves(list);
    EXPECT_EQ(king_capture_found, 1);
    setup("4k3/8/8/8/8/8/4R3/4K3 w - -", VARIANT_SUICIDE);
    generate_moves(list);
    EXPECT_EQ(king_capture_found, 0);
    EXPECT_EQ(generated_texts(), Texts{"e2e8"});
}

TEST(MoveGen, Drops) {
    setup("4k3/8/8/8/8/8/8/4K3 w - -", VARIANT_CRAZYHOUSE, "[P] [q]");
    Texts texts = generated_texts();
    int pawn_drops = 0;
    for (const auto& t : texts) {
        if (t[0] != 'P') continue;
        ++pawn_drops;
        EXPECT_NE(t[3], '1');
        EXPECT_NE(t[3], '8');
    }
    EXPECT_EQ(pawn_drops, 48);
    EXPECT_EQ(texts.front(), "e1d1");
    EXPECT_EQ(texts[5], "P@a2");  // drops come after the board moves, square by square
    setup("4k3/8/8/8/8/8/8/4K3 w - -", VARIANT_CRAZYHOUSE, "[] [q]");
    EXPECT_EQ(generated_texts().size(), 5u);
    setup("4k3/8/8/8/8/8/8/4K3 w - -", VARIANT_NORMAL, "[Q] []");
    EXPECT_EQ(generated_texts().size(), 5u);  // no drops outside crazyhouse and bughouse
}

TEST(MoveGen, HugeListsFitTheirCapacity) {
    // Bare kings with five kinds in hand: more than 300 moves.
    setup("4k3/8/8/8/8/8/8/4K3 w - -", VARIANT_CRAZYHOUSE, "[QRBNP] []");
    EXPECT_EQ(legal_texts().size(), 301u);
    // Many open queens besides the five kinds in hand, the largest list found.
    setup("6pk/6pp/Q1Q1Q1Q1/8/1Q1Q1Q1Q/8/Q1Q1Q1Q1/K7 w - -", VARIANT_CRAZYHOUSE, "[QRBNP] []");
    Move list[MAX_MOVES + 1];
    list[MAX_MOVES].from = 12345;
    generate_moves(list);
    EXPECT_EQ(move_count, 400);
    EXPECT_EQ(list[MAX_MOVES].from, 12345);
}

}  // namespace
}  // namespace tarvo::test

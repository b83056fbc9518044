// Attack detection and the legality of moves: pins, en passant, castling
// through attacked squares, and suicide where nothing is ever illegal.
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

bool legal(const char* fen, const char* move, Variant v = VARIANT_NORMAL) {
    setup(fen, v);
    for (const auto& text : legal_texts())
        if (text == move) return true;
    return false;
}

TEST(Attacks, StartPosition) {
    setup_start();
    EXPECT_EQ(in_check(), 0);
    EXPECT_EQ(is_attacked(E1, BLACK), 0);
    EXPECT_EQ(is_attacked(square("f3"), WHITE), 1);
    EXPECT_EQ(is_attacked(square("e4"), WHITE), 0);
}

TEST(Attacks, KingsSideBySide) {
    setup("8/8/8/3kK3/8/8/8/8 w - -");
    for (int d : {-13, -12, -11, -1, 1, 11, 12, 13}) EXPECT_EQ(is_attacked(E1 + 12 * 4 + d, WHITE), 1) << d;
    EXPECT_EQ(is_attacked(square("c5"), WHITE), 0);
}

TEST(Legality, Table) {
    struct Case {
        const char* fen;
        const char* move;
        bool legal;
    } const cases[] = {
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - -", "e2c3", false},   // pinned knight leaves the file
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - -", "e2e5", true},    // pinned rook moves along the pin
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - -", "e2d2", false},
        {"4k3/8/8/8/1b6/8/3P4/4K3 w - -", "d2d3", false},   // diagonal pin on a pawn
        {"4k3/8/8/8/1b6/8/3Q4/4K3 w - -", "d2c3", true},    // the queen stays on the diagonal
        {"4k3/8/8/8/1b6/8/3Q4/4K3 w - -", "d2d3", false},
        // En passant that removes both pawns from the king's rank.
        {"8/8/8/K2pP2r/8/8/8/7k w - d6", "e5d6", false},
        // En passant that opens a diagonal through the captured pawn's square.
        {"7k/5b2/8/3pP3/8/1K6/8/8 w - d6", "e5d6", false},
        {"7k/8/8/3pP3/8/1K6/8/8 w - d6", "e5d6", true},
        // Castling through and into attacked squares; b1 may be attacked.
        {"4k3/8/8/8/8/8/5r2/R3K2R w KQ -", "e1g1", false},
        {"4k3/8/8/8/8/8/5r2/R3K2R w KQ -", "e1c1", true},
        {"4k3/8/8/8/8/8/3r4/R3K2R w KQ -", "e1c1", false},
        {"4k3/8/8/8/8/8/2r5/R3K2R w KQ -", "e1c1", false},
        {"4k3/8/8/8/8/8/1r6/R3K2R w KQ -", "e1c1", true},
        {"4k3/8/8/8/8/8/4r3/R3K2R w KQ -", "e1g1", false},  // in check
        {"4k3/8/8/8/8/8/8/R3K1r1 w Q -", "e1c1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(legal(c.fen, c.move), c.legal) << c.fen << " " << c.move;
        // The test before the move, where it applies, agrees.
        setup(c.fen);
        const Move m = find_move(c.move);
        if (!in_check() && !m.ep && piece_kind(board[m.from]) != piece_kind(WHITE_KING)) {
            EXPECT_EQ(move_is_legal_unmade(m), c.legal ? 1 : 0) << c.fen << " " << c.move << " before the move";
        }
    }
}

TEST(Legality, SuicideHasNoCheck) {
    setup("4k3/4r3/8/8/8/8/4N3/4K3 w - -", VARIANT_SUICIDE);
    EXPECT_EQ(in_check(), 0);
    EXPECT_TRUE(legal("4k3/4r3/8/8/8/8/4N3/4K3 w - -", "e2c3", VARIANT_SUICIDE));
    EXPECT_TRUE(legal("4k3/8/8/8/8/8/8/r3K3 w - -", "e1d1", VARIANT_SUICIDE));
    EXPECT_FALSE(legal("4k3/8/8/8/8/8/8/r3K3 w - -", "e1d1", VARIANT_NORMAL));
}

}  // namespace
}  // namespace tarvo::test

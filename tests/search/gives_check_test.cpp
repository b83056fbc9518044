// The incremental check test after a move (random walks compare it with the
// full test in the make/unmake tests; these are the named cases).
#include "search/gives_check.h"
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

// The answer after the move; the answer before it must agree where it applies.
int check_after(const char* fen, const char* move, Variant v = VARIANT_NORMAL, const char* hands = nullptr) {
    setup(fen, v, hands);
    const Move m = find_move(move);
    const int before = m.castled || m.ep ? -1 : gives_check_unmade(m);
    PlayedMove played(move);
    const int result = gives_check(played.list, 0);
    played.undo();
    if (before >= 0) {
        EXPECT_EQ(before, result) << fen << " " << move << " judged before the move";
    }
    return result;
}

TEST(GivesCheck, Table) {
    struct Case {
        const char* fen;
        const char* move;
        Variant variant;
        const char* hands;
        int check;
    } const cases[] = {
        {"4k3/8/8/8/8/8/8/4K1N1 w - -", "g1f3", VARIANT_NORMAL, nullptr, 0},
        {"4k3/8/8/8/4N3/8/8/4K3 w - -", "e4d6", VARIANT_NORMAL, nullptr, 1},     // knight
        {"4k3/8/5P2/8/8/8/8/4K3 w - -", "f6f7", VARIANT_NORMAL, nullptr, 1},     // pawn
        {"8/P7/8/8/8/8/8/k3K3 w - -", "a7a8q", VARIANT_NORMAL, nullptr, 1},      // promotion on the file
        {"8/P7/8/8/8/8/8/k3K3 w - -", "a7a8n", VARIANT_NORMAL, nullptr, 0},
        {"4k3/8/8/8/8/8/3R4/3BK3 w - -", "d2h2", VARIANT_NORMAL, nullptr, 0},
        {"7k/8/8/8/8/8/1R6/B3K3 w - -", "b2b5", VARIANT_NORMAL, nullptr, 1},     // uncovers the bishop
        {"4k3/8/8/4R3/8/8/8/4K3 w - -", "e5e2", VARIANT_NORMAL, nullptr, 1},     // leaves the square between
        {"4k3/4p3/8/8/8/8/4R3/4K3 w - -", "e2e6", VARIANT_NORMAL, nullptr, 0},   // a pawn still blocks
        {"4k3/8/8/8/4N3/8/4R3/4K3 w - -", "e4f6", VARIANT_NORMAL, nullptr, 1},   // a double check
        {"4k3/8/8/8/8/4N3/4Q3/4K3 w - -", "e3d5", VARIANT_NORMAL, nullptr, 1},   // the queen uncovered
        {"4k3/8/8/8/8/4P3/4R3/4K3 w - -", "e3e4", VARIANT_NORMAL, nullptr, 0},   // a push stays on the file
        {"3qk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8q", VARIANT_NORMAL, nullptr, 1},   // a capturing promotion
        {"8/8/8/8/8/7k/8/R3K3 w Q -", "e1c1", VARIANT_NORMAL, nullptr, 0},
        {"3k4/8/8/8/8/8/8/R3K3 w Q -", "e1c1", VARIANT_NORMAL, nullptr, 1},       // the rook lands on d1
        {"4k3/8/8/8/8/8/8/4K3 w - -", "Q@e4", VARIANT_CRAZYHOUSE, "[Q] []", 1},  // a dropped piece checks
        {"4k3/8/8/8/8/8/8/4K3 w - -", "N@a4", VARIANT_CRAZYHOUSE, "[N] []", 0},
        {"4k3/8/8/8/4N3/8/8/4K3 w - -", "e4d6", VARIANT_SUICIDE, nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check_after(c.fen, c.move, c.variant, c.hands), c.check) << c.fen << " " << c.move;
}

TEST(GivesCheck, EnPassantBlockerIsNotSeen) {
    // White takes en passant; the black pawn on d5 was the only piece between
    // the bishop on a2 and the king on g8, and only the line through e5 is looked at.
    setup("6k1/8/8/3pP3/8/8/B7/4K3 w - d6");
    PlayedMove ep("e5d6");
    EXPECT_EQ(in_check(), 1);
    EXPECT_EQ(gives_check(ep.list, 0), 0);
}

}  // namespace
}  // namespace tarvo::test

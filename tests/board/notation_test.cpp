// Coordinate and algebraic move text.
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

// find_move needs the position in place, so setup comes first. The snapshot is compared after
// formatting because the check signs and the legality of rival moves depend on more than the move
// itself, and working them out must leave the board as it was.
std::string san(const char* fen, const char* move, Variant v = VARIANT_NORMAL, const char* hands = nullptr) {
    setup(fen, v, hands);
    const Snapshot before = Snapshot::take();
    char text[MOVE_TEXT_SIZE];
    format_move_san(find_move(move), text);
    EXPECT_TRUE(Snapshot::take() == before) << "position changed by " << move;
    return text;
}

// No position is set up, so the text has to come from the Move alone. The fourth field holds the
// promotion piece or, when from is 0, the piece dropped. Promotion letters are lower case for both
// colors, whereas a drop keeps the color in its case: N@f3 for White, n@f3 for Black.
TEST(Notation, Coordinate) {
    struct Case {
        Move move;
        const char* text;
    } const cases[] = {
        {{square("e2"), square("e4"), EMPTY, 0, 0, 0}, "e2e4"},
        {{square("e7"), square("e8"), EMPTY, WHITE_ROOK, 0, 0}, "e7e8r"},
        {{square("e7"), square("d8"), BLACK_ROOK, WHITE_QUEEN, 0, 0}, "e7d8q"},
        {{square("e2"), square("e1"), EMPTY, BLACK_KNIGHT, 0, 0}, "e2e1n"},
        {{square("b2"), square("b1"), EMPTY, BLACK_BISHOP, 0, 0}, "b2b1b"},
        {{square("e7"), square("e8"), EMPTY, WHITE_KING, 0, 0}, "e7e8k"},
        {{0, square("f3"), EMPTY, WHITE_KNIGHT, 0, 0}, "N@f3"},
        {{0, square("f3"), EMPTY, BLACK_KNIGHT, 0, 0}, "n@f3"},
        {{0, square("e5"), EMPTY, BLACK_PAWN, 0, 0}, "p@e5"},
        {{E8, C8, EMPTY, 0, CASTLE_BLACK_LONG, 0}, "e8c8"},
    };
    for (const auto& c : cases) {
        char text[MOVE_TEXT_SIZE];
        format_move_coord(c.move, text);
        EXPECT_STREQ(text, c.text);
    }
}

// Unlike coordinate text, a drop is written with a capital for either color. A file letter settles
// ambiguity first, as in Nbd2; rooks on a1 and a5 share a file, so the rank is used and a1a3
// becomes R1a3. Only legal rivals count, and an illegal move itself gives "illg".
TEST(Notation, Algebraic) {
    struct Case {
        const char* fen;
        const char* move;
        const char* san;
        // These defaults let the ordinary chess rows stop after three fields; a row that names
        // hands must name its variant too.
        Variant variant = VARIANT_NORMAL;
        const char* hands = nullptr;
    } const cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", "e4"},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", "e4d5", "exd5"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "exd6"},              // en passant, d6 was empty
        {"8/4P3/8/8/8/8/8/k3K3 w - -", "e7e8q", "e8=Q"},
        {"3r4/4P3/8/8/8/8/8/k3K3 w - -", "e7d8n", "exd8=N"},
        {"3rk3/4P3/8/8/8/8/8/K7 w - -", "e7d8q", "exd8=Q+"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "g1f3", "Nf3"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", "Nbd2"},               // two knights reach d2
        {"4k3/8/8/R7/8/8/8/R3K3 w - -", "a1a3", "R1a3"},                 // two rooks on one file
        {"4k3/8/8/8/8/8/8/R3K2R w KQ -", "e1g1", "O-O"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ -", "e1c1", "O-O-O"},
        {"4k3/4r3/8/8/8/8/8/4QK2 w - -", "e1e7", "Qxe7+"},
        {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq -", "d8h4", "Qh4#"},
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - -", "e2c3", "illg"},               // leaves the king in check
        {"4k3/8/8/8/8/8/8/4K3 w - -", "N@f3", "N@f3", VARIANT_CRAZYHOUSE, "[N] []"},
        {"4k3/8/8/8/8/8/8/4K3 b - -", "p@e5", "P@e5", VARIANT_CRAZYHOUSE, "[] [p]"},
        // A knight pinned to its king does not make the other one ambiguous.
        {"4k3/8/8/b7/8/8/3N4/4K1N1 w - -", "g1f3", "Nf3"},
        {"4k3/4r3/8/8/8/8/8/4QK2 w - -", "e1e7", "Qxe7", VARIANT_SUICIDE},  // no check signs in suicide
        {"4k3/8/8/8/8/8/8/1Q2K3 w - -", "b1e4", "Qe4+"},
        {"6k1/5ppp/8/8/8/8/8/R3K3 w Q -", "a1a8", "Ra8#"},
    };
    for (const auto& c : cases) EXPECT_EQ(san(c.fen, c.move, c.variant, c.hands), c.san) << c.fen;
}

}  // namespace
}  // namespace tarvo::test

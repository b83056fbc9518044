// The strong crazyhouse evaluation: colour symmetry with hands, the weight of
// pieces in hand, and king danger from drops.
#include <string>

#include "core/settings.h"
#include "eval/strong_eval_crazyhouse.h"
#include "support/eval_fixture.h"
#include "support/mirror.h"

namespace tarvo::test {
namespace {

class StrongEvalCrazyhouse : public ::testing::Test {
protected:
    void SetUp() override { prepare_eval(); }
};

// Sets up the position with the hand values that the captures of a game
// would have left (a holdings text alone leaves them at 0).
void place(const char* fen, const char* hands) {
    setup(fen, VARIANT_CRAZYHOUSE, hands);
    for (int s = 0; s < 2; ++s)
        for (int code = WHITE_PAWN; code <= BLACK_BISHOP; ++code) hand_value[s] += holdings[s][code] * hand_piece_value[code];
}

int score(const char* fen, const char* hands = "[] []") {
    place(fen, hands);
    return fresh_score(strong_eval_crazyhouse);
}

TEST_F(StrongEvalCrazyhouse, ColourSwappedPositionScoresTheSameForTheSideToMove) {
    struct Case {
        const char* fen;
        const char* white_hand;  // "[...]" texts
        const char* black_hand;
    } const cases[] = {
        {"r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w - -", "[]", "[]"},
        {"r1b1k2r/pp1n1ppp/2p1p3/q7/1bBPn3/2N1PN2/PP3PPP/R1BQK2R w - -", "[PN]", "[bq]"},
        {"r4rk1/5pNp/6pB/3P4/4p3/5pb1/PP3n1P/R4RK1 b - -", "[RP]", "[nnp]"},
        {"6k1/5p1p/6p1/8/8/8/5PPP/6K1 w - -", "[Q]", "[nn]"},
        {"4k3/8/8/3n4/8/4pp2/4b3/4K3 b - -", "[]", "[rq]"},
    };
    for (const auto& c : cases) {
        const int original = score(c.fen, (std::string(c.white_hand) + " " + c.black_hand).c_str());
        const std::string hands = swapped_case(c.black_hand) + " " + swapped_case(c.white_hand);
        EXPECT_EQ(score(mirrored_fen(c.fen).c_str(), hands.c_str()), original) << c.fen;
    }
}

TEST_F(StrongEvalCrazyhouse, PiecesInHandCountAtLeastAsMuchAsOnTheBoard) {
    // The same knight on a quiet square of white's camp or in white's hand.
    const int on_board = score("4k3/pppppppp/8/8/8/8/PPPPPPPP/N3K3 w - -");
    const int in_hand = score("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - -", "[N] []");
    EXPECT_GE(in_hand, on_board);
    // And a knight more is worth most of a knight whichever way it is held.
    const int none = score("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - -");
    EXPECT_GT(in_hand - none, 180);
}

TEST_F(StrongEvalCrazyhouse, DropThreatsAgainstAnOpenKingWeighMoreThanTheirMaterial) {
    struct Case {
        const char* fen;
        const char* hands;
        int hand_material;  // what the hand is worth as material alone
        int min_extra;      // what the threats must add to that
    } const cases[] = {
        // Knight drops with check on e2, f3 and h3 around a bare king.
        {"6k1/5ppp/8/8/8/8/8/6K1 w - -", "[] [nn]", 2 * 210, 150},
        // A queen drop on g2, backed by the bishop on b7, is mate.
        {"6k1/1b3ppp/8/8/8/8/5P1P/6K1 w - -", "[] [q]", 450, 300},
    };
    for (const auto& c : cases)
        EXPECT_GT(score(c.fen) - score(c.fen, c.hands), c.hand_material + c.min_extra) << c.fen;
    // An enemy pawn wedged into the cover costs more than the same pawn far off.
    EXPECT_LT(score("6k1/5ppp/8/8/8/6p1/5P1P/6K1 w - -", "[] [n]"), score("6k1/5ppp/8/8/8/p7/5P1P/6K1 w - -", "[] [n]") - 50);
    // The same knights in hand hurt less when the king keeps its pawns and a guard.
    const int bare = score("6k1/5ppp/8/8/8/8/8/6K1 w - -", "[] [nn]") - score("6k1/5ppp/8/8/8/8/8/6K1 w - -");
    const int sheltered = score("6k1/5ppp/8/8/8/8/5PPP/5NK1 w - -", "[] [nn]") -
                          score("6k1/5ppp/8/8/8/8/5PPP/5NK1 w - -");
    EXPECT_GT(sheltered, bare);
}

}  // namespace
}  // namespace tarvo::test

// The strong style's losers evaluation: a side left with its king alone has
// won, the score the strong search turns into a win in plies; and the score
// does not depend on which colour holds a position.
#include "eval/strong_eval_losers.h"

#include <gtest/gtest.h>

#include "core/interface_state.h"
#include "support/eval_fixture.h"
#include "support/mirror.h"

namespace tarvo::test {
namespace {

int strong(const std::string& fen) {
    setup(fen.c_str(), VARIANT_LOSERS);
    return fresh_score(strong_eval_losers);
}

TEST(StrongEvalLosers, BareKingHasWon) {
    prepare_eval();
    struct Case {
        const char* fen;
        int expected;  // side-to-move view
    } const cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", MATE},  // both bare: white is tested first
        {"4k3/8/8/8/8/8/8/4K3 b - -", -MATE},
        {"4k3/pppppppp/8/8/8/8/8/4K3 w - -", MATE},  // white's king alone, white to move
        {"4k3/pppppppp/8/8/8/8/8/4K3 b - -", -MATE},
        {"4k3/8/8/8/8/8/PPPPPPPP/4K3 w - -", -MATE},  // black's king alone
        {"4k3/8/8/8/8/8/PPPPPPPP/4K3 b - -", MATE},
    };
    for (const auto& c : cases) EXPECT_EQ(strong(c.fen), c.expected) << c.fen;
}

// The board turned over with the colours exchanged, and the engine on the
// other side (the engine's own large leads are capped), scores the same for
// the side to move. Each side keeps a pawn: with none on the board the
// bonus for having no pawn goes to white.
TEST(StrongEvalLosers, SymmetricBetweenColours) {
    prepare_eval();
    const char* fens[] = {
        "4k2r/8/p2p4/3P4/8/2N5/8/6K1 w - -",
        "4k2r/8/p2p4/3P4/8/2N5/8/6K1 b - -",
        "b5k1/p7/8/R7/3K3Q/8/P7/1N5B w - -",  // a lead beyond the cap
        "r3k3/1pp5/8/4P3/3B4/8/PP6/4K2R w - -",
    };
    for (const char* fen : fens) {
        for (int engine : {WHITE, BLACK}) {
            const int saved = computer_side;
            computer_side = engine;
            const int score = strong(fen);
            computer_side = engine == WHITE ? BLACK : WHITE;
            EXPECT_EQ(strong(mirrored_fen(fen)), score) << fen << " engine " << engine;
            computer_side = saved;
        }
    }
}

}  // namespace
}  // namespace tarvo::test

// The strong style's losers evaluation: a side left with its king alone has
// won, the score the strong search turns into a win in plies.
#include "eval/strong_eval_losers.h"

#include <gtest/gtest.h>

#include "support/eval_fixture.h"

namespace tarvo::test {
namespace {

int strong(const char* fen) {
    setup(fen, VARIANT_LOSERS);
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

}  // namespace
}  // namespace tarvo::test

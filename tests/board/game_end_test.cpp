// The result the board gives when the side to move has no legal move in
// suicide and giveaway: the piece count decides suicide, the side without a
// move wins giveaway.
#include "board/game_end.h"

#include "core/decision_state.h"
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

TEST(GameEnd, SideWithoutAMoveInSuicideAndGiveaway) {
    struct Case {
        const char* fen;
        bool giveaway;
        int result;
    } const cases[] = {
        // Black is blocked with two pieces against one: it has lost suicide
        // and won giveaway.
        {"b7/1p6/1P6/8/8/8/8/8 b - -", false, RESULT_WHITE_MATES},
        {"b7/1p6/1P6/8/8/8/8/8 b - -", true, RESULT_BLACK_MATES},
        // White is blocked with one piece against two: it has won.
        {"8/7p/8/8/8/p7/P7/8 w - -", false, RESULT_WHITE_MATES},
        // As many pieces on each side: a draw.
        {"8/8/8/8/8/p7/P7/8 w - -", false, RESULT_DRAW},
        // No piece left: won, whatever the other side has.
        {"8/8/8/8/8/8/8/K7 b - -", false, RESULT_BLACK_MATES},
    };
    for (const auto& c : cases) {
        setup(c.fen, VARIANT_SUICIDE, nullptr, c.giveaway);
        EXPECT_EQ(board_game_result(), c.result) << c.fen << (c.giveaway ? " giveaway" : " suicide");
    }
    giveaway_rules = 0;
}

}  // namespace
}  // namespace tarvo::test

// The result the board gives when the side to move has no legal move in
// suicide, giveaway and antichess: the piece count decides suicide, the
// side without a move wins giveaway and antichess.
#include "board/game_end.h"

#include <algorithm>

#include "core/decision_state.h"
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

TEST(GameEnd, SideWithoutAMoveInSuicideGiveawayAndAntichess) {
    struct Case {
        const char* fen;
        int rules;
        int result;
    } const cases[] = {
        // Black is blocked with two pieces against one: it has lost suicide
        // and won giveaway and antichess.
        {"b7/1p6/1P6/8/8/8/8/8 b - -", 0, RESULT_WHITE_MATES},
        {"b7/1p6/1P6/8/8/8/8/8 b - -", GIVEAWAY_RULES, RESULT_BLACK_MATES},
        {"b7/1p6/1P6/8/8/8/8/8 b - -", ANTICHESS_RULES, RESULT_BLACK_MATES},
        // White is blocked with one piece against two: it has won.
        {"8/7p/8/8/8/p7/P7/8 w - -", 0, RESULT_WHITE_MATES},
        // As many pieces on each side: a draw in suicide, a win for the side
        // without a move in antichess.
        {"8/8/8/8/8/p7/P7/8 w - -", 0, RESULT_DRAW},
        {"8/8/8/8/8/p7/P7/8 w - -", ANTICHESS_RULES, RESULT_WHITE_MATES},
        // No piece left: won, whatever the other side has.
        {"8/8/8/8/8/8/8/K7 b - -", 0, RESULT_BLACK_MATES},
    };
    for (const auto& c : cases) {
        setup(c.fen, VARIANT_SUICIDE);
        giveaway_rules = c.rules;
        EXPECT_EQ(board_game_result(), c.result) << c.fen << " rules " << c.rules;
    }
    giveaway_rules = 0;
}

// Castling is a move of giveaway alone among the suicide rules.
TEST(GameEnd, CastlingOnlyUnderGiveawayRules) {
    for (int rules : {0, GIVEAWAY_RULES, ANTICHESS_RULES}) {
        setup("r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq -", VARIANT_SUICIDE);
        giveaway_rules = rules;
        const std::vector<std::string> moves = legal_texts();
        const bool castles = std::find(moves.begin(), moves.end(), "e1g1") != moves.end();
        EXPECT_EQ(castles, rules == GIVEAWAY_RULES) << "rules " << rules;
    }
    giveaway_rules = 0;
}

}  // namespace
}  // namespace tarvo::test

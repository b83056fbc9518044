// The EPD solution test: moves compared as whole words of "bm" (before "am"),
// check marks and castling spellings ignored, quoted operands skipped, the
// FEN move counters passed over.
#include "tools/epd_test.h"

#include <gtest/gtest.h>

#include <string>

#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

struct Case {
    const char* line;
    const char* move;  // coordinate text, played in the line's position
    int solved;
};

TEST(EpdMoveOk, WholeMoveWordsOfTheRightOperation) {
    const Case cases[] = {
        // Several best moves, the played one second, with a check mark in the line only.
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - - bm Ra7 Ra8+; id \"x\";", "a1a8", 1},
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - - bm Ra8#;", "a1a8", 1},
        // The move's text inside another move word, inside the position or
        // inside an avoided move is no match.
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - - am Ra8; bm Ra7;", "a1a8", 0},
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - - bm Rxa8 Kd2;", "a1a8", 0},
        {"1b3k2/8/8/8/8/8/1P6/4K3 w - - bm Kf2;", "b2b3", 0},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - bm Qxe3;", "e2e3", 0},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - bm e3;", "e2e3", 1},
        // Only "am": any other move solves it.
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - - am Ra8#;", "a1a8", 0},
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - - am Ra8#;", "a1a7", 1},
        // A quoted operand may hold an opcode and semicolons.
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - - id \"bm Ra8; am\"; bm Ra7;", "a1a8", 0},
        // Castling written with zeros; a promotion without '='.
        {"4k3/8/8/8/8/8/8/4K2R w K - bm 0-0;", "e1g1", 1},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - bm b8Q+;", "b7b8q", 1},
    };
    for (const Case& c : cases) {
        setup(c.line);
        const Move move = find_move(c.move);
        EXPECT_EQ(epd_move_ok(c.line, move), c.solved) << c.line << " with " << c.move;
    }
}

TEST(EpdMoveOk, OperationsAfterTheMoveCounters) {
    // The two FEN counters may stand between the position and the operations.
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 bm Ra8#;", "a1a8", 1},
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 12 40 bm Ra8#; id \"counters\";", "a1a7", 0},
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 am Ra8#;", "a1a7", 1},
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 am Ra8#;", "a1a8", 0},
    };
    for (const Case& c : cases) {
        setup(c.line);
        testing::internal::CaptureStdout();
        EXPECT_EQ(epd_move_ok(c.line, find_move(c.move)), c.solved) << c.line << " with " << c.move;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.line;
    }
}

TEST(EpdMoveOk, LineWithoutEitherOperationIsNotSolved) {
    const char* line = "6k1/5ppp/8/8/8/8/8/R3K3 w - - id \"bm\"; c0 \"am\";";
    setup(line);
    testing::internal::CaptureStdout();
    EXPECT_EQ(epd_move_ok(line, find_move("a1a8")), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No best-move or avoid-move found!");
}

}  // namespace
}  // namespace tarvo::test

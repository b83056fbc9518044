// The decision's time: restarts after refuted moves and the proof checks all
// come out of the one allotment, and "Used time" reports the whole decision.
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "control/clock.h"
#include "control/driver.h"
#include "control/game_record.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "search/thinking.h"
#include "search/tt.h"
#include "support/eval_fixture.h"

namespace tarvo::test {
namespace {

TEST(Driver, RestartsAndChecksStayInsideTheAllotment) {
    // A giveaway game in which the proof check refutes one chosen move after
    // another (ten restarts in a real game, which took 2.2 s of a 6 cs
    // allotment). The whole decision takes no more than its allotment, give
    // or take the moments between two looks at the clock.
    prepare_eval();
    ensure_search_tables();
    tt_clear();
    setup_start(VARIANT_SUICIDE);
    giveaway_rules = 1;
    clear_game_record();
    const char* moves = "e2e3 c7c5 f1a6 b8a6 c2c3 a6c7 g1e2 b7b6 b2b4 c5b4 c3b4 a7a5 b4a5 b6a5 d1c2 h7h6 "
                        "c2c7 d8c7 g2g3 c7c1 e2c1 a8b8 b1a3 b8a8 c1d3 f7f6 a1d1 a5a4 d3c5";
    std::istringstream in(moves);
    for (std::string text; in >> text;) {
        const Move m[1] = {find_move(text.c_str())};
        record_game_move(m, 0);
    }
    xboard_mode = 0;
    post_thinking = pondering = analyzing = 0;
    game_result = RESULT_NONE;
    computer_side = BLACK;
    max_depth = 40;
    fixed_move_time = 6;

    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    const Move move = decide_move();
    const auto wall = std::chrono::steady_clock::now() - start;
    const std::string out = testing::internal::GetCapturedStdout();
    ply = 0;
    fixed_move_time = 0;
    giveaway_rules = 0;

    const long cs = std::chrono::duration_cast<std::chrono::milliseconds>(wall).count() / 10;
    EXPECT_NE(move.target, 0) << out;
    EXPECT_LE(cs, 6 + 15) << out;
    int used = -1;
    const size_t at = out.find("Used time : ");
    ASSERT_NE(at, std::string::npos) << out;
    std::sscanf(out.c_str() + at, "Used time : %d", &used);
    EXPECT_GE(used, cs - 2) << out;
}

// The thinking line of iteration 2 makes 80 % of the decision's time seem
// gone: the classic driver starts no further iteration then, unless the time
// is to be used whole (UCI's movetime), when it goes on to its depth limit.
void age_the_decision(int) {
    if (iteration_depth != 2) return;
    search_start = read_clock();
    search_start.seconds -= fixed_move_time * 8 / 1000;  // 80 % of it, in seconds
}

TEST(Driver, AnExactMoveTimeIsUsedWhole) {
    prepare_eval();
    ensure_search_tables();
    for (int exact : {0, 1}) {
        tt_clear();
        setup("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
        clear_game_record();
        xboard_mode = 0;
        pondering = analyzing = 0;
        post_thinking = 1;
        game_result = RESULT_NONE;
        computer_side = WHITE;
        max_depth = 5;
        fixed_move_time = 100000;  // 1000 s: the clock itself never stops the search here
        exact_move_time = exact;
        thinking_hook = age_the_decision;
        testing::internal::CaptureStdout();
        decide_move();
        testing::internal::GetCapturedStdout();
        ply = 0;
        thinking_hook = nullptr;
        EXPECT_EQ(completed_depth, exact ? 5 : 2) << "exact " << exact;
    }
    exact_move_time = 0;
    fixed_move_time = 0;
    post_thinking = 0;
    max_depth = 40;
}

}  // namespace
}  // namespace tarvo::test

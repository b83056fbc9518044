// The strong style's clock: the target and hard limit under every control,
// whole games played against a simulated interface clock, the gain per move
// learnt from the clock readings, and the decision's own limits.
#include "control/strong_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "board/position.h"
#include "control/clock.h"
#include "control/driver.h"
#include "control/game_record.h"
#include "control/strong_driver.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "core/settings.h"
#include "search/tt.h"
#include "support/eval_fixture.h"

namespace tarvo::test {
namespace {

// Saves what strong_allot_time reads and sets, and gives it back after each
// test; every test starts a new game, so no clock reading of an earlier one
// is compared.
class StrongClock : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < VARIABLES; ++i) saved_[i] = *variables_[i];
        saved_variant_ = variant;
        xboard_mode = 0;
        game_ply = 0;
        strong_allot_time();
    }
    void TearDown() override {
        for (int i = 0; i < VARIABLES; ++i) *variables_[i] = saved_[i];
        variant = saved_variant_;
    }
    // Sets the level command's state.
    static void level(int moves, int minutes, int seconds, int increment) {
        tc_moves = moves;
        tc_minutes = minutes;
        tc_seconds = seconds;
        tc_increment = increment;
    }

  private:
    static constexpr int VARIABLES = 18;
    int* const variables_[VARIABLES] = {&tc_moves,      &tc_minutes,       &tc_seconds,       &tc_increment,
                                        &time_left,     &opp_time_left,    &fixed_move_time,  &time_bank,
                                        &move_time,     &time_extended,    &xboard_mode,      &game_ply,
                                        &go_fast,       &strong_target_cs, &strong_gain_cs,   &uci_mode,
                                        &moves_to_go,   &increment_cs};
    int saved_[VARIABLES]{};
    Variant saved_variant_{};
};

TEST_F(StrongClock, AllotmentUnderEveryControl) {
    struct Case {
        const char* what;
        int moves, minutes, increment;  // the level command
        int clock, opp, ply;
        Variant v;
        int target_min, target_max, hard_min, hard_max;
    } const cases[] = {
        // 40 moves in a minute: an even share of the clock less its reserve,
        // up to five shares when the search needs them.
        {"40/1 first move", 40, 1, 0, 6000, 6000, 0, VARIANT_NORMAL, 130, 150, 600, 750},
        {"40/1 as black", 40, 1, 0, 6000, 6000, 1, VARIANT_NORMAL, 130, 150, 600, 750},
        // Five moves due: one move leaves half a share to each of the others.
        {"40/1 five due", 40, 1, 0, 1000, 1000, 70, VARIANT_NORMAL, 150, 180, 450, 520},
        // The last move of the period may spend all but the reserve: the
        // period's time comes back after it.
        {"40/1 last of period", 40, 1, 0, 500, 500, 78, VARIANT_NORMAL, 330, 400, 330, 400},
        {"40/1 second period", 40, 1, 0, 6000, 6000, 80, VARIANT_NORMAL, 130, 150, 600, 750},
        // Sudden death: about a thirtieth; never more than half the clock.
        {"1 min", 0, 1, 0, 6000, 6000, 0, VARIANT_NORMAL, 170, 200, 850, 1000},
        {"5 min", 0, 5, 0, 30000, 30000, 40, VARIANT_NORMAL, 900, 1000, 4500, 5000},
        // Two seconds left: the reserve and the lag of the moves to come
        // leave almost nothing to think.
        {"1 min, 2 s left", 0, 1, 0, 200, 200, 120, VARIANT_NORMAL, 1, 5, 1, 25},
        // Increment: the share of the clock plus about the increment.
        {"1 min + 1 s", 0, 1, 1, 6000, 6000, 0, VARIANT_NORMAL, 300, 340, 1500, 1700},
        // Low on the clock with an increment: half of what the reserve
        // leaves, below the increment, so the clock grows again.
        {"1 min + 1 s, 1.5 s left", 0, 1, 1, 150, 150, 60, VARIANT_NORMAL, 15, 35, 15, 35},
        {"1 min + 1 s, clock 0", 0, 1, 1, 0, 150, 60, VARIANT_NORMAL, 1, 1, 1, 1},
        {"clock 0", 0, 1, 0, 0, 6000, 60, VARIANT_NORMAL, 1, 1, 1, 1},
        {"clock below 0", 40, 1, 0, -50, 6000, 60, VARIANT_NORMAL, 1, 1, 1, 1},
        // Absurd settings stay inside the int range and the clock.
        {"huge increment", 0, 1000000, 1000000, INT_MAX, INT_MAX, 0, VARIANT_NORMAL, 1, INT_MAX, 1, INT_MAX / 2},
        {"huge period", 1000000, 1000000, 0, INT_MAX, INT_MAX, 0, VARIANT_NORMAL, 1, INT_MAX, 1, INT_MAX},
        // Crazyhouse plans like chess; bughouse takes a quarter, an eighth
        // when behind, and at most two targets.
        {"crazyhouse 1 min", 0, 1, 0, 6000, 6000, 0, VARIANT_CRAZYHOUSE, 170, 200, 850, 1000},
        {"bughouse even", 0, 1, 0, 6000, 6000, 0, VARIANT_BUGHOUSE, 40, 50, 80, 100},
        {"bughouse behind", 0, 1, 0, 6000, 7000, 0, VARIANT_BUGHOUSE, 20, 25, 40, 50},
        // Suicide and losers: the proof search before the iterations takes a
        // third of the hard limit, which stays at three targets.
        {"suicide 1 min", 0, 1, 0, 6000, 6000, 0, VARIANT_SUICIDE, 170, 200, 510, 600},
        {"losers 1 min", 0, 1, 0, 6000, 6000, 0, VARIANT_LOSERS, 170, 200, 510, 600},
    };
    for (const auto& c : cases) {
        level(c.moves, c.minutes, 0, c.increment);
        time_left = c.clock;
        opp_time_left = c.opp;
        game_ply = c.ply;
        variant = c.v;
        const int hard = strong_allot_time();
        EXPECT_GE(strong_target_cs, c.target_min) << c.what;
        EXPECT_LE(strong_target_cs, c.target_max) << c.what;
        EXPECT_GE(hard, c.hard_min) << c.what;
        EXPECT_LE(hard, c.hard_max) << c.what;
        EXPECT_LE(strong_target_cs, hard) << c.what;
        // Whatever happens, the hard limit leaves the interface's lag.
        if (c.clock > 100) {
            EXPECT_LE(hard, c.clock - 8) << c.what;
        }
    }
}

// In suicide and losers the proof search runs before the iterations and
// checks their move after them: together they plan about one target (a
// fixed time is spent whole), the iterations keep a good share under every
// control, and an overrunning proof search still leaves them theirs.
// UCI's movestogo says how many moves the period has left: with 2 of them
// a move may take far more than with the 40 counted from the game's start.
TEST_F(StrongClock, MovesToGoCountsInsteadOfTheGamesMoves) {
    variant = VARIANT_NORMAL;
    level(40, 5, 0, 0);
    time_left = opp_time_left = 3000;
    const int counted = strong_allot_time();
    const int counted_target = strong_target_cs;
    moves_to_go = 2;
    const int told = strong_allot_time();
    EXPECT_GT(told, 5 * counted);
    EXPECT_GT(strong_target_cs, 5 * counted_target);
    // The last move still keeps half of its share.
    EXPECT_LE(told, 3000 - strong_target_cs / 2);
}

// An increment in milliseconds (UCI's winc) is counted on from the first
// move, before any clock reading shows it: 0.9 s a move is no increment in
// whole seconds.
TEST_F(StrongClock, AnIncrementUnderASecondCounts) {
    variant = VARIANT_NORMAL;
    level(0, 0, 30, 0);
    time_left = opp_time_left = 3000;
    strong_allot_time();
    const int without = strong_target_cs;
    increment_cs = 90;
    strong_allot_time();
    EXPECT_EQ(strong_gain_cs, 90 - 3);
    EXPECT_GT(strong_target_cs, without + 60);
}

TEST_F(StrongClock, ProofSearchLeavesTheIterationsTheirShare) {
    struct Case {
        const char* what;
        int moves, minutes, seconds, increment, fixed;
        int clock, ply;
        Variant v;
    } const cases[] = {
        {"40/1", 40, 1, 0, 0, 0, 6000, 20, VARIANT_SUICIDE},
        {"10 s + 0.1", 0, 0, 10, 0, 0, 800, 30, VARIANT_SUICIDE},
        {"1 min + 1 s", 0, 1, 0, 1, 0, 5000, 30, VARIANT_SUICIDE},
        {"2 s left", 0, 1, 0, 0, 0, 200, 120, VARIANT_SUICIDE},
        {"40/1, period's end", 40, 1, 0, 0, 0, 700, 76, VARIANT_SUICIDE},
        {"5 min", 0, 5, 0, 0, 0, 30000, 0, VARIANT_SUICIDE},
        {"1 s a move", 0, 60, 0, 0, 100, 360000, 10, VARIANT_SUICIDE},
        {"0.2 s a move", 0, 60, 0, 0, 20, 360000, 10, VARIANT_SUICIDE},
    };
    for (const auto& c : cases) {
        level(c.moves, c.minutes, c.seconds, c.increment);
        fixed_move_time = c.fixed;
        time_left = opp_time_left = c.clock;
        game_ply = c.ply;
        variant = c.v;
        const int hard = c.fixed ? strong_fixed_limit(c.fixed) : strong_allot_time();
        const int proof = strong_proof_limit(hard), check = strong_check_limit(hard);
        EXPECT_GE(proof, 1) << c.what;
        EXPECT_GE(check, 1) << c.what;
        if (c.fixed) {
            // The iterations run to the limit less the check's time.
            EXPECT_GE(hard - proof - check, hard * 25 / 100) << c.what;
            EXPECT_LE(hard - proof - check, hard * 40 / 100 + 2) << c.what;
            continue;
        }
        const int target = strong_target_cs;
        const int iterations = strong_iteration_target(target, proof, check);
        EXPECT_GE(iterations, target * 4 / 10) << c.what;
        EXPECT_LE(proof + iterations + check, std::max(3, target * 135 / 100)) << c.what;
        EXPECT_LE(proof + iterations + check, std::max(3, hard)) << c.what;
        // A proof search that ran to the hard limit.
        EXPECT_GE(strong_iteration_target(target, hard, check), std::max(1, target * 4 / 10)) << c.what;
        // One that the store cut short leaves the iterations the rest.
        EXPECT_EQ(strong_iteration_target(target, 0, check), std::max(1, target - check)) << c.what;
    }
}

// A whole game against the interface's clock, every move taking `use` of the
// allotment and losing `lag` on its way; the interface adds the increment
// (in cs) after each move and a period's base time after its last move.
struct Game {
    int moves, minutes, seconds, increment_cs;  // the real control; the level command has whole seconds
    int lag;
    int length;  // moves of the engine
};

struct GameEnd {
    int lowest;     // the lowest clock reading after a move
    int final;      // the clock after the last move
    int period_end; // the clock right after the first period's last move, before its time is added
};

enum Use { TARGET, HARD };

GameEnd play(const Game& g, Use use) {
    const int base = g.minutes * 6000 + g.seconds * 100;
    tc_moves = g.moves;
    tc_minutes = g.minutes;
    tc_seconds = g.seconds;
    tc_increment = g.increment_cs / 100;
    xboard_mode = 1;
    variant = VARIANT_NORMAL;
    int clock = base;
    GameEnd end{base, base, -1};
    for (int i = 0; i < g.length; ++i) {
        game_ply = 2 * i;
        time_left = opp_time_left = clock;
        const int hard = strong_allot_time();
        const int used = use == HARD ? hard : strong_target_cs;
        strong_note_used(used);
        clock -= used + g.lag;
        end.lowest = std::min(end.lowest, clock);
        if (g.moves != 0 && (i + 1) % g.moves == 0) {
            if (end.period_end < 0) end.period_end = clock;
            clock += base;
        }
        clock += g.increment_cs;
    }
    end.final = clock;
    return end;
}

TEST_F(StrongClock, WholeGamesSpendTheClockAndNeverFlag) {
    // 40 moves in a minute: the period ends with a few seconds left, not 40.
    GameEnd e = play({40, 1, 0, 0, 2, 100}, TARGET);
    EXPECT_GT(e.period_end, 0);
    EXPECT_LT(e.period_end, 600);
    // Sudden death, 1 minute, 80 moves: most of the clock spent, none lost.
    e = play({0, 1, 0, 0, 2, 80}, TARGET);
    EXPECT_GT(e.lowest, 0);
    EXPECT_LT(e.final, 1500);
    // 10 s + 0.1 s, given to the engine as "level 0 0:10 0" (the fraction of
    // the level command is lost): the clock readings show the increment, so
    // the engine spends it and settles near its reserve, over 0.5 s.
    e = play({0, 0, 10, 10, 2, 150}, TARGET);
    EXPECT_GT(e.lowest, 50);
    EXPECT_LT(e.final, 250);
    EXPECT_GE(strong_gain_cs, 7);
    EXPECT_LE(strong_gain_cs, 8);

    // Every move up to its hard limit: with an increment or periods the
    // clock never falls to zero, even with a lag of 7 cs; in sudden death
    // (where the lag alone empties any clock in the end) it lasts 50 moves.
    const Game worst[] = {
        {40, 1, 0, 0, 7, 200}, {40, 0, 10, 0, 7, 200}, {1, 0, 2, 0, 7, 50},   {0, 0, 10, 10, 7, 300},
        {0, 1, 0, 100, 7, 300}, {0, 1, 0, 0, 2, 50},   {0, 0, 10, 0, 2, 50},
    };
    for (const Game& g : worst) {
        e = play(g, HARD);
        EXPECT_GT(e.lowest, 0) << g.moves << " moves in " << g.minutes << ":" << g.seconds << " + "
                               << g.increment_cs << " cs";
    }
}

TEST_F(StrongClock, GainIsLearntOnlyFromConsecutiveMovesUnderAnInterface) {
    // Twelve decisions that use 30 cs each, every clock 1000 - 30 + 10 - 1
    // (an increment of 0.1 s, a lag of 1 cs): the estimate moves from the
    // level's 0 less the assumed lag of 3 to the 9 cs a move really gains.
    // A book move between (two plies more), the console or a period show
    // nothing.
    struct Case {
        const char* what;
        int xboard, moves, step;
        int gain_min, gain_max;
    } const cases[] = {
        {"consecutive moves", 1, 0, 2, 8, 9},
        {"a book move between", 1, 0, 4, -3, -3},
        {"at the console", 0, 0, 2, -3, -3},
        {"moves per period", 1, 40, 2, -3, -3},
    };
    for (const auto& c : cases) {
        xboard_mode = c.xboard;
        level(c.moves, 0, 10, 0);
        game_ply = 0;
        strong_allot_time();  // a new game
        for (int i = 0; i <= 12; ++i) {
            game_ply = 10 + i * c.step;
            time_left = 1000 - 21 * i;
            strong_allot_time();
            strong_note_used(30);
        }
        EXPECT_GE(strong_gain_cs, c.gain_min) << c.what;
        EXPECT_LE(strong_gain_cs, c.gain_max) << c.what;
    }

    // A clock set by hand far above what the level gives counts only a
    // second above it; a new game forgets what was learnt.
    xboard_mode = 1;
    level(0, 1, 0, 2);
    game_ply = 0;
    strong_allot_time();
    game_ply = 2;
    time_left = 1000;
    strong_allot_time();
    strong_note_used(0);
    game_ply = 4;
    time_left = 90000;
    strong_allot_time();
    EXPECT_EQ(strong_gain_cs, 197 + 100 / 4);
    game_ply = 0;
    strong_allot_time();
    EXPECT_EQ(strong_gain_cs, 197);
}

TEST(StrongTime, FixedTimeIsALimit) {
    EXPECT_EQ(strong_fixed_limit(1), 1);
    EXPECT_EQ(strong_fixed_limit(50), 45);
    EXPECT_EQ(strong_fixed_limit(100), 92);
    EXPECT_EQ(strong_fixed_limit(1000000), 999992);
}

TEST(StrongTime, ScaleFollowsTheSearch) {
    const double base = strong_time_scale(0, 0.0, 0, 100);
    EXPECT_DOUBLE_EQ(base, 1.0);
    // The same move for more iterations: less time, down to half.
    EXPECT_LT(strong_time_scale(2, 0.0, 0, 100), base);
    EXPECT_LT(strong_time_scale(4, 0.0, 0, 100), strong_time_scale(2, 0.0, 0, 100));
    EXPECT_LT(strong_time_scale(6, 0.0, 0, 100), strong_time_scale(4, 0.0, 0, 100));
    EXPECT_GE(strong_time_scale(20, 0.0, 0, 100), 0.35);
    // New best moves and a falling score: more, a drop of two units at most
    // doubling it; the variant's unit decides what a drop is.
    EXPECT_GT(strong_time_scale(0, 1.0, 0, 100), 1.5);
    EXPECT_GT(strong_time_scale(0, 0.0, 100, 100), 1.4);
    EXPECT_DOUBLE_EQ(strong_time_scale(0, 0.0, 200, 100), strong_time_scale(0, 0.0, 5000, 100));
    EXPECT_LT(strong_time_scale(0, 0.0, 100, 300), strong_time_scale(0, 0.0, 100, 100));
    // A rising score saves a little; every combination stays within 3.
    EXPECT_LT(strong_time_scale(0, 0.0, -100, 100), base);
    EXPECT_LE(strong_time_scale(0, 2.0, 5000, 100), 3.0);
}

// A decision of the strong style in the middle game, with a clock that
// would allot many seconds: a fixed time per move and go_fast stay short.
TEST_F(StrongClock, FixedTimeAndGoFastStayShort) {
    prepare_eval();
    ensure_search_tables();
    tt_clear();
    setup("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 1");
    clear_game_record();
    const int saved_style = play_style;
    play_style = STYLE_STRONG;
    xboard_mode = 0;
    post_thinking = pondering = analyzing = 0;
    game_result = RESULT_NONE;
    max_depth = 40;
    level(0, 60, 0, 0);
    time_left = opp_time_left = 360000;
    struct Case {
        int fixed, fast;
        int most;  // cs
    } const cases[] = {{30, 0, 30}, {0, 1, 40}};
    for (const auto& c : cases) {
        fixed_move_time = c.fixed;
        go_fast = c.fast;
        testing::internal::CaptureStdout();
        const Move move = decide_move();
        const std::string out = testing::internal::GetCapturedStdout();
        ply = 0;
        EXPECT_NE(move.target, 0) << out;
        // The limit the decision set itself; what it used depends on the
        // machine's load, and only a runaway search shows there.
        int allotted = -1, used = -1;
        const size_t planned = out.find("Time for move : ");
        ASSERT_NE(planned, std::string::npos) << out;
        std::sscanf(out.c_str() + planned, "Time for move : %d", &allotted);
        EXPECT_LE(allotted, c.most) << out;
        const size_t at = out.find("Used time : ");
        ASSERT_NE(at, std::string::npos) << out;
        std::sscanf(out.c_str() + at, "Used time : %d", &used);
        EXPECT_LE(used, 10 * c.most) << out;
    }
    play_style = saved_style;
}

}  // namespace
}  // namespace tarvo::test

// The clock readings, the allotment of one move under every kind of control,
// and the time test with its one extension of a failing iteration.
#include "control/clock.h"

#include <gtest/gtest.h>

#include <string>

#include "board/position.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "core/platform.h"
#include "search/root_search.h"

namespace tarvo::test {
namespace {

// Saves the time-control state and everything allot_time and check_time read,
// and gives it back after each test.
class TimeState : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < VARIABLES; ++i) saved_[i] = *variables_[i];
        saved_start_ = search_start;
        saved_variant_ = variant;
    }
    void TearDown() override {
        for (int i = 0; i < VARIABLES; ++i) *variables_[i] = saved_[i];
        search_start = saved_start_;
        variant = saved_variant_;
    }

  private:
    static constexpr int VARIABLES = 20;
    int* const variables_[VARIABLES] = {&tc_moves,      &tc_minutes,    &tc_seconds,      &tc_increment,
                                        &time_left,     &opp_time_left, &fixed_move_time, &time_bank,
                                        &move_time,     &time_extended, &stop_search,     &go_fast,
                                        &xboard_mode,   &iteration_depth, &root_fail_low, &pondering,
                                        &game_ply,      &uci_mode,      &moves_to_go,     &increment_cs};
    int saved_[VARIABLES]{};
    TimeStamp saved_start_{};
    Variant saved_variant_{};
};

using ClockTest = TimeState;
using AllotTime = TimeState;
using CheckTime = TimeState;

TEST(Clock, DifferenceInCentiseconds) {
    // (a.s - b.s) x 100 + (a.ms - b.ms) / 10, the millisecond part truncated
    // towards zero on its own.
    struct Case {
        TimeStamp a, b;
        int cs;
    } const cases[] = {
        {{10, 500}, {10, 0}, 50},
        {{20, 0}, {10, 0}, 1000},
        {{11, 5}, {10, 995}, 1},    // 100 + (-990 / 10 = -99)
        {{11, 0}, {10, 999}, 1},    // 100 + (-999 / 10 = -99): 1 ms shows as 1 cs
        {{10, 999}, {11, 0}, -1},   // -100 + 99
        {{10, 9}, {10, 0}, 0},      // 9 / 10 = 0
        {{10, 0}, {10, 9}, 0},      // -9 / 10 = 0, not -1
        {{10, 0}, {10, 19}, -1},    // -19 / 10 = -1
        {{1700000000, 250}, {1699990000, 750}, 999950},  // 10000 x 100 - 50
    };
    for (const auto& c : cases)
        EXPECT_EQ(clock_diff_cs(c.a, c.b), c.cs) << c.a.seconds << "." << c.a.milliseconds << " - "
                                                 << c.b.seconds << "." << c.b.milliseconds;
}

TEST_F(ClockTest, ReadingFollowsThePlatformClock) {
    const int64_t before = wall_clock_ms();
    const TimeStamp now = read_clock();
    const int64_t after = wall_clock_ms();
    EXPECT_LT(now.milliseconds, 1000);
    const int64_t ms = now.seconds * 1000 + now.milliseconds;
    EXPECT_GE(ms, before);
    EXPECT_LE(ms, after);

    // A start five seconds back shows at least 500 cs.
    search_start = now;
    search_start.seconds -= 5;
    EXPECT_GE(elapsed_cs(), 500);
}

TEST_F(AllotTime, EveryKindOfControl) {
    constexpr int X = 1;  // under xboard
    struct Case {
        int moves, minutes, seconds, increment;
        int own, opp, bank, xboard;
        Variant v;
        int expected, bank_after;
    } const cases[] = {
        // Moves per period: the base time of the period is divided.
        {40, 5, 0, 0, 30000, 30000, 0, 0, VARIANT_NORMAL, 650, 0},     // 30000 / 40 - 100
        {40, 5, 0, 0, 30000, 30000, 300, 0, VARIANT_NORMAL, 860, 90},  // share 210: 650 + 210, bank 90
        {40, 2, 30, 0, 30000, 30000, 0, 0, VARIANT_NORMAL, 275, 0},    // 15000 / 40 - 100
        {7, 1, 0, 0, 30000, 30000, 0, 0, VARIANT_NORMAL, 757, 0},      // 6000 / 7 - 100 = 757.1
        {40, 5, 0, 0, 30000, 30000, 0, 0, VARIANT_BUGHOUSE, 162, 0},   // 650 x 0.25 = 162.5
        // The clock the interface reports is what counts: with 3 s left for
        // 40 moves (usable 270 after a reserve of a tenth), a move takes at
        // most half of three even shares (6.75 x 3 / 2 = 10.1) ...
        {40, 5, 0, 0, 300, 30000, 0, 0, VARIANT_NORMAL, 10, 0},
        // ... and a period too short for the formula (3000 / 40 - 100 < 0)
        // gives half an even share of 29 s (72.5 / 2), not a negative time.
        {40, 0, 30, 0, 3000, 3000, 0, 0, VARIANT_NORMAL, 36, 0},
        // A clock at or below zero still leaves a moment.
        {40, 5, 0, 0, -5, 30000, 0, 0, VARIANT_NORMAL, 1, 0},
        {0, 5, 0, 0, -5, 30000, 0, 0, VARIANT_NORMAL, 1, 0},

        // Whole game: the clock divided by 10, or by 25/30/40 when behind.
        {0, 5, 0, 0, 20000, 20000, 300, 0, VARIANT_NORMAL, 2000, 300},  // the bank is left alone
        {0, 2, 0, 0, 10000, 13000, 0, X, VARIANT_NORMAL, 250, 0},  // 3000 > 13000 / 5: d 40
        {0, 2, 0, 0, 10000, 13000, 0, 0, VARIANT_NORMAL, 1000, 0},  // no comparison at the console
        {0, 5, 0, 0, 10000, 11500, 0, X, VARIANT_NORMAL, 333, 0},  // 1500 > 1150: d 30
        {0, 5, 0, 0, 10000, 10600, 0, X, VARIANT_NORMAL, 400, 0},  // 600 > 530: d 25
        {0, 5, 0, 0, 9994, 10520, 0, X, VARIANT_NORMAL, 999, 0},  // 526 is not above 10520 / 20 = 526
        // 10 minutes: with 80 % of the base time left the clocks are not compared ...
        {0, 10, 0, 0, 50000, 90000, 0, X, VARIANT_NORMAL, 5000, 0},  // 50000 >= 48000
        // ... below it they are: 50000 > 18000, d 40.
        {0, 10, 0, 0, 40000, 90000, 0, X, VARIANT_NORMAL, 1000, 0},
        // A lead over a tenth of the own clock takes 5 off, over a fifth 10,
        // which leaves 0; the divisor never goes below 5.
        {0, 5, 0, 0, 20000, 17000, 0, X, VARIANT_NORMAL, 4000, 0},  // lead 3000 > 2000: d 5
        {0, 5, 0, 0, 20000, 15000, 0, X, VARIANT_NORMAL, 4000, 0},  // lead 5000 > 4000: d 0 -> 5
        {0, 5, 0, 0, 20000, 15000, 0, 0, VARIANT_NORMAL, 2000, 0},  // no lead rule at the console

        // Variant corrections: suicide 10 off (even clocks leave 0 -> 5), losers 5.
        {0, 5, 0, 0, 20000, 20000, 0, 0, VARIANT_SUICIDE, 4000, 0},
        {0, 2, 0, 0, 10000, 13000, 0, X, VARIANT_SUICIDE, 333, 0},  // d 40 - 10
        {0, 5, 0, 0, 20000, 20000, 0, 0, VARIANT_LOSERS, 4000, 0},  // d 10 - 5
        {0, 5, 0, 0, 10000, 10600, 0, X, VARIANT_LOSERS, 500, 0},   // d 25 - 5
        {0, 5, 0, 0, 20000, 20000, 0, 0, VARIANT_CRAZYHOUSE, 2000, 0},

        // Increment 12 s (1200 cs); 2 minutes of base time, 80 % = 9600.
        {0, 2, 0, 12, 12000, 12000, 0, X, VARIANT_NORMAL, 2400, 0},  // 1200, 9600 > 500: + 1200
        {0, 2, 0, 12, 1500, 1500, 0, 0, VARIANT_NORMAL, 950, 0},  // 150; 150 <= 500; 1350 - 800 > 100
        {0, 2, 0, 12, 1000, 1000, 0, 0, VARIANT_NORMAL, 100, 0},  // 900 - 800 is not above 100
        // Increment 1 s: 50.5 + 2 x 100 / 3 (= 66 in whole centiseconds) = 116.5.
        {0, 5, 0, 1, 505, 505, 0, 0, VARIANT_NORMAL, 116, 0},

        // Bughouse: a quarter, and half of that when behind or under 15 s.
        {0, 5, 0, 0, 1000, 1200, 0, 0, VARIANT_BUGHOUSE, 12, 0},  // 100 x 0.25 x 0.5
        {0, 5, 0, 0, 1000, 1200, 0, X, VARIANT_BUGHOUSE, 4, 0},   // d 30: 33.3 x 0.125
        {0, 5, 0, 0, 2000, 1499, 0, 0, VARIANT_BUGHOUSE, 25, 0},  // 200 x 0.25 x 0.5
        {0, 5, 0, 0, 2000, 1500, 0, 0, VARIANT_BUGHOUSE, 50, 0},  // 200 x 0.25
        {0, 5, 0, 0, 20000, 20000, 0, 0, VARIANT_BUGHOUSE, 500, 0},
    };
    game_ply = 0;  // the first move of the period: 40 moves are due
    for (const auto& c : cases) {
        tc_moves = c.moves;
        tc_minutes = c.minutes;
        tc_seconds = c.seconds;
        tc_increment = c.increment;
        time_left = c.own;
        opp_time_left = c.opp;
        time_bank = c.bank;
        xboard_mode = c.xboard;
        variant = c.v;
        const std::string label = "level " + std::to_string(c.moves) + " " + std::to_string(c.minutes) +
                                  ":" + std::to_string(c.seconds) + " " + std::to_string(c.increment) +
                                  ", clocks " + std::to_string(c.own) + "/" + std::to_string(c.opp) +
                                  ", xboard " + std::to_string(c.xboard) + ", variant " +
                                  std::to_string(c.v);
        EXPECT_EQ(allot_time(), c.expected) << label;
        EXPECT_EQ(time_bank, c.bank_after) << label;
    }
}

// UCI reports both clocks as xboard does, and may say how many moves the
// period still has (movestogo) instead of leaving them to be counted.
TEST_F(AllotTime, UnderUciTheClocksCompareAndMovesToGoCount) {
    variant = VARIANT_NORMAL;
    xboard_mode = 0;
    uci_mode = 1;
    tc_moves = 0;
    tc_minutes = 2;
    tc_seconds = tc_increment = time_bank = 0;
    time_left = 10000;
    opp_time_left = 13000;
    EXPECT_EQ(allot_time(), 250);  // behind by more than a fifth: d 40, as under xboard
    // 30 s left of a 40-move period of 5 minutes: counted from the start, 40
    // moves are due and a move gets half of three even shares (72.5 x 3 / 2);
    // with only 2 moves to go the base time's 650 fits.
    tc_moves = 40;
    tc_minutes = 5;
    time_left = opp_time_left = 3000;
    game_ply = 0;
    EXPECT_EQ(allot_time(), 108);
    moves_to_go = 2;
    EXPECT_EQ(allot_time(), 650);
    // An increment under a second counts: 5.05 s left and 0.5 s a move give
    // 50.5 and two thirds of 50 (the clock is short for the whole of it).
    tc_moves = 0;
    moves_to_go = 0;
    time_left = opp_time_left = 505;
    EXPECT_EQ(allot_time(), 50);
    increment_cs = 50;
    EXPECT_EQ(allot_time(), 83);
}

// The searches call check_time with the allotment used up unless said
// otherwise: the start lies ten seconds back, elapsed >= 1000 cs.
class CheckTimeUsedUp : public TimeState {
  protected:
    void SetUp() override {
        TimeState::SetUp();
        xboard_mode = 0;  // input is never looked at
        search_start = read_clock();
        search_start.seconds -= 10;
        tc_moves = 40;  // an extension allots 650 ...
        game_ply = 78;  // ... on the last move of the period, which may spend the whole clock
        tc_minutes = 5;
        tc_seconds = tc_increment = 0;
        time_bank = 0;
        time_left = 30000;
        fixed_move_time = go_fast = time_extended = stop_search = 0;
        iteration_depth = 2;
        root_fail_low = 0;
        variant = VARIANT_NORMAL;
    }
    // Runs check_time and returns what it printed.
    static std::string run() {
        testing::internal::CaptureStdout();
        check_time();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(CheckTimeUsedUp, StopsOnlyAfterTheFirstIteration) {
    struct Case {
        int depth, allotment, stops;
    } const cases[] = {
        {2, 999999, 0},  // time is left
        {1, 100, 0},     // the first iteration always completes
        {2, 100, 1},
        {7, 100, 1},
    };
    for (const auto& c : cases) {
        iteration_depth = c.depth;
        move_time = c.allotment;
        stop_search = 0;
        EXPECT_EQ(run(), "");
        EXPECT_EQ(stop_search, c.stops) << "depth " << c.depth << ", move_time " << c.allotment;
        EXPECT_EQ(move_time, c.allotment);
    }
}

TEST_F(CheckTimeUsedUp, ExtendsAFailingIterationOnce) {
    root_fail_low = 1;
    move_time = 200;
    EXPECT_EQ(run(), "Extended from 200 to 850, time left 30000\n");  // 200 + 650
    EXPECT_EQ(stop_search, 0);
    EXPECT_EQ(time_extended, 1);
    EXPECT_EQ(move_time, 850);

    // Ten seconds are more than 850 cs too, and there is no second extension.
    EXPECT_EQ(run(), "");
    EXPECT_EQ(stop_search, 1);
    EXPECT_EQ(move_time, 850);
}

TEST_F(CheckTimeUsedUp, ExtensionNeedsEveryCondition) {
    struct Case {
        const char* what;
        int extended, fixed, fast;
        Variant v;
        int own, allotment;
        const char* printed;  // nullptr: no extension, the search stops
    } const cases[] = {
        {"already extended", 1, 0, 0, VARIANT_NORMAL, 30000, 200, nullptr},
        {"fixed time per move", 0, 500, 0, VARIANT_NORMAL, 30000, 200, nullptr},
        {"partner asks for speed", 0, 0, 1, VARIANT_NORMAL, 30000, 200, nullptr},
        {"bughouse", 0, 0, 0, VARIANT_BUGHOUSE, 30000, 200, nullptr},
        {"max(800, 1000) > 900", 0, 0, 0, VARIANT_NORMAL, 900, 200, nullptr},
        {"1000 is not above max(800, 1000)", 0, 0, 0, VARIANT_NORMAL, 1000, 200, nullptr},
        // Half the usable clock (901 / 2) is less than 650.
        {"1001 > max(800, 1000)", 0, 0, 0, VARIANT_NORMAL, 1001, 200,
         "Extended from 200 to 650, time left 1001\n"},
        {"1200 is not above 4 x 300", 0, 0, 0, VARIANT_NORMAL, 1200, 300, nullptr},
        {"1201 > 4 x 300", 0, 0, 0, VARIANT_NORMAL, 1201, 300, "Extended from 300 to 850, time left 1201\n"},
        {"suicide may extend", 0, 0, 0, VARIANT_SUICIDE, 30000, 200,
         "Extended from 200 to 850, time left 30000\n"},
    };
    for (const auto& c : cases) {
        root_fail_low = 1;
        time_extended = c.extended;
        fixed_move_time = c.fixed;
        go_fast = c.fast;
        variant = c.v;
        time_left = c.own;
        move_time = c.allotment;
        stop_search = 0;
        const std::string printed = run();
        if (c.printed) {
            EXPECT_EQ(printed, c.printed) << c.what;
            EXPECT_EQ(stop_search, 0) << c.what;
            EXPECT_EQ(time_extended, 1) << c.what;
        } else {
            EXPECT_EQ(printed, "") << c.what;
            EXPECT_EQ(stop_search, 1) << c.what;
            EXPECT_EQ(move_time, c.allotment) << c.what;
        }
    }
}

TEST_F(CheckTimeUsedUp, ExtensionStaysInsideThePeriodsClock) {
    // 30 s for the 40 moves of the period (29 s usable): one move may use
    // at most three even shares, 3 x 72.5, extension included.
    game_ply = 0;
    time_left = 3000;
    root_fail_low = 1;
    move_time = 200;
    EXPECT_EQ(run(), "Extended from 200 to 217, time left 3000\n");
    EXPECT_EQ(move_time, 217);
}

}  // namespace
}  // namespace tarvo::test

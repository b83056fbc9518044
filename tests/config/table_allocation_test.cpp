// Table sizes on request: the strong style's evaluation cache goes with the
// evaluation cache's size, the strong search uses the size in force, and a
// request that cannot be had keeps every table as it was.
#include <gtest/gtest.h>

#include <string>

#include "config/table_allocation.h"
#include "core/settings.h"
#include "eval/evaluate.h"
#include "search/strong_search.h"
#include "search/tt.h"
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

// Puts the tables of other tests aside, starts from small ones of its own
// and gives the others back afterwards.
class TableAllocation : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = {tt_table1, tt_table2, qhash_table, ecache, strong_ecache, tt_size, ecache_size, strong_ecache_size,
                  play_style};
        tt_table1 = tt_table2 = nullptr;
        qhash_table = nullptr;
        ecache = nullptr;
        strong_ecache = nullptr;
        tt_size = ecache_size = 1000;
        testing::internal::CaptureStdout();
        allocate_hash_tables();
        allocate_eval_cache();
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        free_hash_tables();
        free_eval_cache();
        tt_table1 = saved_.tt1;
        tt_table2 = saved_.tt2;
        qhash_table = saved_.qhash;
        ecache = saved_.ecache;
        strong_ecache = saved_.strong;
        tt_size = saved_.tt_size;
        ecache_size = saved_.ecache_size;
        strong_ecache_size = saved_.strong_size;
        play_style = saved_.style;
    }
    static std::string sizes_output(int tt_entries, int ecache_entries, int megabytes, bool* done) {
        testing::internal::CaptureStdout();
        *done = set_table_sizes(tt_entries, ecache_entries, megabytes);
        return testing::internal::GetCapturedStdout();
    }

    struct Saved {
        TTEntry* tt1;
        TTEntry* tt2;
        QHashEntry* qhash;
        ECacheEntry* ecache;
        StrongECacheEntry* strong;
        int tt_size, ecache_size, strong_size, style;
    } saved_{};
};

TEST_F(TableAllocation, StrongCacheTakesThePowerOfTwoNearestTheEvalCache) {
    struct Case {
        int ecache_entries, strong_entries;
    } const cases[] = {
        {1, 1}, {3, 2}, {7, 8}, {1000, 1024},
        // The default size, and those of memory 2 and memory 64.
        {200000, 1 << 18}, {21845, 1 << 14}, {699050, 1 << 19},
    };
    for (const Case& c : cases) {
        bool done = false;
        sizes_output(1000 + c.ecache_entries, c.ecache_entries, 1, &done);
        EXPECT_TRUE(done) << c.ecache_entries;
        EXPECT_EQ(strong_ecache_size, c.strong_entries) << c.ecache_entries;
        EXPECT_NE(strong_ecache, nullptr) << c.ecache_entries;
    }
    // memory N sizes it through the evaluation cache's share.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(resize_tables(64));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ecache_size, 699050);
    EXPECT_EQ(strong_ecache_size, 1 << 19);
}

// Only the strong style reports the strong cache: the classic style's lines
// stay as they were.
TEST_F(TableAllocation, StrongCacheIsReportedUnderTheStrongStyle) {
    bool done = false;
    play_style = STYLE_CLASSIC;
    const std::string classic = sizes_output(4096, 3000, 1, &done);
    EXPECT_EQ(classic,
              "Allocated 2*4096 hash entries, totalling 163840 bytes.\n"
              "Allocated 4096 quiescenthash entries, totalling 65536 bytes.\n"
              "Allocated 3000 eval cache entries, totalling 36000 bytes.\n");
    play_style = STYLE_STRONG;
    const std::string strong = sizes_output(4096, 7000, 1, &done);
    EXPECT_EQ(strong,
              "Allocated 2*4096 hash entries, totalling 163840 bytes.\n"
              "Allocated 4096 quiescenthash entries, totalling 65536 bytes.\n"
              "Allocated 7000 eval cache entries, totalling 84000 bytes.\n"
              "Allocated 8192 strong eval cache entries, totalling 98304 bytes.\n");
}

TEST_F(TableAllocation, RequestThatCannotBeHadKeepsEveryTable) {
    bool done = false;
    play_style = STYLE_STRONG;
    sizes_output(2000, 3000, 1, &done);
    ASSERT_TRUE(done);
    // Far beyond the memory of any machine the tests run on.
    const std::string output = sizes_output(2000000000, 3000, 99999, &done);
    EXPECT_FALSE(done);
    EXPECT_EQ(output,
              "Not enough memory for tables of 99999 MB: they keep their sizes.\n"
              "Allocated 2*2000 hash entries, totalling 80000 bytes.\n"
              "Allocated 2000 quiescenthash entries, totalling 32000 bytes.\n"
              "Allocated 3000 eval cache entries, totalling 36000 bytes.\n"
              "Allocated 2048 strong eval cache entries, totalling 24576 bytes.\n");
    EXPECT_EQ(tt_size, 2000);
    EXPECT_EQ(ecache_size, 3000);
    EXPECT_EQ(strong_ecache_size, 2048);
    EXPECT_NE(strong_ecache, nullptr);
}

// A cache of two entries: the score of the position is kept in one of them,
// and is the evaluation's.
TEST_F(TableAllocation, StrongSearchUsesTheCacheOfTheSizeInForce) {
    bool done = false;
    sizes_output(1000, 3, 1, &done);
    ASSERT_EQ(strong_ecache_size, 2);
    play_style = STYLE_STRONG;
    setup("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", VARIANT_NORMAL, nullptr, false);
    const int score = strong_static_score();
    EXPECT_TRUE(strong_ecache[0].key == hash || strong_ecache[1].key == hash);
    EXPECT_EQ(strong_static_score(), score);
    EXPECT_EQ(score, evaluate());
}

}  // namespace
}  // namespace tarvo::test

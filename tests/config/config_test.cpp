// Reading "tarvo.rc": defaults without a file, values, comments and remarks,
// the signature, scaling of the king tables, and files that are short,
// garbled or ask for impossible sizes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/config.h"
#include "config/table_allocation.h"
#include "eval/evaluate.h"
#include "eval/king_tables.h"
#include "search/tt.h"

namespace tarvo::test {
namespace {

namespace fs = std::filesystem;

// Runs each test in an empty folder and gives back the king tables, which
// reading a file changes.
class Config : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memcpy(saved_proximity, proximity_table, sizeof proximity_table);
        std::memcpy(saved_safety, king_safety_table, sizeof king_safety_table);
        old_dir = fs::current_path();
        char dir_template[] = "/tmp/tarvo-config-XXXXXX";
        dir = mkdtemp(dir_template);
        fs::current_path(dir);
    }
    void TearDown() override {
        free_hash_tables();
        free_eval_cache();
        fs::current_path(old_dir);
        fs::remove_all(dir);
        std::memcpy(proximity_table, saved_proximity, sizeof proximity_table);
        std::memcpy(king_safety_table, saved_safety, sizeof king_safety_table);
        build_proximity_grid();
    }
    static void write_file(const std::string& text) { std::ofstream("tarvo.rc") << text; }
    static std::string read_and_capture() {
        testing::internal::CaptureStdout();
        read_config();
        return testing::internal::GetCapturedStdout();
    }

    int saved_proximity[5][12];
    int saved_safety[15][9];
    fs::path old_dir, dir;
};

// The thirteen settings with their default values, commented as in a real file.
const char* DEFAULT_SETTINGS =
    "# Tarvo settings\n"
    "300000   hash entries\n"
    "200000   eval cache\n"
    "# proof numbers\n"
    "200000\n"
    "1.0\n"
    "1\n1\n0\n0\n1\n0\n0\n1\n0\n";

TEST_F(Config, NoFileGivesTheDefaults) {
    const std::string output = read_and_capture();
    EXPECT_EQ(output,
              "No configuration file!\n"
              "Allocated 2*300000 hash entries, totalling 12000000 bytes.\n"
              "Allocated 300000 quiescenthash entries, totalling 4800000 bytes.\n"
              "Allocated 200000 eval cache entries, totalling 2400000 bytes.\n");
    EXPECT_STREQ(config_signature, "110");
    EXPECT_EQ(config_loaded, 0);
    EXPECT_EQ(tt_size, 300000);
    EXPECT_EQ(pn_max_nodes, 200000);
    EXPECT_EQ(king_safety_table[14][8], 900);  // built-in tables are not scaled
    EXPECT_EQ(proximity_grid[PROXIMITY_QUEEN][30][31], 100);
    EXPECT_EQ(proximity_grid[PROXIMITY_PAWN][30][30], 9999 & 255);
    ASSERT_NE(tt_table1, nullptr);
    ASSERT_NE(qhash_table, nullptr);
    ASSERT_NE(ecache, nullptr);
    EXPECT_EQ(tt_table1[tt_size - 1].hash, 0u);
}

TEST_F(Config, FileValuesCommentsAndRemarks) {
    write_file(std::string(DEFAULT_SETTINGS) +
               "# proximity rows\n"
               "1 2 3 4 5 6 7   pawn\n2 2 2 2 2 2 2\n3 3 3 3 3 3 3\n4 4 4 4 4 4 4\n300 5 5 5 5 5 5\n"
               "# king safety\n" +
               [] {
                   std::string rows;
                   for (int r = 0; r < 15; ++r) rows += std::to_string(r) + " 1 2 3 4 5 6 7 " + std::to_string(100 + r) + "\n";
                   return rows;
               }());
    const std::string output = read_and_capture();
    EXPECT_EQ(output.find("No configuration file!"), std::string::npos);
    EXPECT_STREQ(config_signature, "111");
    EXPECT_EQ(config_loaded, 1);
    EXPECT_EQ(tt_size, 300000);
    EXPECT_EQ(zh_shelter_terms, 1);
    EXPECT_EQ(proximity_table[PROXIMITY_PAWN][1], 1);
    EXPECT_EQ(proximity_table[PROXIMITY_PAWN][7], 7);
    EXPECT_EQ(proximity_table[PROXIMITY_PAWN][0], 9999);  // only distances 1..7 come from the file
    EXPECT_EQ(king_safety_table[3][0], 3);
    EXPECT_EQ(king_safety_table[14][8], 114);
    // A value above 255 is kept in the grid modulo 256.
    EXPECT_EQ(proximity_grid[PROXIMITY_QUEEN][30][31], 300 & 255);
}

TEST_F(Config, ScaleMultipliesAndTruncates) {
    std::string text = DEFAULT_SETTINGS;
    text.replace(text.find("1.0\n"), 4, "1.5\n");
    write_file(text);
    read_and_capture();
    EXPECT_EQ(eval_scale, 1.5f);
    // Built-in rows scaled: 5 x 1.5 = 7.5 -> 7, -5 -> -7, 900 -> 1350; proximity 25 -> 37.
    EXPECT_EQ(king_safety_table[0][1], 7);
    EXPECT_EQ(king_safety_table[0][0], -7);
    EXPECT_EQ(king_safety_table[14][8], 1350);
    EXPECT_EQ(proximity_table[PROXIMITY_BISHOP][2], 37);
    EXPECT_EQ(proximity_table[PROXIMITY_BISHOP][0], 9999);
    // 1 + 2 + 8 + 32 + 64: the 4 for an unchanged scale is missing.
    EXPECT_STREQ(config_signature, "107");
}

TEST_F(Config, ShortOrGarbledFiles) {
    struct Case {
        const char* text;
        int tt, ecache, hand_scaling, king_zone;
        float scale;
        const char* signature;
    } const cases[] = {
        // Ends after two values: the rest keep their defaults.
        {"1000\n2000\n", 1000, 2000, 1, 0, 1.0f, "111"},
        // Only comments.
        {"# nothing here\n#\n", 300000, 200000, 1, 0, 1.0f, "111"},
        // An empty file.
        {"", 300000, 200000, 1, 0, 1.0f, "111"},
        // Lines that do not scan leave their setting at 0.
        {"1000\n2000\n3000\n1.0\nyes\n1\n0\n0\n1\n0\n0\n1\nmaybe\n", 1000, 2000, 0, 0, 1.0f, "109"},
        // A last line without a newline.
        {"1000\n2000\n3000\n2.0\n1\n1\n0\n0\n1\n0\n0\n1\n1", 1000, 2000, 1, 1, 2.0f, "235"},
    };
    for (const auto& c : cases) {
        write_file(c.text);
        read_and_capture();
        EXPECT_EQ(tt_size, c.tt) << c.text;
        EXPECT_EQ(ecache_size, c.ecache) << c.text;
        EXPECT_EQ(zh_hand_scaling, c.hand_scaling) << c.text;
        EXPECT_EQ(zh_king_zone_term, c.king_zone) << c.text;
        EXPECT_EQ(eval_scale, c.scale) << c.text;
        EXPECT_STREQ(config_signature, c.signature) << c.text;
        free_hash_tables();
        free_eval_cache();
        std::memcpy(proximity_table, saved_proximity, sizeof proximity_table);
        std::memcpy(king_safety_table, saved_safety, sizeof king_safety_table);
    }
}

TEST_F(Config, UnusableSizesAndScalesAreRefused) {
    write_file("0\n-5\nfoo\nnan\n1\n1\n0\n0\n1\n0\n0\n1\n0\n");
    const std::string output = read_and_capture();
    EXPECT_NE(output.find("Bad hash table size 0 in tarvo.rc, using 300000.\n"), std::string::npos);
    EXPECT_NE(output.find("Bad eval cache size -5 in tarvo.rc, using 200000.\n"), std::string::npos);
    EXPECT_NE(output.find("Bad proof-number node limit 0 in tarvo.rc, using 200000.\n"), std::string::npos);
    EXPECT_NE(output.find("Bad evaluation scale in tarvo.rc, using 1.0.\n"), std::string::npos);
    EXPECT_EQ(tt_size, 300000);
    EXPECT_EQ(ecache_size, 200000);
    EXPECT_EQ(pn_max_nodes, 200000);
    EXPECT_EQ(eval_scale, 1.0f);
    EXPECT_EQ(king_safety_table[14][8], 900);
    free_hash_tables();
    free_eval_cache();
    write_file("1000\n1000\n1000\n1e30\n");
    read_and_capture();
    EXPECT_EQ(eval_scale, 1.0f);
}

TEST_F(Config, ALongLineIsOneLine) {
    // 300 characters of remark after the value must not spill into the next value.
    write_file("1000 " + std::string(300, 'x') + "\n2000\n");
    read_and_capture();
    EXPECT_EQ(tt_size, 1000);
    EXPECT_EQ(ecache_size, 2000);
}

using ConfigDeathTest = Config;

TEST_F(ConfigDeathTest, TablesTooLargeEndTheProgram) {
    write_file("2000000000\n");
    EXPECT_EXIT(read_config(), ::testing::ExitedWithCode(1), "");
    write_file("1000\n2147483647\n");
    EXPECT_EXIT(read_config(), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace tarvo::test

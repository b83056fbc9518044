// Reading "tarvo.rc": defaults without a file, values, comments and remarks,
// the signature, scaling of the king tables, files that are short, garbled,
// ask for impossible sizes or give values the evaluation cannot hold, and
// the memory check before the tables are allocated.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "config/config.h"
#include "config/table_allocation.h"
#include "core/platform.h"
#include "core/settings.h"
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

// The file's bytes, to show that reading it (and refusing some of it)
// leaves it as the user wrote it.
std::string file_bytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Five proximity rows and fifteen king-safety rows; row r of the king-safety
// table is r r r ... unless replaced.
std::string table_rows(const std::map<int, std::string>& safety_rows, const std::string& first_proximity_row) {
    std::string rows = first_proximity_row + "\n2 2 2 2 2 2 2\n3 3 3 3 3 3 3\n4 4 4 4 4 4 4\n5 5 5 5 5 5 5\n";
    for (int r = 0; r < 15; ++r) {
        const auto replaced = safety_rows.find(r);
        if (replaced != safety_rows.end()) {
            rows += replaced->second;
        } else {
            for (int j = 0; j < 9; ++j) rows += std::to_string(r) + " ";
        }
        rows += "\n";
    }
    return rows;
}

TEST_F(Config, KingSafetyValuesTheEvaluationCannotHoldAreRefused) {
    // The crazyhouse evaluation adds one entry and takes off another: 250000
    // either way is the most an entry may be.
    const std::string text = std::string(DEFAULT_SETTINGS) +
                             table_rows({{1, "2147483647 1 1 1 1 1 1 1 1"},
                                         {3, "1 1 1 1 1 1 1 1 -250001"},
                                         {5, "250000 -250000 1 1 1 1 1 1 1   the bounds themselves"},
                                         {7, "1 99999999999 1 1 1 1 1 1 1"},
                                         {9, "-4294967296 1 1 1 1 1 1 1 1"}},
                                        "1 2 3 4 5 6 7");
    write_file(text);
    const std::string output = read_and_capture();
    for (int row : {2, 4, 8, 10})
        EXPECT_NE(output.find("Bad king-safety row " + std::to_string(row) +
                              " in tarvo.rc (values from -250000 to 250000), using the built-in row.\n"),
                  std::string::npos)
            << row << "\n" << output;
    EXPECT_EQ(output.find("Bad king-safety row 6 "), std::string::npos) << output;
    EXPECT_EQ(output.find("Bad evaluation scale"), std::string::npos) << output;
    for (int r : {1, 3, 7, 9})
        for (int j = 0; j < 9; ++j) EXPECT_EQ(king_safety_table[r][j], saved_safety[r][j]) << r << " " << j;
    EXPECT_EQ(king_safety_table[5][0], 250000);
    EXPECT_EQ(king_safety_table[5][1], -250000);
    EXPECT_EQ(king_safety_table[0][0], 0);  // the sound rows are read as they stand
    EXPECT_EQ(king_safety_table[14][0], 14);
    EXPECT_STREQ(config_signature, "111");
    EXPECT_EQ(file_bytes("tarvo.rc"), text);
}

TEST_F(Config, ScalesAreGoodWhileTheirProductsFit) {
    struct Case {
        const char* scale;
        const char* first_proximity_row;  // pawn row, distances 1..7
        bool refused;
        int safety_14_8, pawn_proximity_1;  // king_safety_table[14][8] (built-in 900), proximity pawn 1
    } const cases[] = {
        // Beyond 100 and below 0 the products still fit.
        {"150", "40 20 10 3 1 1 0", false, 135000, 6000},
        {"-1", "40 20 10 3 1 1 0", false, -900, -40},
        {"0", "40 20 10 3 1 1 0", false, 0, 0},
        // 900 x 277.75 = 249975 fits, 900 x 278 = 250200 does not.
        {"277.75", "40 20 10 3 1 1 0", false, 249975, 11110},
        {"278", "40 20 10 3 1 1 0", true, 900, 40},
        {"-278", "40 20 10 3 1 1 0", true, 900, 40},
        // A proximity bonus may be any int, but its product must be one.
        {"0.5", "2000000000 20 10 3 1 1 0", false, 450, 1000000000},
        {"2", "2000000000 20 10 3 1 1 0", true, 900, 2000000000},
        {"1.0", "2147483647 20 10 3 1 1 0", false, 900, 2147483647},
        // Not finite.
        {"inf", "40 20 10 3 1 1 0", true, 900, 40},
        {"-inf", "40 20 10 3 1 1 0", true, 900, 40},
        {"nan", "40 20 10 3 1 1 0", true, 900, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        std::string text = DEFAULT_SETTINGS;
        text.replace(text.find("1.0\n"), 4, std::string(c.scale) + "\n");
        // The built-in king-safety rows, written out.
        std::map<int, std::string> rows;
        for (int r = 0; r < 15; ++r) {
            std::string row;
            for (int j = 0; j < 9; ++j) row += std::to_string(saved_safety[r][j]) + " ";
            rows[r] = row;
        }
        text += table_rows(rows, c.first_proximity_row);
        write_file(text);
        const std::string output = read_and_capture();
        EXPECT_EQ(output.find("Bad evaluation scale in tarvo.rc, using 1.0.\n") != std::string::npos, c.refused)
            << output;
        EXPECT_EQ(eval_scale, c.refused ? 1.0f : std::strtof(c.scale, nullptr));
        EXPECT_EQ(king_safety_table[14][8], c.safety_14_8);
        EXPECT_EQ(proximity_table[PROXIMITY_PAWN][1], c.pawn_proximity_1);
        EXPECT_EQ(file_bytes("tarvo.rc"), text);
        free_hash_tables();
        free_eval_cache();
        std::memcpy(proximity_table, saved_proximity, sizeof proximity_table);
        std::memcpy(king_safety_table, saved_safety, sizeof king_safety_table);
    }
}

// MemAvailable counts the page cache that the kernel gives up on demand; the
// free pages alone refuse tables that fit easily.
TEST_F(Config, MemoryCheckUsesWhatTheSystemCanGive) {
    struct Case {
        const char* report;
        uint64_t bytes;
    } const cases[] = {
        {"MemTotal:       16318540 kB\nMemFree:          180300 kB\nMemAvailable:   12817240 kB\n"
         "Buffers:          407700 kB\nCached:         11800000 kB\n",
         12817240ull * 1024},
        // A kernel too old to report it: no figure, the caller falls back.
        {"MemTotal:       16318540 kB\nMemFree:          180300 kB\nBuffers:          407700 kB\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        std::ofstream("meminfo") << c.report;
        EXPECT_EQ(reported_available_memory("meminfo"), c.bytes) << c.report;
    }
    EXPECT_EQ(reported_available_memory("no-such-file"), 0u);

    // On this machine: the figure the allocation checks against is the
    // kernel's MemAvailable, read just before and just after.
    const uint64_t before = reported_available_memory("/proc/meminfo");
    if (before == 0) GTEST_SKIP() << "no MemAvailable in /proc/meminfo";
    const uint64_t measured = available_memory_bytes();
    const uint64_t after = reported_available_memory("/proc/meminfo");
    const uint64_t slack = 64ull << 20;
    EXPECT_GE(measured + slack, std::min(before, after));
    EXPECT_LE(measured, std::max(before, after) + slack);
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

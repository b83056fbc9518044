// The learn files: creation at start, the record layout and the ring, and
// loading into the second table, also from damaged files.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "book/learning.h"
#include "config/config.h"
#include "search/tt.h"
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

namespace fs = std::filesystem;

class Learning : public ::testing::Test {
  protected:
    void SetUp() override {
        old_dir = fs::current_path();
        char dir_template[] = "/tmp/tarvo-learn-XXXXXX";
        dir = mkdtemp(dir_template);
        fs::current_path(dir);
        saved_size = tt_size;
        saved_table = tt_table2;
        tt_size = 64;
        tt_table2 = static_cast<TTEntry*>(std::calloc(tt_size, sizeof(TTEntry)));
        setup_start();
    }
    void TearDown() override {
        close_learn_files();
        std::free(tt_table2);
        tt_table2 = saved_table;
        tt_size = saved_size;
        fs::current_path(old_dir);
        fs::remove_all(dir);
    }
    static std::string quietly_open() {
        testing::internal::CaptureStdout();
        open_learn_files();
        return testing::internal::GetCapturedStdout();
    }
    static void learn(int score, int best, int depth) {
        testing::internal::CaptureStdout();
        learn_position(score, best, depth);
        testing::internal::GetCapturedStdout();
    }
    static std::vector<uint8_t> bytes(const char* name) {
        std::ifstream in(name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static uint32_t word(const std::vector<uint8_t>& b, size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
    }
    fs::path old_dir, dir;
    int saved_size = 0;
    TTEntry* saved_table = nullptr;
};

TEST_F(Learning, FilesAreCreatedOnce) {
    EXPECT_EQ(quietly_open(),
              "No standard learn file.\nNo crazyhouse learn file.\nNo suicide learn file.\nNo losers learn file.\n");
    for (const char* name : {"standard.lrn", "bug.lrn", "suicide.lrn", "losers.lrn"}) EXPECT_TRUE(fs::exists(name));
    close_learn_files();
    EXPECT_EQ(quietly_open(), "");
}

TEST_F(Learning, AFileThatCannotBeCreated) {
    // A folder of the file's name cannot be opened or created as a file.
    fs::create_directory("suicide.lrn");
    const std::string out = quietly_open();
    EXPECT_NE(out.find("No suicide learn file.\nError creating suicide learn file.\n"), std::string::npos) << out;
    setup_start(VARIANT_SUICIDE);
    testing::internal::CaptureStdout();
    learn_position(10, 3, 5);  // prints the record and writes nothing
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Learning score: 10  best: 3  depth:5  hash: ", 0), 0u);
    load_learned();
}

TEST_F(Learning, RecordLayout) {
    quietly_open();
    testing::internal::CaptureStdout();
    learn_position(-35, 7, 9);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Learning score: -35  best: 7  depth:9  hash: " +
                                                        [] {
                                                            char h[16];
                                                            std::snprintf(h, sizeof h, "%X", hash);
                                                            return std::string(h);
                                                        }() + "\n");
    std::vector<uint8_t> b = bytes("standard.lrn");
    ASSERT_EQ(b.size(), 28u);
    EXPECT_EQ(word(b, 0), 1u);  // count
    EXPECT_EQ(word(b, 4), 1u);  // slot
    EXPECT_EQ(b[8], 9);         // depth, white to move
    EXPECT_EQ(b[12], 7);        // best move
    EXPECT_EQ(word(b, 16), hash);
    EXPECT_EQ(word(b, 20), hold_hash);
    EXPECT_EQ(static_cast<int32_t>(word(b, 24)), -35);
    // Black to move sets bit 7 of the first byte; a depth above 127 keeps 127.
    side_to_move = BLACK;
    learn(5, 300, 200);
    b = bytes("standard.lrn");
    ASSERT_EQ(b.size(), 48u);
    EXPECT_EQ(b[28], 127 + 128);
    EXPECT_EQ(b[32], 300 & 255);
}

TEST_F(Learning, TheRingWrapsAfterFiftyThousand) {
    quietly_open();
    close_learn_files();
    // A full ring whose last slot is 50000.
    {
        std::fstream f("standard.lrn", std::ios::in | std::ios::out | std::ios::binary);
        const uint8_t header[8] = {0x50, 0xC3, 0, 0, 0x50, 0xC3, 0, 0};  // 50000, 50000
        f.write(reinterpret_cast<const char*>(header), 8);
    }
    quietly_open();
    learn(1, 2, 3);
    const std::vector<uint8_t> b = bytes("standard.lrn");
    ASSERT_EQ(b.size(), 28u);
    EXPECT_EQ(word(b, 0), 50000u);
    EXPECT_EQ(word(b, 4), 1u);
}

TEST_F(Learning, LoadingFillsTheSecondTable) {
    quietly_open();
    learn(44, 5, 6);
    const uint32_t key = hash;
    load_learned();
    const TTEntry& e = tt_table2[key % tt_size];
    EXPECT_EQ(e.hash, key);
    EXPECT_EQ(e.score, 44);
    EXPECT_EQ(e.depth, 6);
    EXPECT_EQ(e.move_index, 5);
    EXPECT_EQ(e.flags, BOUND_EXACT << 2);
    // Suicide and losers records load as upper bounds; depths from 64 up read
    // as negative.
    setup_start(VARIANT_LOSERS);
    side_to_move = BLACK;
    learn(-20, 1, 100);
    load_learned();
    const TTEntry& l = tt_table2[hash % tt_size];
    EXPECT_EQ(l.depth, 100 - 128);
    EXPECT_EQ(l.flags, TT_SIDE_BIT | BOUND_UPPER << 2);
}

TEST_F(Learning, DamagedFilesLoadWhatTheyCan) {
    quietly_open();
    close_learn_files();
    struct Case {
        std::vector<uint8_t> content;
        const char* what;
    } const cases[] = {
        {{}, "empty"},
        {{1, 2, 3}, "truncated header"},
        {{0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 9, 9, 9}, "count far beyond its records"},
        {{0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}, "negative count and slot"},
    };
    for (const auto& c : cases) {
        {
            std::ofstream f("standard.lrn", std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(c.content.data()), static_cast<std::streamsize>(c.content.size()));
        }
        quietly_open();
        load_learned();  // reads what is there, never past tt_table2
        learn(3, 4, 5);  // and the ring goes on from a sane header
        close_learn_files();
        const std::vector<uint8_t> b = bytes("standard.lrn");
        ASSERT_GE(b.size(), 28u) << c.what;
        EXPECT_LE(word(b, 0), 50000u) << c.what;
        EXPECT_GE(word(b, 4), 1u) << c.what;
        EXPECT_LE(word(b, 4), 50000u) << c.what;
    }
}

}  // namespace
}  // namespace tarvo::test

// The learn files: creation at start, the record layout and the ring, loading
// into the second table, and the user's files that are damaged or cannot be
// written: left alone byte for byte, with one line saying so.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "book/learning.h"
#include "control/clock.h"
#include "control/driver.h"
#include "control/game_record.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "core/settings.h"
#include "search/root_search.h"
#include "search/tt.h"
#include "support/board_fixture.h"
#include "support/eval_fixture.h"

namespace tarvo::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void put_word(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
Bytes header(uint32_t count, uint32_t slot) {
    Bytes b;
    put_word(b, count);
    put_word(b, slot);
    return b;
}
// A record as the file lays it out: first byte depth and side, byte 4 the move.
Bytes record(uint8_t first, uint8_t best, uint32_t key, uint32_t hold, uint32_t score) {
    Bytes b = {first, 0, 0, 0, best, 0, 0, 0};
    put_word(b, key);
    put_word(b, hold);
    put_word(b, score);
    return b;
}
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// A learn file of n plausible records (depth 5, hashes 1..n) under the header.
Bytes ring(uint32_t count, uint32_t slot, int n) {
    Bytes b = header(count, slot);
    b.reserve(8 + 20 * static_cast<size_t>(n));
    for (int k = 1; k <= n; ++k) b = std::move(b) + record(5, 0, static_cast<uint32_t>(k), 0, 0);
    return b;
}

void write_file(const char* name, const Bytes& content) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
}
Bytes bytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
uint32_t word(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Permissions bind root only through another user: while this lives, a test
// run as root acts as "nobody" (a test run as a user stays that user).
class AsAnotherUser {
  public:
    AsAnotherUser() : switched(geteuid() == 0) {
        if (switched) {
            EXPECT_EQ(seteuid(65534), 0);
        }
    }
    ~AsAnotherUser() {
        if (switched) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }

  private:
    bool switched;
};

constexpr const char* ALL_FILES[4] = {"standard.lrn", "bug.lrn", "suicide.lrn", "losers.lrn"};
const std::string LEFT_ALONE = "; it is left alone and nothing is learnt into it.\n";

class Learning : public ::testing::Test {
  protected:
    void SetUp() override {
        old_dir = fs::current_path();
        char dir_template[] = "/tmp/tarvo-learn-XXXXXX";
        dir = mkdtemp(dir_template);
        // Searchable by the other user of AsAnotherUser.
        fs::permissions(dir, fs::perms(0755));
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
        fs::permissions(dir, fs::perms(0755));
        fs::remove_all(dir);
    }
    // What open_learn_files says; as another user when asked.
    static std::string open_files(bool as_another_user = false) {
        testing::internal::CaptureStdout();
        if (as_another_user) {
            AsAnotherUser other;
            open_learn_files();
        } else {
            open_learn_files();
        }
        return testing::internal::GetCapturedStdout();
    }
    // What learn_position says.
    static std::string learn(int score, int best, int depth) {
        testing::internal::CaptureStdout();
        learn_position(score, best, depth);
        return testing::internal::GetCapturedStdout();
    }
    static std::string learning_line(int score, int best, int depth) {
        char line[128];
        std::snprintf(line, sizeof line, "Learning score: %d  best: %d  depth:%d  hash: %X\n", score, best, depth,
                      hash);
        return line;
    }
    // The other three files, sound and empty, open to any user.
    static void other_files_ready() {
        for (int i = 1; i < 4; ++i) {
            write_file(ALL_FILES[i], {});
            fs::permissions(ALL_FILES[i], fs::perms(0666));
        }
    }
    static bool table_is_empty() {
        for (int i = 0; i < tt_size; ++i)
            if (tt_table2[i].hash || tt_table2[i].score || tt_table2[i].depth || tt_table2[i].flags) return false;
        return true;
    }
    fs::path old_dir, dir;
    int saved_size = 0;
    TTEntry* saved_table = nullptr;
};

TEST_F(Learning, FilesAreCreatedOnce) {
    EXPECT_EQ(open_files(),
              "No standard learn file.\nNo crazyhouse learn file.\nNo suicide learn file.\nNo losers learn file.\n");
    for (const char* name : ALL_FILES) {
        EXPECT_TRUE(fs::exists(name));
        EXPECT_EQ(fs::file_size(name), 0u);
    }
    close_learn_files();
    EXPECT_EQ(open_files(), "");
}

TEST_F(Learning, FilesThatCannotBeCreated) {
    // A working folder that cannot be written: the files are missing and
    // cannot be made.
    fs::permissions(dir, fs::perms(0555));
    EXPECT_EQ(open_files(true),
              "No standard learn file.\nError creating standard learn file.\n"
              "No crazyhouse learn file.\nError creating crazyhouse learn file.\n"
              "No suicide learn file.\nError creating suicide learn file.\n"
              "No losers learn file.\nError creating losers learn file.\n");
    fs::permissions(dir, fs::perms(0755));
    for (const char* name : ALL_FILES) EXPECT_FALSE(fs::exists(name));
    setup_start(VARIANT_SUICIDE);
    EXPECT_EQ(learn(10, 3, 5), learning_line(10, 3, 5));  // prints the record and writes nothing
    load_learned();
    EXPECT_TRUE(table_is_empty());
    EXPECT_FALSE(fs::exists("suicide.lrn"));
}

TEST_F(Learning, RecordLayout) {
    open_files();
    EXPECT_EQ(learn(-35, 7, 9), learning_line(-35, 7, 9));
    Bytes b = bytes("standard.lrn");
    ASSERT_EQ(b.size(), 28u);
    EXPECT_EQ(word(b, 0), 1u);  // count
    EXPECT_EQ(word(b, 4), 1u);  // slot
    EXPECT_EQ(b[8], 9);         // depth, white to move
    EXPECT_EQ(b[12], 7);        // best move
    EXPECT_EQ(word(b, 16), hash);
    EXPECT_EQ(word(b, 20), hold_hash);
    EXPECT_EQ(static_cast<int32_t>(word(b, 24)), -35);
    for (size_t at : {9, 10, 11, 13, 14, 15}) EXPECT_EQ(b[at], 0) << at;  // reserved
    // Black to move sets bit 7 of the first byte. A depth beyond the field's
    // 63 keeps 63 (64..127 would read back as negative), and a move index
    // the byte cannot hold is written as no move (255).
    side_to_move = BLACK;
    learn(5, 300, 200);
    b = bytes("standard.lrn");
    ASSERT_EQ(b.size(), 48u);
    EXPECT_EQ(b[28], 63 + 128);
    EXPECT_EQ(b[32], 255);
    EXPECT_EQ(word(b, 0), 2u);
    EXPECT_EQ(word(b, 4), 2u);
}

TEST_F(Learning, ARecordTheSearchCannotUseIsNotWritten) {
    open_files();
    EXPECT_EQ(learn(1000000, 1, 5), learning_line(1000000, 1, 5) +
                                        "Not learnt: score 1000000 lies beyond the mate range.\n");
    EXPECT_EQ(learn(10, 1, 0), learning_line(10, 1, 0) + "Not learnt: depth 0 is no depth of a search.\n");
    EXPECT_EQ(fs::file_size("standard.lrn"), 0u);
    // The deepest mate scores a root search gives are kept.
    learn(999998, 1, 5);
    learn(-999998, 1, 5);
    EXPECT_EQ(fs::file_size("standard.lrn"), 48u);
}

TEST_F(Learning, TheRingWrapsAfterFiftyThousand) {
    other_files_ready();
    // One short of full: the 50000th record is appended.
    write_file("standard.lrn", ring(49999, 49999, 49999));
    open_files();
    learn(1, 2, 3);
    Bytes b = bytes("standard.lrn");
    ASSERT_EQ(b.size(), 8u + 20 * 50000);
    EXPECT_EQ(word(b, 0), 50000u);
    EXPECT_EQ(word(b, 4), 50000u);
    EXPECT_EQ(word(b, 8 + 20 * 49999 + 8), hash);
    // The next goes to slot 1 and the file grows no more.
    const Bytes before = b;
    learn(4, 5, 6);
    b = bytes("standard.lrn");
    ASSERT_EQ(b.size(), before.size());
    EXPECT_EQ(word(b, 0), 50000u);
    EXPECT_EQ(word(b, 4), 1u);
    EXPECT_EQ(b[8], 6);
    EXPECT_EQ(static_cast<int32_t>(word(b, 24)), 4);
    EXPECT_TRUE(std::equal(b.begin() + 28, b.end(), before.begin() + 28));  // the rest is as it was
    // A full ring whose last slot is 50000 goes on at slot 1.
    close_learn_files();
    write_file("standard.lrn", ring(50000, 50000, 50000));
    open_files();
    learn(1, 2, 3);
    b = bytes("standard.lrn");
    ASSERT_EQ(b.size(), 8u + 20 * 50000);
    EXPECT_EQ(word(b, 0), 50000u);
    EXPECT_EQ(word(b, 4), 1u);
}

TEST_F(Learning, ARecordPastTheCountIsOverwritten) {
    // What a write that stopped between the record and the header leaves: the
    // old header over one record more. The file is sound; the record is not
    // loaded and the next one takes its slot.
    other_files_ready();
    write_file("standard.lrn", header(0, 0) + record(5, 1, 7, 0, 33));
    EXPECT_EQ(open_files(), "");
    load_learned();
    EXPECT_TRUE(table_is_empty());
    learn(12, 3, 4);
    const Bytes b = bytes("standard.lrn");
    ASSERT_EQ(b.size(), 28u);
    EXPECT_EQ(word(b, 0), 1u);
    EXPECT_EQ(word(b, 4), 1u);
    EXPECT_EQ(word(b, 16), hash);
}

TEST_F(Learning, LoadingFillsTheSecondTable) {
    open_files();
    learn(44, 5, 6);
    const uint32_t key = hash;
    load_learned();
    const TTEntry& e = tt_table2[key % tt_size];
    EXPECT_EQ(e.hash, key);
    EXPECT_EQ(e.score, 44);
    EXPECT_EQ(e.depth, 6);
    EXPECT_EQ(e.move_index, 5);
    EXPECT_EQ(e.flags, BOUND_EXACT << 2);
    // Suicide and losers records load as upper bounds; a search deeper than
    // the field holds loads as 63.
    setup_start(VARIANT_LOSERS);
    side_to_move = BLACK;
    learn(-20, 1, 100);
    load_learned();
    const TTEntry& l = tt_table2[hash % tt_size];
    EXPECT_EQ(l.hash, hash);
    EXPECT_EQ(l.depth, 63);
    EXPECT_EQ(l.flags, TT_SIDE_BIT | BOUND_UPPER << 2);
}

// UCI's Learning option off: the learn files are neither written nor read.
TEST_F(Learning, TurnedOffNothingIsWrittenOrLoaded) {
    open_files();
    learn(44, 5, 6);
    const uint32_t key = hash;
    learning_enabled = 0;
    learn(12, 3, 7);
    EXPECT_EQ(fs::file_size("standard.lrn"), 28u);
    load_learned();
    EXPECT_NE(tt_table2[key % tt_size].hash, key);
    learning_enabled = 1;
    load_learned();
    EXPECT_EQ(tt_table2[key % tt_size].hash, key);
}

TEST_F(Learning, RecordsTheSearchCannotUseAreSkipped) {
    other_files_ready();
    struct Rec {
        uint8_t first;
        uint8_t best;
        uint32_t score;
        bool usable;
    } const recs[] = {
        {5, 1, 30, true},
        {5, 1, 0x80000000u, false},                      // once overflowed the driver
        {5, 1, 999999, false},                           // MATE - 1: a mate at the root itself
        {5, 1, static_cast<uint32_t>(-999999), false},
        {5, 1, 999998, true},                            // mate in one, the deepest a root sees
        {5, 1, static_cast<uint32_t>(-999998), true},
        {64, 1, 10, false},                              // reads as depth -64
        {127, 1, 10, false},                             // -1
        {128, 1, 10, false},                             // depth 0, black to move
        {63 + 128, 255, 10, true},                       // depth 63, black to move, no move
        {5, 1, 0x7fffffffu, false},
        {1, 9, static_cast<uint32_t>(-15), true},
    };
    const int n = static_cast<int>(std::size(recs));
    Bytes content = header(static_cast<uint32_t>(n), static_cast<uint32_t>(n));
    for (int k = 0; k < n; ++k)
        content = content + record(recs[k].first, recs[k].best, static_cast<uint32_t>(k + 1), 100 + k, recs[k].score);
    write_file("standard.lrn", content);
    EXPECT_EQ(open_files(),
              "Learn file standard.lrn has 7 records that cannot be used (the first, slot 2: score -2147483648 lies "
              "beyond the mate range); they are skipped.\n");
    load_learned();
    for (int k = 0; k < n; ++k) {
        const TTEntry& e = tt_table2[(k + 1) % tt_size];
        if (!recs[k].usable) {
            EXPECT_EQ(e.hash, 0u) << k;
            continue;
        }
        EXPECT_EQ(e.hash, static_cast<uint32_t>(k + 1)) << k;
        EXPECT_EQ(e.hold_hash, static_cast<uint32_t>(100 + k)) << k;
        EXPECT_EQ(e.score, static_cast<int32_t>(recs[k].score)) << k;
        EXPECT_EQ(e.depth, recs[k].first & 63) << k;
        EXPECT_EQ(e.flags & TT_SIDE_BIT, recs[k].first >> 7) << k;
        EXPECT_EQ(e.move_index, recs[k].best == 255 ? NO_MOVE_INDEX : recs[k].best) << k;
    }
    // The file is sound: learning goes on after its records, which stay.
    learn(7, 2, 8);
    const Bytes b = bytes("standard.lrn");
    ASSERT_EQ(b.size(), content.size() + 20);
    EXPECT_TRUE(std::equal(content.begin() + 8, content.end(), b.begin() + 8));
    EXPECT_EQ(word(b, 0), static_cast<uint32_t>(n + 1));
    EXPECT_EQ(word(b, 4), static_cast<uint32_t>(n + 1));
}

TEST_F(Learning, AnOverflowingScoreLoadsNothingAndTheFileIsKept) {
    // A record with score 0x80000000 once overflowed the driver's window.
    other_files_ready();
    const Bytes content = header(1, 1) + record(10, 1, 3, 0, 0x80000000u);
    write_file("standard.lrn", content);
    EXPECT_EQ(open_files(),
              "Learn file standard.lrn has 1 record that cannot be used (slot 1: score -2147483648 lies beyond the "
              "mate range); it is skipped.\n");
    EXPECT_EQ(bytes("standard.lrn"), content);
    load_learned();
    EXPECT_TRUE(table_is_empty());
    EXPECT_EQ(learn(3, 4, 5), learning_line(3, 4, 5));
    const Bytes b = bytes("standard.lrn");
    ASSERT_EQ(b.size(), 48u);
    EXPECT_EQ(word(b, 0), 2u);
    EXPECT_EQ(word(b, 4), 2u);
    EXPECT_TRUE(std::equal(content.begin() + 8, content.end(), b.begin() + 8));  // the user's record stays
}

// Files the engine refuses: each says so in one line at start-up and stays
// byte for byte as it was through the start-up, a load and a learn attempt.
TEST_F(Learning, FilesThatAreLeftAlone) {
    other_files_ready();
    std::mt19937 random(13);
    Bytes noise;
    for (int k = 0; k < 1000; ++k) noise.push_back(static_cast<uint8_t>(random() & 255));
    const Bytes two = record(5, 1, 1, 0, 10) + record(6, 2, 2, 0, 20);
    struct Case {
        const char* what;
        Bytes content;
        std::string line;
        bool read_only = false;
    } const cases[] = {
        // Damaged files found in use (a fourth kind, a record with an unusable
        // score, is in a sound file: AnOverflowingScoreLoadsNothingAndTheFileIsKept).
        {"five bytes", {1, 2, 3, 4, 5},
         "Learn file standard.lrn is damaged (5 bytes, too short for its 8-byte header)" + LEFT_ALONE},
        {"1000 random bytes", noise,
         "Learn file standard.lrn is damaged (header counts 273330258 records, the ring holds 50000)" + LEFT_ALONE},
        {"count 0x7fffffff", header(0x7fffffff, 1) + two,
         "Learn file standard.lrn is damaged (header counts 2147483647 records, the ring holds 50000)" + LEFT_ALONE},
        // And the rest of the rules.
        {"negative count", header(0x80000000u, 0xffffffffu),
         "Learn file standard.lrn is damaged (header counts -2147483648 records, the ring holds 50000)" + LEFT_ALONE},
        {"slot beyond the ring", header(2, 50001) + two,
         "Learn file standard.lrn is damaged (header's last slot is 50001, the ring has 50000)" + LEFT_ALONE},
        {"a broken record", header(2, 2) + two + Bytes{1, 2, 3},
         "Learn file standard.lrn is damaged (51 bytes are no 8-byte header and whole 20-byte records)" +
             LEFT_ALONE},
        {"fewer records than counted", header(3, 3) + two,
         "Learn file standard.lrn is damaged (header counts 3 records, the file holds 2)" + LEFT_ALONE},
        {"a slot the ring cannot have written", header(2, 1) + two,
         "Learn file standard.lrn is damaged (header's last slot 1 does not go with its 2 records)" + LEFT_ALONE},
        {"a count of none with a slot", header(0, 3) + two,
         "Learn file standard.lrn is damaged (header's last slot 3 does not go with its 0 records)" + LEFT_ALONE},
        {"more records than the ring", ring(50000, 7, 50001),
         "Learn file standard.lrn is damaged (50001 records, more than the ring of 50000)" + LEFT_ALONE},
        {"read-only and damaged", header(3, 3) + two,
         "Learn file standard.lrn is damaged (header counts 3 records, the file holds 2)" + LEFT_ALONE, true},
        // Sound but read-only: read, never written.
        {"read-only", header(2, 2) + two,
         "Learn file standard.lrn cannot be written (Permission denied); it is only read, and nothing is learnt "
         "into it.\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove("standard.lrn");
        write_file("standard.lrn", c.content);
        if (c.read_only) fs::permissions("standard.lrn", fs::perms(0444));
        EXPECT_EQ(open_files(c.read_only), c.line);
        EXPECT_EQ(bytes("standard.lrn"), c.content);
        std::memset(tt_table2, 0, sizeof(TTEntry) * tt_size);
        setup_start();
        load_learned();
        if (c.line.find("only read") != std::string::npos) {
            EXPECT_EQ(tt_table2[1].score, 10);
            EXPECT_EQ(tt_table2[2].score, 20);
        } else {
            EXPECT_TRUE(table_is_empty());
        }
        EXPECT_EQ(learn(3, 4, 5), learning_line(3, 4, 5));  // and nothing more
        EXPECT_EQ(learn(6, 7, 8), learning_line(6, 7, 8));
        close_learn_files();
        EXPECT_EQ(bytes("standard.lrn"), c.content);
        fs::permissions("standard.lrn", fs::perms(0644));
    }
}

TEST_F(Learning, AFolderInPlaceOfAFileIsLeftAlone) {
    other_files_ready();
    fs::create_directory("standard.lrn");
    write_file("standard.lrn/inside", {1, 2, 3});
    EXPECT_EQ(open_files(), "Learn file standard.lrn cannot be written (Is a directory)" + LEFT_ALONE);
    load_learned();
    EXPECT_TRUE(table_is_empty());
    EXPECT_EQ(learn(3, 4, 5), learning_line(3, 4, 5));
    close_learn_files();
    EXPECT_TRUE(fs::is_directory("standard.lrn"));
    EXPECT_EQ(bytes("standard.lrn/inside"), (Bytes{1, 2, 3}));
    EXPECT_EQ(std::distance(fs::directory_iterator("standard.lrn"), fs::directory_iterator()), 1);
}

TEST_F(Learning, AFileThatCannotBeReadIsLeftAlone) {
    other_files_ready();
    const Bytes content = header(1, 1) + record(5, 1, 1, 0, 10);
    write_file("standard.lrn", content);
    fs::permissions("standard.lrn", fs::perms(0));
    EXPECT_EQ(open_files(true), "Learn file standard.lrn cannot be read or written (Permission denied)" + LEFT_ALONE);
    load_learned();
    EXPECT_TRUE(table_is_empty());
    EXPECT_EQ(learn(3, 4, 5), learning_line(3, 4, 5));
    close_learn_files();
    fs::permissions("standard.lrn", fs::perms(0644));
    EXPECT_EQ(bytes("standard.lrn"), content);
}

TEST_F(Learning, AFileDamagedWhileTheEngineRunsIsLeftAlone) {
    other_files_ready();
    write_file("standard.lrn", header(1, 1) + record(5, 1, 1, 0, 10));
    EXPECT_EQ(open_files(), "");
    // Cut short behind the engine's back: the open file is the same file.
    const Bytes cut = {1, 0, 0, 0, 1};
    write_file("standard.lrn", cut);
    EXPECT_EQ(learn(3, 4, 5), learning_line(3, 4, 5) +
                                  "Learn file standard.lrn is damaged (5 bytes, too short for its 8-byte header)" +
                                  LEFT_ALONE);
    EXPECT_EQ(learn(3, 4, 5), learning_line(3, 4, 5));  // said once
    testing::internal::CaptureStdout();
    load_learned();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(table_is_empty());
    close_learn_files();
    EXPECT_EQ(bytes("standard.lrn"), cut);
}

TEST_F(Learning, AWriteThatFailsIsUndoneAndSaidOnce) {
    other_files_ready();
    const Bytes content = ring(100, 100, 100);
    write_file("standard.lrn", content);
    EXPECT_EQ(open_files(), "");
    // Files may grow to 10 bytes past the learn file: the record's write
    // stops half-way.
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = content.size() + 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string said = learn(3, 4, 5);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, saved_handler);
    EXPECT_EQ(said, learning_line(3, 4, 5) +
                        "Learn file standard.lrn could not be written (File too large); it is left as it was and "
                        "nothing more is learnt into it.\n");
    EXPECT_EQ(bytes("standard.lrn"), content);
    EXPECT_EQ(learn(3, 4, 5), learning_line(3, 4, 5));  // no second word, no write
    EXPECT_EQ(bytes("standard.lrn"), content);
    // Still read.
    load_learned();
    EXPECT_EQ(tt_table2[100 % 64].hash, 100u);
    EXPECT_EQ(tt_table2[100 % 64].depth, 5);
}

// That record in a decision: the position after b1a3 learnt with score
// 0x80000000 once overflowed the aspiration window, and the engine stopped
// at depth 2 with a "!!" move.
TEST(LearningInADecision, AnUnusableScoreIsNotSearchedWith) {
    prepare_eval();
    ensure_search_tables();
    tt_clear();
    xboard_mode = 0;
    post_thinking = 0;
    pondering = analyzing = 0;
    fixed_move_time = 100000000;
    move_time = 100000000;
    tc_increment = 0;
    computer_side = WHITE;
    const fs::path old_dir = fs::current_path();
    char dir_template[] = "/tmp/tarvo-learn-XXXXXX";
    const fs::path dir = mkdtemp(dir_template);
    fs::current_path(dir);
    const Bytes content = header(1, 1) + record(10 + 128, 0, 0x13edf39au, 0xc0ffee00u, 0x80000000u);
    write_file("standard.lrn", content);
    testing::internal::CaptureStdout();
    open_learn_files();
    testing::internal::GetCapturedStdout();

    setup("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    clear_game_record();
    game_result = RESULT_NONE;
    max_depth = 3;
    testing::internal::CaptureStdout();
    const Move move = decide_move();
    ply = 0;
    const std::string said = testing::internal::GetCapturedStdout();
    char text[MOVE_TEXT_SIZE];
    format_move_coord(move, text);
    EXPECT_STRNE(text, "b1a3") << said;
    EXPECT_EQ(said.find("!!"), std::string::npos) << said;
    EXPECT_EQ(completed_depth, 3) << said;
    EXPECT_LT(root_score, MATE_BOUND);

    close_learn_files();
    EXPECT_TRUE(std::equal(content.begin() + 8, content.end(), bytes("standard.lrn").begin() + 8));
    max_depth = 40;
    fs::current_path(old_dir);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tarvo::test

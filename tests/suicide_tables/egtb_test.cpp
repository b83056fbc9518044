// The suicide tables' probe, files and cache: entries located by hand for
// every symmetry the probe applies, positions no table covers, missing
// memory, file names and sizes, short, long, garbled and missing files,
// loading, and the least-recently-used cache.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/board_fixture.h"
#include "suicide_tables/egtb.h"

namespace tarvo::test {
namespace {

namespace fs = std::filesystem;

constexpr int MARK = 77;

// Each test runs in an empty folder with an "stb" folder and table memory
// filled with draws; the memory is freed afterwards.
class EgtbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old_dir = fs::current_path();
        char dir_template[] = "/tmp/tarvo-egtb-XXXXXX";
        dir = mkdtemp(dir_template);
        fs::current_path(dir);
        fs::create_directory("stb");
        egtb_free();
        ASSERT_TRUE(egtb_allocate());
        std::memset(two_piece_tables, 0, TWO_PIECE_TABLES_SIZE);
        build_key = -1;
        build_table = nullptr;
    }
    void TearDown() override {
        egtb_free();
        build_key = -1;
        build_table = nullptr;
        fs::current_path(old_dir);
        fs::remove_all(dir);
    }

    static int probe(const char* fen) {
        setup(fen, VARIANT_SUICIDE);
        return egtb_probe(side_to_move == WHITE);
    }
    static void write_bytes(const char* name, const std::vector<int8_t>& bytes) {
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // A three-piece file of draws with one marked entry.
    static void write_marked_table(const char* name, int offset, int mark = MARK) {
        std::vector<int8_t> bytes(THREE_PIECE_TABLE_SIZE, 0);
        bytes[offset] = static_cast<int8_t>(mark);
        write_bytes(name, bytes);
    }
    static std::string capture(const std::function<void()>& f) {
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }

    fs::path old_dir, dir;
};

struct LocatedCase {
    const char* what;
    const char* fen;
    const char* file;  // three-piece file, or nullptr for a two-piece entry
    int offset;
};

// Offsets worked out by hand from the table layout.
const LocatedCase LOCATED[] = {
    // knight h1 is mirrored to a1, the king to h8; block NK = 10, black to move
    {"mirror", "k7/8/8/8/8/8/8/7N b - -", nullptr, 10 * 4096 + 63},
    // pawn against pawn keeps white first; e2/d7 mirrored to d2/e7
    {"pawns", "8/3p4/8/8/8/8/4P3/8 w - -", nullptr, 2048 + 7 * 64 + 52},
    // knight b1 against pawn c7: the pawn becomes first, the board turns
    // round (f2, g8) and is mirrored (c2, b8); block PN = 1, pawn's side not to move
    {"exchange and turn", "8/2p5/8/8/8/8/8/1N6 w - -", nullptr, 4096 + 6 * 64 + 57},
    // king e4 against rook a1: the rook becomes first, no turn without pawns
    {"exchange", "8/8/8/8/4K3/8/8/r7 b - -", nullptr, 17 * 4096 + 2048 + 28},
    {"two kings", "8/8/8/8/8/8/8/K6k w - -", nullptr, 20 * 4096 + 2048 + 7},
    // white king a1 and rook h8 against knight c3: colours exchanged, the
    // pair in type order rook, king
    {"colours exchanged", "7R/8/8/8/8/2n5/8/K7 w - -", "stb/NRK.bin", 10 * 4096 + 63 * 64 + 0},
    // king e5 against pawn b2 and knight g1: turned round (d4; g7, b8), pair
    // in type order pawn, knight
    {"exchanged and turned", "8/8/8/4k3/8/8/1P6/6N1 w - -", "stb/KPN.bin", 15 * 4096 + 54 * 64 + 57},
    // rook g2 against knights b5, f5: mirrored, knights in scan order first
    {"mirrored pair", "8/8/8/1n3n2/8/8/6R1/8 b - -", "stb/RNN.bin", 5 * 4096 + 38 * 64 + 34},
    // a white pawn single is never turned round, only mirrored (f3 to c3)
    {"pawn single", "8/7q/p7/8/8/5P2/8/8 w - -", "stb/PPQ.bin", 131072 + 10 * 4096 + 47 * 64 + 48},
    // king met before rook: the pair is put in type order
    {"pair order", "2r5/8/8/8/3B4/8/8/1k6 b - -", "stb/BRK.bin", 15 * 4096 + 58 * 64 + 1},
};

TEST_F(EgtbTest, ProbeFindsTheEntryOfEverySymmetry) {
    for (const LocatedCase& c : LOCATED) {
        SCOPED_TRACE(c.what);
        if (c.file) {
            write_marked_table(c.file, c.offset);
            for (CacheSlot& slot : cache_slots) slot = {-1, 0};
        } else {
            std::memset(two_piece_tables, 0, TWO_PIECE_TABLES_SIZE);
            two_piece_tables[c.offset] = MARK;
        }
        EXPECT_EQ(probe(c.fen), MARK);
    }
}

TEST_F(EgtbTest, PositionsWithoutATableAreUnknown) {
    // Every file and entry holds a draw, so only "no table" can give -128.
    for (const char* name : {"stb/NNK.bin", "stb/KNN.bin", "stb/NKK.bin"}) write_marked_table(name, 0, 0);
    const char* fens[] = {
        "8/8/8/8/8/8/8/8 w - -",          // empty board
        "8/8/8/8/8/8/8/N7 w - -",         // one piece
        "8/8/8/8/8/8/8/N1K5 b - -",       // black has no piece
        "n1k5/8/8/8/8/8/8/8 w - -",       // white has no piece
        "8/8/8/8/8/8/8/N1K1N3 w - -",     // three white pieces
        "n1k5/8/8/8/8/8/8/N1K5 w - -",    // two against two
    };
    for (const char* fen : fens) EXPECT_EQ(probe(fen), TB_UNKNOWN) << fen;
    EXPECT_EQ(probe("n1k5/8/8/8/8/8/8/N7 w - -"), 0);  // the files are there
}

TEST_F(EgtbTest, ProbeWithoutTableMemoryIsUnknown) {
    write_marked_table("stb/NRK.bin", 10 * 4096 + 63 * 64, 5);
    egtb_free();
    EXPECT_EQ(probe("k7/8/8/8/8/8/8/7N b - -"), TB_UNKNOWN);
    EXPECT_EQ(probe("7R/8/8/8/8/2n5/8/K7 w - -"), TB_UNKNOWN);
    // The table being built is found without any cache.
    std::vector<int8_t> own(THREE_PIECE_TABLE_SIZE, 0);
    own[10 * 4096 + 63 * 64] = 9;
    build_key = 1 * 64 + 3 * 8 + 5;
    build_table = own.data();
    EXPECT_EQ(probe("7R/8/8/8/8/2n5/8/K7 w - -"), 9);
}

TEST_F(EgtbTest, ThreePieceFilesHaveTheirNameAndSize) {
    char name[12];
    three_piece_file_name(BLACK_KNIGHT, WHITE_ROOK, BLACK_KING, name);
    EXPECT_STREQ(name, "stb/NRK.bin");
    three_piece_file_name(WHITE_PAWN, BLACK_PAWN, WHITE_BISHOP, name);
    EXPECT_STREQ(name, "stb/PPB.bin");

    std::vector<int8_t> data(THREE_PIECE_TABLE_SIZE), back(THREE_PIECE_TABLE_SIZE, 0);
    for (int j = 0; j < THREE_PIECE_TABLE_SIZE; ++j) data[j] = static_cast<int8_t>(j * 31 % 255 - 128);
    EXPECT_EQ(write_three_piece_file(BLACK_KNIGHT, WHITE_ROOK, BLACK_KING, data.data()), 1);
    EXPECT_EQ(fs::file_size("stb/NRK.bin"), 262144u);
    EXPECT_EQ(read_three_piece_file(WHITE_KNIGHT, BLACK_ROOK, WHITE_KING, back.data()), 1);
    EXPECT_TRUE(back == data);
}

TEST_F(EgtbTest, ShortMissingAndUnwritableFilesFail) {
    std::vector<int8_t> buffer(THREE_PIECE_TABLE_SIZE, 0);
    std::string output = capture([&] { EXPECT_EQ(read_three_piece_file(3, 7, 5, buffer.data()), 0); });
    EXPECT_EQ(output, "");  // missing: silent

    for (int size : {THREE_PIECE_TABLE_SIZE - 1, 10 * 4096, 0}) {
        write_bytes("stb/NRK.bin", std::vector<int8_t>(size, 1));
        output = capture([&] { EXPECT_EQ(read_three_piece_file(3, 7, 5, buffer.data()), -1); });
        EXPECT_EQ(output, "Error reading stb/NRK.bin\n") << size;
    }

    fs::remove_all("stb");
    output = capture([&] { EXPECT_EQ(write_three_piece_file(3, 7, 5, buffer.data()), 0); });
    EXPECT_EQ(output, "");  // cannot be opened: silent

    if (fs::exists("/dev/full")) {
        fs::create_directory("stb");
        fs::create_symlink("/dev/full", "stb/NRK.bin");
        output = capture([&] { EXPECT_EQ(write_three_piece_file(3, 7, 5, buffer.data()), 0); });
        EXPECT_EQ(output, "Error writing stb/NRK.bin\n");
    }
}

TEST_F(EgtbTest, LoadReadsTheTwoPieceFile) {
    egtb_free();
    // Missing file: no message, but the memory is there for a build.
    std::string output = capture([] { EXPECT_EQ(egtb_load(), 0); });
    EXPECT_EQ(output, "");
    ASSERT_NE(two_piece_tables, nullptr);
    ASSERT_NE(three_piece_cache, nullptr);

    std::vector<int8_t> bytes(TWO_PIECE_TABLES_SIZE);
    for (int j = 0; j < TWO_PIECE_TABLES_SIZE; ++j) bytes[j] = static_cast<int8_t>(j % 200 - 100);
    write_bytes("stb/2pieces.bin", bytes);
    cache_slots[3] = {42, 7};
    cache_stamp = 9;
    build_key = 12;
    output = capture([] { EXPECT_EQ(egtb_load(), 1); });
    EXPECT_EQ(output,
              "Two-piece suicide endgame tables preloaded (using 84 kB of memory)\n"
              "Three-piece suicide endgame table cache 2048 kB\n");
    EXPECT_EQ(std::memcmp(two_piece_tables, bytes.data(), TWO_PIECE_TABLES_SIZE), 0);
    for (const CacheSlot& slot : cache_slots) EXPECT_EQ(slot.key, -1);
    EXPECT_EQ(cache_stamp, 0);
    EXPECT_EQ(build_key, -1);
}

// Bytes in which 127, which no table holds, turns up at random places, as in
// any file of other content.
std::vector<int8_t> random_bytes(int size) {
    std::vector<int8_t> bytes(static_cast<size_t>(size));
    uint32_t x = 12345;
    for (int8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<int8_t>(x >> 24);
    }
    return bytes;
}

std::string file_bytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(EgtbTest, TwoPieceFileThatIsNotTheTablesCountsAsMissing) {
    std::vector<int8_t> sound(TWO_PIECE_TABLES_SIZE);
    for (int j = 0; j < TWO_PIECE_TABLES_SIZE; ++j) sound[j] = static_cast<int8_t>(j % 200 - 100);
    std::vector<int8_t> longer = sound;
    longer.push_back(0);
    struct Case {
        const char* what;
        std::vector<int8_t> bytes;
        const char* line;
    } const cases[] = {
        {"one byte short", std::vector<int8_t>(sound.begin(), sound.end() - 1),
         "stb/2pieces.bin is shorter than the tables (86016 bytes) and is not used.\n"},
        {"empty", {}, "stb/2pieces.bin is shorter than the tables (86016 bytes) and is not used.\n"},
        {"one byte more", longer, "stb/2pieces.bin is longer than the tables (86016 bytes) and is not used.\n"},
        {"random content", random_bytes(TWO_PIECE_TABLES_SIZE),
         "stb/2pieces.bin holds bytes that are no table results and is not used.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes("stb/2pieces.bin", c.bytes);
        const std::string before = file_bytes("stb/2pieces.bin");
        const std::string output = capture([] { EXPECT_EQ(egtb_load(), 0); });
        EXPECT_EQ(output, c.line);
        // Nothing of it is kept, and the memory is there for a build.
        ASSERT_NE(two_piece_tables, nullptr);
        EXPECT_EQ(std::count(two_piece_tables, two_piece_tables + TWO_PIECE_TABLES_SIZE, TB_UNKNOWN),
                  TWO_PIECE_TABLES_SIZE);
        EXPECT_EQ(file_bytes("stb/2pieces.bin"), before);
    }
    fs::remove("stb/2pieces.bin");
    fs::create_directory("stb/2pieces.bin");
    std::string output = capture([] { EXPECT_EQ(egtb_load(), 0); });
    EXPECT_EQ(output, "Error reading stb/2pieces.bin\n");
}

TEST_F(EgtbTest, ThreePieceFileThatIsNoTableIsRefusedOnce) {
    // Rook g2 against knights b5 and f5 (stb/RNN.bin), mirrored.
    const char* fen = "8/8/8/1n3n2/8/8/6R1/8 b - -";
    std::vector<int8_t> longer(THREE_PIECE_TABLE_SIZE + 1, 0);
    struct Case {
        const char* what;
        std::vector<int8_t> bytes;
        const char* line;
    } const cases[] = {
        {"short", std::vector<int8_t>(5000, 4), "Error reading stb/RNN.bin\n"},
        {"one byte more", longer, "stb/RNN.bin is longer than a table (262144 bytes) and is not used.\n"},
        {"random content", random_bytes(THREE_PIECE_TABLE_SIZE),
         "stb/RNN.bin holds bytes that are no table results and is not used.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        egtb_free();
        ASSERT_TRUE(egtb_allocate());
        write_bytes("stb/RNN.bin", c.bytes);
        const std::string before = file_bytes("stb/RNN.bin");
        // Said once, however often the combination is probed.
        const std::string output = capture([&] {
            for (int i = 0; i < 3; ++i) EXPECT_EQ(probe(fen), TB_UNKNOWN);
        });
        EXPECT_EQ(output, c.line);
        for (const CacheSlot& slot : cache_slots) EXPECT_EQ(slot.key, -1);
        EXPECT_EQ(file_bytes("stb/RNN.bin"), before);
        // Once the engine writes the table anew the file is read again.
        std::vector<int8_t> table(THREE_PIECE_TABLE_SIZE, 0);
        table[5 * 4096 + 38 * 64 + 34] = 42;
        ASSERT_EQ(write_three_piece_file(WHITE_ROOK, BLACK_KNIGHT, BLACK_KNIGHT, table.data()), 1);
        EXPECT_EQ(probe(fen), 42);
    }
    // Otherwise a refusal lasts until the tables are loaded again.
    write_bytes("stb/RNN.bin", longer);
    for (CacheSlot& slot : cache_slots) slot = {-1, 0};
    capture([&] { EXPECT_EQ(probe(fen), TB_UNKNOWN); });
    write_marked_table("stb/RNN.bin", 5 * 4096 + 38 * 64 + 34, 42);
    EXPECT_EQ(probe(fen), TB_UNKNOWN);
    capture([] { egtb_load(); });
    EXPECT_EQ(probe(fen), 42);
}

// Nine combinations of a white knight on a1 against a black pair on c5 and
// e7, each file holding its own number everywhere.
struct Combination {
    const char* fen;
    const char* file;
    int key;
};
const Combination NINE[] = {
    {"8/4n3/8/2n5/8/8/8/N7 w - -", "stb/NNN.bin", 64 + 8 + 1},
    {"8/4k3/8/2n5/8/8/8/N7 w - -", "stb/NNK.bin", 64 + 8 + 5},
    {"8/4r3/8/2n5/8/8/8/N7 w - -", "stb/NNR.bin", 64 + 8 + 3},
    {"8/4q3/8/2n5/8/8/8/N7 w - -", "stb/NNQ.bin", 64 + 8 + 4},
    {"8/4n3/8/2b5/8/8/8/N7 w - -", "stb/NNB.bin", 64 + 8 + 2},
    {"8/4k3/8/2k5/8/8/8/N7 w - -", "stb/NKK.bin", 64 + 40 + 5},
    {"8/4r3/8/2k5/8/8/8/N7 w - -", "stb/NRK.bin", 64 + 24 + 5},
    {"8/4r3/8/2r5/8/8/8/N7 w - -", "stb/NRR.bin", 64 + 24 + 3},
    {"8/4q3/8/2r5/8/8/8/N7 w - -", "stb/NRQ.bin", 64 + 24 + 4},
};

class EgtbCache : public EgtbTest {
  protected:
    void SetUp() override {
        EgtbTest::SetUp();
        for (int j = 0; j < 9; ++j) write_bytes(NINE[j].file, std::vector<int8_t>(THREE_PIECE_TABLE_SIZE, j + 1));
    }
    static int slot_of(int key) {
        for (int j = 0; j < CACHE_SLOTS; ++j)
            if (cache_slots[j].key == key) return j;
        return -1;
    }
};

TEST_F(EgtbCache, NinthCombinationEvictsTheLeastRecentlyUsed) {
    for (int j = 0; j < 8; ++j) EXPECT_EQ(probe(NINE[j].fen), j + 1);
    for (int j = 0; j < 8; ++j) EXPECT_EQ(cache_slots[j].key, NINE[j].key);  // empty slots in order
    EXPECT_EQ(cache_stamp, 8);

    // A hit needs no file and makes the first table the most recent one.
    fs::remove(NINE[0].file);
    EXPECT_EQ(probe(NINE[0].fen), 1);

    EXPECT_EQ(probe(NINE[8].fen), 9);
    EXPECT_EQ(slot_of(NINE[1].key), -1);
    EXPECT_EQ(slot_of(NINE[8].key), 1);  // took the second table's slot
    EXPECT_EQ(slot_of(NINE[0].key), 0);

    // The evicted table comes back from its file in place of the next oldest.
    EXPECT_EQ(probe(NINE[1].fen), 2);
    EXPECT_EQ(slot_of(NINE[1].key), 2);
    EXPECT_EQ(slot_of(NINE[2].key), -1);
    EXPECT_EQ(probe(NINE[0].fen), 1);
}

TEST_F(EgtbCache, FailedReadsLeaveTheSlotEmptyAndAreTriedAgain) {
    EXPECT_EQ(probe(NINE[0].fen), 1);
    fs::remove(NINE[1].file);
    std::string output = capture([] { EXPECT_EQ(probe(NINE[1].fen), TB_UNKNOWN); });
    EXPECT_EQ(output, "");
    EXPECT_EQ(slot_of(NINE[1].key), -1);

    write_bytes(NINE[2].file, std::vector<int8_t>(5000, 3));
    output = capture([] { EXPECT_EQ(probe(NINE[2].fen), TB_UNKNOWN); });
    EXPECT_EQ(output, "Error reading stb/NNR.bin\n");
    EXPECT_EQ(slot_of(NINE[2].key), -1);

    // Other tables still come and stay; the one cached before is a hit.
    EXPECT_EQ(probe(NINE[3].fen), 4);
    EXPECT_NE(slot_of(NINE[3].key), -1);
    EXPECT_EQ(probe(NINE[0].fen), 1);
    EXPECT_EQ(slot_of(NINE[0].key), 0);

    // Once the missing file is there, the next probe reads it.
    write_bytes(NINE[1].file, std::vector<int8_t>(THREE_PIECE_TABLE_SIZE, 2));
    EXPECT_EQ(probe(NINE[1].fen), 2);
}

}  // namespace
}  // namespace tarvo::test

// The book loader's character rules, files that are no text book, and the
// choice of book moves with their annotations.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "book/book.h"
#include "control/game_record.h"
#include "core/settings.h"
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

namespace fs = std::filesystem;

// Each test writes its book into a fresh folder and loads it from there.
class Book : public ::testing::Test {
  protected:
    void SetUp() override {
        old_dir = fs::current_path();
        char dir_template[] = "/tmp/tarvo-book-XXXXXX";
        dir = mkdtemp(dir_template);
        fs::current_path(dir);
        setup_start();
        book_game_text[0] = '\0';
        std::memset(book_refusal_told, 0, sizeof book_refusal_told);
    }
    void TearDown() override {
        fs::current_path(old_dir);
        fs::remove_all(dir);
    }
    static void load(const std::string& text, const char* file = "normal.opn") {
        std::ofstream(file, std::ios::binary) << text;
        ASSERT_EQ(load_book(), 1);
    }
    // Plays moves as game moves, keeping the book's record of the game.
    static void play(std::initializer_list<const char*> moves) {
        for (const char* text : moves) {
            const Move m[1] = {find_move(text)};
            record_game_move(m, 0);
        }
    }
    // The distinct candidates the book offers and the number printed.
    static std::string probe_all(int* printed) {
        std::set<std::string> seen;
        *printed = 0;
        for (int i = 0; i < 200; ++i) {
            testing::internal::CaptureStdout();
            const Move m = probe_book();
            const std::string out = testing::internal::GetCapturedStdout();
            if (same_move(m, NO_MOVE)) break;
            std::sscanf(out.c_str(), "Book moves: %d", printed);
            char text[MOVE_TEXT_SIZE];
            format_move_coord(m, text);
            seen.insert(text);
        }
        std::string all;
        for (const auto& t : seen) all += (all.empty() ? "" : " ") + t;
        return all;
    }
    fs::path old_dir, dir;
};

TEST_F(Book, CharacterRules) {
    load("e2e4 e7e5\tg1f3\n"
         "\n"                               // an empty line is ignored
         "d2d4 /a comment with e2e4/ d7d5\n"  // the comment goes with its slashes
         "!c2c4 e7e5 ?g1f3 =b1c3 !!g2g3 ?!f2f4\n"
         "g1f3 d7d5");                      // no final line feed: not counted
    EXPECT_EQ(book_lines, 3);
    EXPECT_STREQ(book_text[0], "e2e4e7e5g1f3");
    EXPECT_STREQ(book_text[1], "d2d4d7d5");
    EXPECT_STREQ(book_text[2], "c2c4e7e5g1f3b1c3g2g3f2f4");
    // Each annotation marks the move after it; a second one in a row changes it.
    const uint8_t flags[6] = {1, 0, 2, 4, 5, 5};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(book_flags[2][k], flags[k]) << k;
    load("!?e2e4 ??d2d4\n");
    EXPECT_EQ(book_flags[0][0], 3);
    EXPECT_EQ(book_flags[0][1], 3);
}

TEST_F(Book, LimitsOfLinesAndFile) {
    // 50 moves on one line: only the first 160 characters are kept.
    std::string longline;
    for (int i = 0; i < 25; ++i) longline += "g1f3 f3g1 ";
    std::string text = longline + "\n";
    for (int i = 0; i < 4100; ++i) text += "e2e4\n";
    text += "!d2d4\n";  // an annotation on a line the tables do not hold
    load(text);
    EXPECT_EQ(std::strlen(book_text[0]), 160u);
    EXPECT_EQ(book_lines, BOOK_MAX_LINES);
    EXPECT_STREQ(book_text[BOOK_MAX_LINES - 1], "e2e4");
}

TEST_F(Book, MissingFile) {
    EXPECT_EQ(load_book(), 0);
    EXPECT_EQ(book_lines, 0);
    EXPECT_TRUE(same_move(probe_book(), NO_MOVE));
}

std::string file_bytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes no text holds (a NUL, other control characters, also inside a
// comment) make the file no book: one line the first time, no book for the
// variant, the file as it was. A sound book afterwards loads as ever.
TEST_F(Book, FileOfBinaryBytesIsNoBook) {
    const std::string sound_start = "e2e4 e7e5 g1f3\nd2d4 d7d5\n";
    const std::string cases[] = {
        sound_start + std::string("\x7f" "ELF\x02\x01\x01\0\0\0e2e4\xff\xfe\n", 17) + "c2c4 e7e5\n",
        sound_start + std::string("c2c4\0e7e5\n", 10),
        sound_start + "/ a comment \x01\x02 with control bytes /\ng1f3 d7d5\n",
        sound_start + "e2e4 \x1b[0m e7e5\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        std::ofstream("normal.opn", std::ios::binary) << text;
        for (int load = 0; load < 3; ++load) {
            testing::internal::CaptureStdout();
            EXPECT_EQ(load_book(), 1);  // the file is there
            EXPECT_EQ(testing::internal::GetCapturedStdout(),
                      load == 0 ? "normal.opn is not a text opening book and is not used.\n" : "");
            EXPECT_EQ(book_lines, 0);
            EXPECT_EQ(book_text[0][0], '\0');
            EXPECT_TRUE(same_move(probe_book(), NO_MOVE));
        }
        EXPECT_EQ(file_bytes("normal.opn"), text);
        // A sound book is read as ever, and a later bad one is told again.
        load(sound_start);
        EXPECT_EQ(book_lines, 2);
        EXPECT_STREQ(book_text[1], "d2d4d7d5");
    }
    // A folder in the book's place.
    std::filesystem::remove("normal.opn");
    std::filesystem::create_directory("normal.opn");
    testing::internal::CaptureStdout();
    EXPECT_EQ(load_book(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "normal.opn is not a text opening book and is not used.\n");
    EXPECT_EQ(book_lines, 0);
}

TEST_F(Book, CandidatesAndAnnotations) {
    int printed;
    // Two lines agreeing on e2e4: one move, counted once per line.
    load("e2e4 e7e5\ne2e4 c7c5\n");
    EXPECT_EQ(probe_all(&printed), "e2e4");
    EXPECT_EQ(printed, 2);
    // A preferred move pushes the others out.
    load("!e2e4 e7e5\nd2d4 d7d5\nc2c4 e7e5\n");
    EXPECT_EQ(probe_all(&printed), "e2e4");
    EXPECT_EQ(printed, 1);
    // A move to avoid is never played, at the root or later.
    load("?e2e4 e7e5\nd2d4 d7d5\n");
    EXPECT_EQ(probe_all(&printed), "d2d4");
    load("e2e4 ?e7e5\ne2e4 c7c5\n");
    play({"e2e4"});
    EXPECT_EQ(probe_all(&printed), "c7c5");
    // Lines that do not agree with the game give nothing.
    setup_start();
    book_game_text[0] = '\0';
    load("e2e4 e7e5\n");
    play({"d2d4"});
    EXPECT_EQ(probe_all(&printed), "");
}

TEST_F(Book, EveryVariantHasItsFile) {
    struct Case {
        Variant v;
        const char* file;
    } const cases[] = {{VARIANT_NORMAL, "normal.opn"}, {VARIANT_CRAZYHOUSE, "zh.opn"}, {VARIANT_BUGHOUSE, "bug.opn"},
                       {VARIANT_SUICIDE, "suicide.opn"}, {VARIANT_LOSERS, "losers.opn"}};
    for (const auto& c : cases) {
        setup_start(c.v);
        EXPECT_STREQ(book_file_name(), c.file);
    }
    // The strong style has books of its own for crazyhouse, suicide and losers.
    play_style = STYLE_STRONG;
    const Case strong_cases[] = {{VARIANT_NORMAL, "normal.opn"},
                                 {VARIANT_CRAZYHOUSE, "zh_strong.opn"},
                                 {VARIANT_BUGHOUSE, "bug.opn"},
                                 {VARIANT_SUICIDE, "suicide_strong.opn"},
                                 {VARIANT_LOSERS, "losers_strong.opn"}};
    for (const auto& c : strong_cases) {
        setup_start(c.v);
        EXPECT_STREQ(book_file_name(), c.file);
    }
    play_style = STYLE_CLASSIC;
    // Losers: a legal capture is compulsory for book moves too.
    setup("rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", VARIANT_LOSERS);
    book_ply = 2;
    std::strcpy(book_game_text, "e2e4d7d5");
    load("e2e4 d7d5 g1f3\ne2e4 d7d5 e4d5\n", "losers.opn");
    int printed;
    EXPECT_EQ(probe_all(&printed), "e4d5");
}

}  // namespace
}  // namespace tarvo::test

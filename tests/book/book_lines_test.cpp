// The opening books shipped in books/: every file loads whole, and every move
// of every line is a legal move of its variant, forced captures included.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "book/book.h"
#include "control/game_record.h"
#include "core/settings.h"
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

namespace fs = std::filesystem;

struct BookCase {
    Variant variant;
    const char* file;
    int min_lines;
    int min_plies, max_plies;
    int style = STYLE_CLASSIC;  // the style whose book the file is
};

// Names the file in failure messages instead of dumping the struct's bytes.
void PrintTo(const BookCase& c, std::ostream* os) { *os << c.file; }

const BookCase BOOK_CASES[] = {
    {VARIANT_NORMAL, "normal.opn", 250, 6, 16},   {VARIANT_CRAZYHOUSE, "zh.opn", 20, 6, 16},
    {VARIANT_BUGHOUSE, "bug.opn", 20, 6, 16},     {VARIANT_SUICIDE, "suicide.opn", 20, 4, 8},
    {VARIANT_LOSERS, "losers.opn", 20, 4, 8},     {VARIANT_SUICIDE, "suicide_strong.opn", 20, 4, 8, STYLE_STRONG},
    {VARIANT_CRAZYHOUSE, "zh_strong.opn", 20, 6, 16, STYLE_STRONG}, {VARIANT_LOSERS, "losers_strong.opn", 20, 4, 40, STYLE_STRONG},
};

fs::path books_dir() { return fs::path(TARVO_TEST_DATA_DIR) / ".." / "books"; }

// The move characters of each book line as read straight from the file, one
// entry per text line that holds a move: comments and annotations dropped.
std::vector<std::string> lines_in_file(const fs::path& path, bool* ends_with_line_feed) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    *ends_with_line_feed = !text.empty() && text.back() == '\n';
    std::vector<std::string> lines;
    std::string moves;
    bool in_comment = false;
    for (const char c : text) {
        if (in_comment || c == '/') {
            if (c == '/') in_comment = !in_comment;  // a comment runs to the next slash, line feeds too
        } else if (c == '\n') {
            if (!moves.empty()) lines.push_back(moves);
            moves.clear();
        } else if (c != ' ' && c != '\t' && c != '!' && c != '?' && c != '=') {
            moves += c;
        }
    }
    if (!moves.empty()) lines.push_back(moves);  // an unterminated last line, caught by the caller
    return lines;
}

// Loads the variant's shipped book with the engine's loader, which reads from
// the working directory.
void load_shipped_book(const BookCase& c) {
    const fs::path old_dir = fs::current_path();
    fs::current_path(books_dir());
    setup_start(c.variant);
    const int saved_style = play_style;
    play_style = c.style;
    const int opened = load_book();
    play_style = saved_style;
    fs::current_path(old_dir);
    ASSERT_EQ(opened, 1) << c.file << " not found in " << books_dir();
}

// The moves the side to move may play: legal moves, and in losers only the
// captures when a legal capture exists (suicide's generator applies its own
// forced-capture rule).
std::vector<std::string> playable_moves(std::vector<Move>& list) {
    list.assign(MAX_MOVES, Move{});
    bool legal_capture = false;
    if (variant == VARIANT_LOSERS) {
        captures_only = 1;
        generate_moves(list.data());
        for (int i = 0, n = move_count; i < n && !legal_capture; ++i) {
            make_move(list.data(), i);
            legal_capture = move_was_legal(list.data(), i, 1);
            unmake_move(list.data(), i);
        }
        captures_only = legal_capture ? 1 : 0;
    }
    generate_moves(list.data());
    const int n = move_count;
    if (variant != VARIANT_SUICIDE) captures_only = 0;
    list.resize(n);
    const int checked = in_check();
    std::vector<std::string> texts(n);
    for (int i = 0; i < n; ++i) {
        make_move(list.data(), i);
        if (move_was_legal(list.data(), i, checked)) {
            char t[MOVE_TEXT_SIZE];
            format_move_coord(list[i], t);
            texts[i] = t;
        }
        unmake_move(list.data(), i);
    }
    return texts;
}

class ShippedBook : public ::testing::TestWithParam<BookCase> {};

TEST_P(ShippedBook, LoadsEveryLineWhole) {
    const BookCase& c = GetParam();
    bool line_feed = false;
    const std::vector<std::string> expected = lines_in_file(books_dir() / c.file, &line_feed);
    EXPECT_TRUE(line_feed) << c.file << ": the last line has no line feed and would be lost";
    load_shipped_book(c);
    ASSERT_GE(book_lines, c.min_lines) << c.file;
    ASSERT_EQ(book_lines, static_cast<int>(expected.size())) << c.file << ": lines dropped or merged";
    std::set<std::string> seen;
    for (int i = 0; i < book_lines; ++i) {
        const std::string loaded = book_text[i];
        EXPECT_EQ(loaded, expected[i]) << c.file << " book line " << i + 1 << " was cut or changed";
        EXPECT_EQ(loaded.size() % 4, 0u) << c.file << " book line " << i + 1 << ": " << loaded;
        const int plies = static_cast<int>(loaded.size() / 4);
        EXPECT_GE(plies, c.min_plies) << c.file << " book line " << i + 1;
        EXPECT_LE(plies, c.max_plies) << c.file << " book line " << i + 1;
        EXPECT_TRUE(seen.insert(loaded).second) << c.file << " book line " << i + 1 << " repeats an earlier line";
    }
}

TEST_P(ShippedBook, EveryMoveIsLegal) {
    const BookCase& c = GetParam();
    load_shipped_book(c);
    ASSERT_GT(book_lines, 0);
    for (int line = 0; line < book_lines; ++line) {
        setup_start(c.variant);
        const std::string text = book_text[line];
        std::vector<std::vector<Move>> lists;
        std::vector<int> played;
        for (size_t at = 0; at + 4 <= text.size(); at += 4) {
            const std::string move = text.substr(at, 4);
            std::vector<Move> list;
            const std::vector<std::string> texts = playable_moves(list);
            int found = -1;
            for (size_t i = 0; i < texts.size() && found < 0; ++i)
                if (texts[i] == move) found = static_cast<int>(i);
            if (found < 0) {
                ADD_FAILURE() << c.file << " book line " << line + 1 << ", move " << at / 4 + 1 << " " << move
                              << " is not playable in " << placement_text();
                break;
            }
            lists.push_back(std::move(list));
            played.push_back(found);
            make_move(lists.back().data(), found);
        }
        for (size_t k = lists.size(); k-- > 0;) unmake_move(lists[k].data(), played[k]);
    }
}

// The book has to offer a move at the start: annotations must not rule out
// every first move.
TEST_P(ShippedBook, OffersAFirstMove) {
    const BookCase& c = GetParam();
    load_shipped_book(c);
    book_game_text[0] = '\0';
    testing::internal::CaptureStdout();
    const Move m = probe_book();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(same_move(m, NO_MOVE)) << c.file;
}

// One look-up of a book: after the game's moves the book must offer one of
// the moves, chosen among as many candidates (one per line that agrees).
struct BookChoice {
    std::vector<const char*> game;
    std::set<std::string> moves;
    int candidates;
};

void expect_book_choices(Variant v, const std::vector<BookChoice>& choices) {
    for (const BookChoice& c : choices) {
        setup_start(v);
        book_game_text[0] = '\0';
        for (const char* text : c.game) {
            const Move m[1] = {find_move(text)};
            record_game_move(m, 0);
        }
        testing::internal::CaptureStdout();
        const Move m = probe_book();
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_FALSE(same_move(m, NO_MOVE)) << book_game_text;
        char text[MOVE_TEXT_SIZE];
        format_move_coord(m, text);
        EXPECT_EQ(c.moves.count(text), 1u) << book_game_text << ": " << text;
        EXPECT_EQ(printed, "Book moves: " + std::to_string(c.candidates) + "\n") << book_game_text;
    }
}

// The strong style's suicide book: White opens 1.e3 and answers every reply
// the book knows; Black answers 1.e3 only with the replies that hold best,
// and after 2.Ba6 takes back with the knight.
TEST(StrongSuicideBook, BlackKeepsToItsReplies) {
    load_shipped_book({VARIANT_SUICIDE, "suicide_strong.opn", 0, 0, 0, STYLE_STRONG});
    expect_book_choices(VARIANT_SUICIDE, {
        {{}, {"e2e3"}, 17},
        {{"e2e3"}, {"e7e6", "g7g5"}, 5},
        {{"e2e3", "e7e6", "f1a6"}, {"b8a6"}, 1},
        {{"e2e3", "g7g5", "f1a6"}, {"b8a6"}, 1},
        {{"e2e3", "d7d5"}, {"f1a6"}, 1},  // White still answers the replies Black avoids
        {{"e2e3", "e7e6"}, {"b2b4", "f1a6"}, 3},
    });
}

// The strong style's losers book: White keeps to the first and second moves
// that won, Black answers 1.e3 only with 1...e6 and 2.Qh5 only with 2...a6,
// and the moves that beat this engine's White are played but not answered
// with the same moves when the book is Black.
TEST(StrongLosersBook, KeepsToTheLinesThatHold) {
    load_shipped_book({VARIANT_LOSERS, "losers_strong.opn", 0, 0, 0, STYLE_STRONG});
    expect_book_choices(VARIANT_LOSERS, {
        {{}, {"e2e3", "a2a3"}, 7},
        {{"e2e3"}, {"e7e6"}, 11},
        {{"e2e3", "e7e6"}, {"g1h3", "d2d3"}, 3},
        {{"e2e3", "e7e6", "d1h5"}, {"a7a6"}, 4},
        // the forced win goes on after either capture order and either fifth move
        {{"e2e3", "e7e6", "d1h5", "a7a6", "f1a6", "b8a6", "h5h7", "h8h7", "b2b3"}, {"h7h2"}, 1},
        {{"e2e3", "e7e6", "b1c3"}, {"b8c6"}, 1},  // not 2...Ba3, which lost to White's book
        {{"e2e3", "e7e6", "g1h3", "b7b5", "f1b5", "d8g5"}, {"b5d7", "h3g5"}, 3},
        {{"e2e3", "d7d6"}, {"d2d3"}, 1},  // White still answers the replies Black avoids
        {{"g1h3"}, {"g8h6"}, 1},
        {{"g1f3"}, {"e7e5"}, 2},
    });
}

// Each line of the strong crazyhouse book serves one side and marks the other
// side's moves as only followed: White always opens 1.e4, and Black keeps to
// its own replies whatever the White lines hold.
TEST(StrongCrazyhouseBook, EachSideKeepsToItsOwnLines) {
    load_shipped_book({VARIANT_CRAZYHOUSE, "zh_strong.opn", 0, 0, 0, STYLE_STRONG});
    expect_book_choices(VARIANT_CRAZYHOUSE, {
        {{}, {"e2e4"}, 27},
        {{"e2e4"}, {"e7e6"}, 8},  // not the 1...Nc6, 1...d5 or 1...e5 of the White lines
        {{"d2d4"}, {"d7d5"}, 56},
        {{"d2d4", "d7d5", "c1f4"}, {"c8f5", "c8g4"}, 12},  // never 2...Nc6
        {{"e2e4", "b8c6"}, {"g1f3"}, 4},  // not 2.Nc3, which lost its games
        {{"e2e4", "b8c6", "g1f3", "e7e5"}, {"f1c4"}, 3},  // not 3.Nc3
        {{"e2e4", "d7d5"}, {"e4d5"}, 12},
        {{"e2e4", "e7e6"}, {"d2d4"}, 2},  // the 2.Nc3 of the Black lines is only followed
    });
}

INSTANTIATE_TEST_SUITE_P(AllVariants, ShippedBook, ::testing::ValuesIn(BOOK_CASES),
                         [](const ::testing::TestParamInfo<BookCase>& param_info) {
                             std::string name = param_info.param.file;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace tarvo::test

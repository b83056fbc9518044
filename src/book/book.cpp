// Opening books: the loader with its comment and annotation rules, and the
// look-up that picks one continuation of the lines agreeing with the game.
#include "book/book.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_gen.h"
#include "board/notation.h"
#include "board/setup.h"
#include "core/data_files.h"
#include "core/input_line.h"
#include "core/output.h"
#include "core/settings.h"

namespace tarvo {

char book_text[BOOK_MAX_LINES][BOOK_LINE_CHARS + 1];
uint8_t book_flags[BOOK_MAX_LINES][BOOK_FLAG_ENTRIES];
int book_lines;
int book_enabled = 1;
DataPlace book_place = PLACE_NONE;
int book_refusal_told[BOOK_FILES];
char book_game_text[BOOK_GAME_TEXT_SIZE];
static_assert(VARIANT_LOSERS + 1 == BOOK_FILES, "one book file per variant code");

const char* book_file_name() {
    switch (variant) {
        // The strong style keeps books of its own, drawn from its games: in
        // suicide, for one, Black stays out of the replies to 1.e3 that lose.
        case VARIANT_CRAZYHOUSE: return play_style == STYLE_STRONG ? "zh_strong.opn" : "zh.opn";
        case VARIANT_BUGHOUSE: return "bug.opn";
        case VARIANT_SUICIDE: return play_style == STYLE_STRONG ? "suicide_strong.opn" : "suicide.opn";
        case VARIANT_LOSERS: return play_style == STYLE_STRONG ? "losers_strong.opn" : "losers.opn";
        default: return "normal.opn";
    }
}

namespace {

// A control character that no text holds: a book with one is some other kind
// of file. Blanks, tabs, line ends, form feeds and the end-of-file mark of
// old DOS texts (Ctrl-Z) are text.
bool binary_byte(int c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != 0x1A) || c == 0x7F;
}

void clear_book() {
    std::memset(book_flags, 0, sizeof book_flags);
    std::memset(book_text, 0, sizeof book_text);
    book_lines = 0;
}

}  // namespace

int load_book() {
    clear_book();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    char name[DATA_PATH_SIZE];
    std::FILE* file = open_data_file(book_file_name(), "r", name, &book_place);
    if (!file) return 0;

    int line = 0, stored = 0;
    bool after_annotation = false, refused = false;
    for (int c; !refused && (c = std::fgetc(file)) != EOF;) {
        if (binary_byte(c)) {
            refused = true;
            break;
        }
        switch (c) {
            case '\n':
                if (stored > 0) {
                    ++line;
                    stored = 0;
                }
                after_annotation = false;
                break;
            case '/':  // a comment runs to the next slash
                while ((c = std::fgetc(file)) != EOF && c != '/') {
                    if (binary_byte(c)) {
                        refused = true;
                        break;
                    }
                }
                break;
            case ' ':
            case '\t':
                after_annotation = false;
                break;
            case '!':
            case '?':
            case '=': {
                // The annotation marks the move that follows it.
                uint8_t flag;
                if (c == '=')
                    flag = 4;
                else if (c == '!')
                    flag = after_annotation ? 5 : 1;
                else
                    flag = after_annotation ? 3 : 2;
                if (line < BOOK_MAX_LINES) book_flags[line][(stored + 1) / 4] = flag;
                after_annotation = true;
                break;
            }
            default:
                if (stored < BOOK_LINE_CHARS && line < BOOK_MAX_LINES) book_text[line][stored++] = static_cast<char>(c);
                after_annotation = false;
                break;
        }
    }
    // A folder, or a file that fails half-way, gives no book either.
    refused = refused || std::ferror(file);
    std::fclose(file);
    if (refused) {
        // Nothing of it is used; the line comes once, not at every new game.
        clear_book();
        if (!book_refusal_told[variant]) out("%s is not a text opening book and is not used.\n", name);
        book_refusal_told[variant] = 1;
        return 1;
    }
    book_refusal_told[variant] = 0;
    // Lines past the last one the tables hold were read but not kept.
    book_lines = line < BOOK_MAX_LINES ? line : BOOK_MAX_LINES;
    return 1;
}

Move probe_book() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    if (!book_enabled) return NO_MOVE;
    Move list[MAX_MOVES];
    // In losers a legal capture is compulsory, for book moves as for any other.
    const int n = generate_allowed_moves(list, 1);
    const int checked = in_check();
    char texts[MAX_MOVES][MOVE_TEXT_SIZE];
    for (int i = 0; i < n; ++i) format_move_coord(list[i], texts[i]);

    Move candidates[BOOK_MAX_LINES];
    int count = 0;
    bool preferred = false;
    const size_t played = static_cast<size_t>(book_ply) * 4;
    if (book_ply < 0 || book_ply >= BOOK_FLAG_ENTRIES) return NO_MOVE;
    for (int line = 0; line < book_lines; ++line) {
        if (book_ply > 0 && std::strncmp(book_text[line], book_game_text, played) != 0) continue;
        if (std::strlen(book_text[line]) < played) continue;
        const uint8_t flag = book_flags[line][book_ply];
        if (flag == 2 || flag == 5) continue;  // a move to avoid
        if (flag == 1 && !preferred) {
            preferred = true;  // marked moves push all others out
            count = 0;
        }
        if (preferred && flag != 1) continue;
        const char* text = book_text[line] + played;
        for (int i = 0; i < n; ++i) {
            if (std::strncmp(texts[i], text, 4) != 0 || texts[i][4] != '\0') continue;
            make_move(list, i);
            const int legal = move_was_legal(list, i, checked);
            unmake_move(list, i);
            if (legal && count < BOOK_MAX_LINES) candidates[count++] = list[i];
        }
    }
    if (count == 0) return NO_MOVE;
    out("Book moves: %d\n", count);
    return candidates[std::rand() % count];
}

bool book_command() {
    out("\nName of PGN book: ");
    if (!read_input_line()) return false;
    // Only the text books are read by this engine; a PGN book is never
    // loaded, and the game goes on either way.
    std::FILE* file = std::fopen(input_line, "r");
    if (file) {
        std::fclose(file);
        out("Error opening binbook.\n");
    } else {
        out("PGN book not found!\n");
    }
    return true;
}

}  // namespace tarvo

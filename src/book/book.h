// Floor 4 (book/): may include core/, board/, eval/, suicide_tables/, search/
// and partner/.
// The plain-text opening books, one per variant: loading, the look-up of a
// book move for the game so far, and the "book" command.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "core/data_files.h"

namespace tarvo {

constexpr int BOOK_MAX_LINES = 4000;
constexpr int BOOK_LINE_CHARS = 160;  // move characters kept per line
constexpr int BOOK_FLAG_ENTRIES = 41;

// Move characters of each book line (four per move, no separators).
extern char book_text[BOOK_MAX_LINES][BOOK_LINE_CHARS + 1];
// Annotation of move k of each line: 0 none, 1 "!", 2 "?", 3 "!?" or "??",
// 4 "=", 5 "!!" or "?!".
extern uint8_t book_flags[BOOK_MAX_LINES][BOOK_FLAG_ENTRIES];
extern int book_lines;
constexpr int BOOK_FILES = 5;
constexpr int BOOK_GAME_TEXT_SIZE = 256;
// The game's moves so far in the books' text (four characters a move), which
// the look-up compares with the lines; the game record writes it.
extern char book_game_text[BOOK_GAME_TEXT_SIZE];
// By variant code, one per book file: its refusal (a file that is no text
// book) has been reported since it last loaded, so that it is not reported
// again at every new game.
extern int book_refusal_told[BOOK_FILES];

// The book file of the variant in force ("normal.opn", "zh.opn", "bug.opn",
// "suicide.opn", "losers.opn"; the strong style's own "zh_strong.opn",
// "suicide_strong.opn" and "losers_strong.opn"), looked for in the data
// folders (core/data_files.h).
const char* book_file_name();
// Where load_book last found its file (PLACE_NONE: nowhere).
extern DataPlace book_place;
// Reads the variant's book from the first data folder that has it; returns
// 0 when no folder has a file of its name that opens. A file
// with bytes no text holds (or that cannot be read) gives no book and, the
// first time, a line that says so; it still counts as found (1).
int load_book();
// 0 when the books are not to be used (UCI's OwnBook off): probe_book then
// finds nothing. 1 at start-up.
extern int book_enabled;
// A move of the book for the game so far, or NO_MOVE.
Move probe_book();
// The "book" command: asks for a PGN book, which this engine cannot read.
// Returns false when the input ended before the name (the caller then shuts
// the engine down).
bool book_command();

}  // namespace tarvo

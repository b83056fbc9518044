// Learning: deeply searched positions are kept in one learn file per variant
// family (a ring of 50000 records) and loaded into the second transposition
// table before later searches.
#pragma once

#include <cstdio>

namespace tarvo {

constexpr int LEARN_CAPACITY = 50000;
constexpr int LEARN_HEADER_SIZE = 8;
constexpr int LEARN_RECORD_SIZE = 20;

// The open learn files: standard, crazyhouse and bughouse, suicide, losers
// (null when a file could not be opened or created).
extern std::FILE* learn_files[4];

// Opens the four learn files in the working directory, creating missing ones,
// with the start-up messages.
void open_learn_files();
// Closes them (at quit).
void close_learn_files();
// Appends a record of the current position (score from the side to move's
// view, best move index, depth) to the variant's learn file.
void learn_position(int score, int move_index, int depth);
// Copies every record of the variant's learn file into tt_table2.
void load_learned();

}  // namespace tarvo

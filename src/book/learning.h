// Learning: deeply searched positions are kept in one learn file per variant
// family (a ring of 50000 records) and loaded into the second transposition
// table before later searches.
//
// A learn file is the user's: the engine writes into it only while it is
// sound. At start-up each file is checked once (open_learn_files), and again
// before every load and every write:
// - missing: created empty, with the start-up lines that say so;
// - empty: a new file, sound;
// - otherwise sound when it is a regular file of 8 + 20 x n bytes, n at most
//   50000, whose header counts 0..50000 records, no more than the file holds,
//   with the last slot the ring can have written after them (0 for none, the
//   count while the ring is not full, 1..50000 once it is). Records beyond
//   the count are allowed: they are what a write leaves behind when it stops
//   between the record and the header, and the next record overwrites them.
// A file that is not sound is damaged, or no regular file: it is neither read
// nor written for the whole run (its records cannot be trusted either), and
// one line says which file is left alone and why. A sound file that cannot
// be opened for writing (read-only) is read and loaded but never written.
// Within a sound file every record is checked before use (usable depth and
// score); one that fails is skipped and the rest load. A write that fails is
// undone, reported once, and nothing more is written into that file.
#pragma once

#include <cstdio>

namespace tarvo {

constexpr int LEARN_CAPACITY = 50000;
constexpr int LEARN_HEADER_SIZE = 8;
constexpr int LEARN_RECORD_SIZE = 20;
// The depths a record can hold: bits 0-6 read as a signed 7-bit number
// (the file layout), of which only 1..63 are depths of a search. Deeper searches are
// written as 63.
constexpr int LEARN_MAX_DEPTH = 63;

// The open learn files: standard, crazyhouse and bughouse, suicide, losers
// (null when a file is missing and could not be created, or is left alone).
extern std::FILE* learn_files[4];
// 1 when the open file may be written, 0 when it is only read.
extern int learn_file_writable[4];

// Opens the four learn files in learn_folder (core/data_files.h), creating
// missing ones, with the start-up messages, and checks each.
void open_learn_files();
// Closes them (at quit).
void close_learn_files();
// 0 when the learn files are neither read nor written (UCI's Learning off).
// 1 at start-up.
extern int learning_enabled;
// Appends a record of the current position (score from the side to move's
// view, best move index, depth) to the variant's learn file.
void learn_position(int score, int move_index, int depth);
// Copies every usable record of the variant's learn file into tt_table2.
void load_learned();

}  // namespace tarvo

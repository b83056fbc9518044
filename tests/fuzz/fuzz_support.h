// What the fuzz targets share: a private working folder per process, quiet
// standard output, files written from the input, a copy of the engine's
// state to start every input from, and small search limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "board/position.h"
#include "board/setup.h"

namespace tarvo::fuzz {

// Creates an empty folder of its own under $TMPDIR (or /tmp), removed when
// the process ends, where the engine's files live. libFuzzer's own paths
// stay relative to the folder the fuzzer was started in: unless the command
// line names an -artifact_prefix, findings are written there.
void make_private_folder(int* argc, char*** argv);
// While one lives, the private folder is the working folder.
struct InPrivateFolder {
    InPrivateFolder();
    ~InPrivateFolder();
    InPrivateFolder(const InPrivateFolder&) = delete;
    InPrivateFolder& operator=(const InPrivateFolder&) = delete;
};
// Sends standard output to /dev/null, unless TARVO_FUZZ_OUTPUT is set (to
// watch what the engine says while replaying one input).
void quiet_output();
// Writes (or replaces) a file in the working folder.
void write_file(const char* name, const void* data, size_t size);
void write_file(const char* name, const std::string& text);
// Copies the shipped opening books into the working folder.
void copy_books();
// Writes a tarvo.rc with tables small enough to clear for every input.
void write_small_config();
// The start-up a target needs, in the private folder: quiet output, small
// configuration and tables, hash keys, the books, the learn files and the
// start position.
void start_engine_quietly(int* argc, char*** argv);
// Standard input becomes the file input.txt of the current folder, which
// set_standard_input fills with each input and rewinds.
void make_standard_input_a_file();
void set_standard_input(const void* data, size_t size);

// Copies of every variable of the engine that one input may change (the
// position, the game, the interface, clock, driver, partner, book and
// configuration state, the protocol and style), and the way back to that
// copy. The restore also gives the tables their sizes back and empties them
// and the evaluation cache, and opens new, empty learn files in the working
// folder.
void save_engine_state();
void restore_engine_state();

// Search limits that keep one input cheap: the depth limit, the time of a
// move and the perft depth are pulled down to these.
constexpr int FUZZ_MAX_DEPTH = 3;
constexpr int FUZZ_MOVE_TIME_CS = 50;
constexpr int FUZZ_PERFT_DEPTH = 2;
void cap_search_limits(int depth);

// Whether the move (from a book, a decision, ...) is a legal move of the
// position on the board.
bool is_legal_move(const Move& move);
// How many moves of a line of n moves are legal in a row, from the root of
// the search whose principal variation (row 1 of pv_table) is printed now:
// the printers print while the root move is made or not
// (move_stands_on_board), so a root move that stands on the board is taken
// back first. Move i of the line is the legal move m (from
// generate_legal_moves) for which is_move(i, m) holds. Every move is taken
// back afterwards and the root move made again: the position and the
// generator's flags are left as they were (a failure says so otherwise).
// A root position that is no playable one (which only edit mode leaves)
// counts as all legal: it has no legal lines to judge.
int legal_moves_from_root(int n, const std::function<bool(int, const Move&)>& is_move);
// What disagrees in the position's own records, or nullptr: the frame around
// the board, the piece list against the board and the hands' counts; when
// full, also a square of the board with no piece and not empty, the side to
// move, the en-passant square, the fifty-move count, the king squares (where
// kings are royal) and the incremental hashes against fresh ones.
const char* position_fault(bool full);
// The position with the game ply, for comparing before and after. Left out:
// slot 0 of the piece list, which is never read, and captures_only, the
// generator's working flag (the suicide generator sets it itself).
struct PositionCopy {
    PositionState state;
    int ply_;
    static PositionCopy take();
    bool operator==(const PositionCopy& other) const;
    // The names of the variables that differ, for the failure message.
    std::string differences(const PositionCopy& other) const;
};

// Stops the process with a message on standard error: an invariant of the
// engine failed (libFuzzer reports the abort with the input).
[[noreturn]] void fail(const char* what);

}  // namespace tarvo::fuzz

// Fuzz target: the suicide tables loaded from files made from the input,
// probed for a position of two to four pieces, and used by a short suicide
// decision (whose searches and proof-number search probe them after
// captures); the decision must play a legal move.
//
// Input: a flags byte (1: write stb/2pieces.bin, 2: write the three-piece
// files the position and its captures read, 4: cut each file short, 8:
// black to move), a byte for the number of pieces (2 + its value mod 3),
// then a piece code byte and a square byte (mod 64, a1 = 0) per piece, then
// the pattern that fills the files, repeated to their length.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/setup.h"
#include "control/clock.h"
#include "control/driver.h"
#include "control/game_record.h"
#include "core/decision_state.h"
#include "core/platform.h"
#include "fuzz_support.h"
#include "suicide_tables/egtb.h"

using namespace tarvo;

namespace {

enum : uint8_t { WRITE_TWO = 1, WRITE_THREE = 2, SHORT_FILES = 4, BLACK_TO_MOVE = 8 };

// A file of size bytes (fewer when cut short) filled with the pattern.
void write_pattern_file(const char* name, const std::vector<int8_t>& pattern, size_t size, bool cut_short) {
    if (cut_short) size = pattern.size() * 37 % size;
    std::vector<int8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = pattern[i % pattern.size()];
    fuzz::write_file(name, bytes.data(), bytes.size());
}

// The three-piece file the probe reads for the pieces on the board, or ""
// when it reads none; the piece on skip (a square) counts as taken.
std::string three_piece_file_for(int skip) {
    int codes[4], squares[4], count = 0;
    for (int n = 0; n < 64; ++n) {
        const int sq = SQUARE64[n];
        if (sq == skip || !is_piece(board[sq])) continue;
        if (count == 4) return "";
        codes[count] = board[sq];
        squares[count] = n;
        ++count;
    }
    int key, pieces[3];
    for (const int white_to_move : {0, 1}) {
        if (egtb_locate(count, codes, squares, white_to_move, &key, pieces) < 0 || key < 0) continue;
        char name[12];
        three_piece_file_name(pieces[0], pieces[1], pieces[2], name);
        return name;
    }
    return "";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_engine_quietly(argc, argv);
    fuzz::save_engine_state();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InPrivateFolder here;
    if (size < 2) return 0;
    fuzz::restore_engine_state();
    const uint8_t flags = data[0];
    const int wanted = 2 + data[1] % 3;
    size_t at = 2;

    variant = VARIANT_SUICIDE;
    giveaway_rules = 0;
    select_piece_values(variant);
    set_empty_board();
    int placed = 0;
    for (int k = 0; k < wanted && at + 1 < size; ++k, at += 2) {
        const int code = 1 + data[at] % 12;
        const int sq = SQUARE64[data[at + 1] % 64];
        // Pawns never stand on the first or last rank.
        const bool pawn = piece_kind(code) == piece_kind(WHITE_PAWN);
        if (board[sq] != EMPTY || (pawn && (rank_of[sq] == 1 || rank_of[sq] == 8))) continue;
        board[sq] = code;
        ++placed;
    }
    if (placed < 2) return 0;
    side_to_move = flags & BLACK_TO_MOVE ? BLACK : WHITE;
    rebuild_piece_list();
    compute_hashes();
    clear_game_record();
    book_ply = 50;

    std::vector<int8_t> pattern(data + at, data + size);
    if (pattern.empty()) pattern.push_back(0);
    std::error_code ignored;
    std::filesystem::remove_all("stb", ignored);
    if (!make_directory("stb")) fuzz::fail("cannot make stb/");
    const bool cut_short = flags & SHORT_FILES;
    if (flags & WRITE_TWO) write_pattern_file("stb/2pieces.bin", pattern, TWO_PIECE_TABLES_SIZE, cut_short);
    if (flags & WRITE_THREE) {
        std::vector<std::string> names = {three_piece_file_for(0)};
        for (int s = 1; s <= piece_count; ++s) names.push_back(three_piece_file_for(piece_square[s]));
        for (const std::string& name : names)
            if (!name.empty()) write_pattern_file(name.c_str(), pattern, THREE_PIECE_TABLE_SIZE, cut_short);
    }

    egtb_available = egtb_load();
    egtb_probe(1);
    egtb_probe(0);
    max_depth = fuzz::FUZZ_MAX_DEPTH + 1;
    fixed_move_time = fuzz::FUZZ_MOVE_TIME_CS;
    const Move move = decide_move();
    ply = 0;
    if (move.target != 0 && !fuzz::is_legal_move(move)) fuzz::fail("the decision chose an illegal move");
    return 0;
}

// Floor 2 (suicide_tables/): may include core/ and board/.
// The suicide endgame tables: all two-piece positions in memory, three-piece
// tables read from "stb/" into a small cache, the probe and the files.
#pragma once

#include "core/data_files.h"

#include <cstdint>

namespace tarvo {

// Result bytes are signed and seen from the side to move: 0 draw, positive a
// win, negative a loss; the nearer the end, the larger the magnitude (126: wins
// with its next move, -127: has lost or loses with its next move).
constexpr int TB_UNKNOWN = -128;  // not covered, file missing, or not known yet

constexpr int TWO_PIECE_BLOCK_SIZE = 4096;
constexpr int TWO_PIECE_BLOCKS = 21;
constexpr int TWO_PIECE_TABLES_SIZE = TWO_PIECE_BLOCKS * TWO_PIECE_BLOCK_SIZE;  // 86016
constexpr int THREE_PIECE_TABLE_SIZE = 262144;
constexpr int THREE_PIECE_FILE_BLOCK = 4096;  // files are read and written in 64 such blocks
constexpr int CACHE_SLOTS = 8;
constexpr int THREE_PIECE_CACHE_SIZE = CACHE_SLOTS * THREE_PIECE_TABLE_SIZE;  // 2048 kB

// Piece code -> type: pawn 0, knight 1, bishop 2, rook 3, queen 4, king 5,
// nothing 6 (EMPTY, and OFF_BOARD for completeness).
inline constexpr int PIECE_TYPE[14] = {6, 0, 0, 1, 1, 5, 5, 3, 3, 4, 4, 2, 2, 6};
constexpr int TYPE_PAWN = 0;

// [first type][second type] -> two-piece block; -1: take the pair the other
// way round (the first piece always has the lower or equal type).
inline constexpr int PAIR_INDEX[6][6] = {
    {0, 1, 2, 3, 4, 5},
    {-1, 6, 7, 8, 9, 10},
    {-1, -1, 11, 12, 13, 14},
    {-1, -1, -1, 15, 16, 17},
    {-1, -1, -1, -1, 18, 19},
    {-1, -1, -1, -1, -1, 20},
};

namespace detail {
struct Table64 {
    int v[64];
    constexpr int operator[](int n) const { return v[n]; }
};
constexpr Table64 make_square64() {
    Table64 t{};
    for (int n = 0; n < 64; ++n) t.v[n] = 26 + n % 8 + 12 * (n / 8);
    return t;
}
constexpr Table64 make_half_index() {
    Table64 t{};
    for (int n = 0; n < 64; ++n) t.v[n] = n % 8 < 4 ? (n / 8) * 4 + n % 8 : -1;
    return t;
}
constexpr Table64 make_mirror_file() {
    Table64 t{};
    for (int n = 0; n < 64; ++n) t.v[n] = n ^ 7;
    return t;
}
constexpr Table64 make_rotate180() {
    Table64 t{};
    for (int n = 0; n < 64; ++n) t.v[n] = 63 - n;
    return t;
}
}  // namespace detail

// Table squares n = 0..63 (a1 = 0, h1 = 7, a2 = 8, .. h8 = 63) and their
// board squares; the file a-d half of the board (rank * 4 + file, -1 on
// files e-h); the file mirror a <-> h; the half-turn of the board.
inline constexpr detail::Table64 SQUARE64 = detail::make_square64();
inline constexpr detail::Table64 HALF_INDEX = detail::make_half_index();
inline constexpr detail::Table64 MIRROR_FILE = detail::make_mirror_file();
inline constexpr detail::Table64 ROTATE180 = detail::make_rotate180();

// One three-piece table held in the cache: key = type of the single piece x 64
// + type of the pair's first x 8 + type of the pair's second (-1: empty), and
// the value of cache_stamp at its last use.
struct CacheSlot {
    int key;
    int stamp;
};

extern int egtb_available;  // the two-piece tables are loaded
extern uint32_t egtb_probes;
extern uint32_t egtb_hits;

// 21 blocks of 4096 bytes, block k for the pair of types PAIR_INDEX gives k;
// entry t x 2048 + HALF_INDEX[first square] x 64 + second square, t = 1 when
// the first piece's side is to move. Null until egtb_load allocates it.
extern int8_t* two_piece_tables;
// CACHE_SLOTS three-piece tables one after the other; table entry
// t x 131072 + HALF_INDEX[single square] x 4096 + pair first square x 64 +
// pair second square, t = 1 when the single piece's side is to move.
extern int8_t* three_piece_cache;
extern CacheSlot cache_slots[CACHE_SLOTS];
extern int cache_stamp;  // look-ups that went to the cache
// While the generator builds a three-piece table: its key and its buffer, so
// that the probe finds the table's own entries there (-1 / null otherwise).
extern int build_key;
extern int8_t* build_table;
// By three-piece key: 1 once the table's file was there but refused (short,
// too long, or holding bytes no table holds), so that it is reported and
// read only once; cleared when the cache is emptied and when the file is
// written anew.
constexpr int THREE_PIECE_KEYS = 6 * 64;
extern uint8_t three_piece_refused[THREE_PIECE_KEYS];

// Allocates the two-piece tables and the cache (when not yet done), empties
// the cache and reads "stb/2pieces.bin". Returns 1 and prints the memory used
// when the file was read; 0 when memory or file are missing. A file that is
// not exactly the tables (shorter, longer, or holding bytes no table holds)
// counts as missing, with a line that says why, and leaves the tables
// unknown (-128).
int egtb_load();
// The folder an interface named for the tables (xboard's egtpath suicide,
// UCI's SuicideTables), holding 2pieces.bin and the three-piece files
// itself; "" for none. Looked in before stb/ of the data folders.
extern char table_folder[DATA_PATH_SIZE];
// Names the tables' folder ("" for none) and loads the two-piece tables
// again, from there first; false, changing nothing, for a name too long.
bool set_table_folder(const char* folder);
// Allocates whatever table memory is missing: the two-piece tables filled with
// TB_UNKNOWN, the cache with all slots empty. Returns 0 when memory is short.
int egtb_allocate();
// Frees the table memory and empties the cache.
void egtb_free();

// The result byte (-128..126) of the current board for the side to move
// (white_to_move 1 when white is to move). Positions with other than one
// piece against one or two give TB_UNKNOWN, as do tables not in memory or on
// disk. Reads board; may read a three-piece file into the cache.
int egtb_probe(int white_to_move);

// Where the probe finds a position given by its pieces in the order of the
// probe's scan (table squares n increasing): codes[j] on table square
// squares[j] for j < count. Returns the entry's offset, or -1 when the
// position has no table. *table_key is -1 for a two-piece entry (the offset
// is into two_piece_tables) and the three-piece key otherwise, with
// pieces[0..2] = the codes of the single piece and of the pair's first and
// second piece (for the file name). Reads no table.
int egtb_locate(int count, const int* codes, const int* squares, int white_to_move, int* table_key,
                int* pieces);

// The three-piece table of a key through the cache (or build_table): the
// least recently used slot takes the file on a miss. Null when the file is
// missing or refused (now or before) or there is no cache. Changes
// cache_stamp, the slots and three_piece_refused.
const int8_t* three_piece_table(int key, const int* pieces);

// "stb/xxx.bin" with the letters of the single piece and of the pair's first
// and second piece in place of xxx; name must hold 12 characters.
void three_piece_file_name(int single, int first, int second, char* name);
// Reads one three-piece table (64 blocks of 4096 bytes) from the first data
// folder that has its file (core/data_files.h). Returns 1 on
// success; 0 silently when the file cannot be opened; -1 for a file that is
// there but is no table, with "Error reading %s\n" when a block fails (a
// short file) or a line saying that it is longer than a table or holds bytes
// no table holds.
int read_three_piece_file(int single, int first, int second, int8_t* dest);
// Writes one three-piece table into the working folder. Returns 1 on success; 0 silently when the
// file cannot be opened, and 0 with "Error writing %s\n" when a block fails.
int write_three_piece_file(int single, int first, int second, const int8_t* src);

}  // namespace tarvo

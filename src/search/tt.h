// The transposition tables: two main tables and the quiescence table, all of
// tt_size entries, indexed by hash mod tt_size.
#pragma once

#include <cstdint>

namespace tarvo {

constexpr int NO_MOVE_INDEX = 500;
constexpr int TT_SIDE_BIT = 1;
constexpr int TT_THREAT_BIT = 2;
// The high four bits of the flags hold the age of tt_store_aged's entries.
constexpr int TT_AGE_SHIFT = 4;
enum : int { BOUND_UPPER = 1, BOUND_LOWER = 2, BOUND_EXACT = 3 };

// Field order is the natural layout of 20 bytes.
struct TTEntry {
    int8_t depth;
    uint16_t move_index;
    uint8_t flags;  // bit 0 black to move, bit 1 threat, bits 2-3 bound kind
    uint32_t hash;
    uint32_t hold_hash;
    int32_t score;
};
static_assert(sizeof(TTEntry) == 20);

// Field order is the natural layout of 16 bytes.
struct QHashEntry {
    uint16_t move_index;
    uint8_t flags;  // bit 0 black to move, bits 1-2 bound kind
    uint32_t hash;
    uint32_t hold_hash;
    int32_t score;
};
static_assert(sizeof(QHashEntry) == 16);

extern TTEntry* tt_table1;
extern TTEntry* tt_table2;
extern QHashEntry* qhash_table;

// Probes, hits and stores of all three tables, zeroed before each decision.
extern uint32_t tt_probes, tt_hits, tt_stores;

// What a probe of the main tables found for the position on the board.
struct TTProbe {
    int found;         // an entry matched
    int bound;         // BOUND_UPPER, BOUND_LOWER or BOUND_EXACT
    int depth;
    int move_index;
    int threat;        // the entry's threat bit
    int stored_score;  // as stored
    int score;         // corrected for the distance to mate at the current ply
};

// Looks up tt_table1, then tt_table2 (only when table 1 does not match).
TTProbe tt_probe();
// Files the result of a search of the current position with window (alpha, beta).
void tt_store(int score, int alpha, int beta, int move_index, int threat, int depth);
// tt_store for a search that ages its entries: an entry of table 1 from
// another age (0..15), or an empty one, gives way whatever its depth.
void tt_store_aged(int score, int alpha, int beta, int move_index, int depth, int age);
// Sets every byte of tt_table1 and tt_table2 to zero.
void tt_clear();
// Sets every byte of tt_table1 to zero.
void tt_clear_table1();
// Empties the quiescence table (every entry zero).
void qhash_clear();

// The quiescence table: a probe that matches hash, hold hash and side.
struct QHashProbe {
    int found;
    int bound;
    int move_index;  // 500 for stand pat, -1 when none was stored
    int score;
};
QHashProbe qhash_probe();
// Overwrites the entry; move_index -1 is stored as 65535.
void qhash_store(int score, int bound, int move_index);

}  // namespace tarvo

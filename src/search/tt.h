// The transposition tables: two main tables and the quiescence table, all of
// tt_size entries, indexed by hash mod tt_size.
#pragma once

#include <cstdint>

namespace tarvo {

constexpr int NO_MOVE_INDEX = 500;
constexpr int TT_SIDE_BIT = 1;
constexpr int TT_THREAT_BIT = 2;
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

// Sets every byte of tt_table1 and tt_table2 to zero.
void tt_clear();

}  // namespace tarvo

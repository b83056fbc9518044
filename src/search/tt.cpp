// The two main transposition tables (probe, store with its replacement rule,
// clearing) and the quiescence table.
#include "search/tt.h"

#include <cstring>

#include "board/position.h"
#include "core/decision_state.h"
#include "core/settings.h"

namespace tarvo {

TTEntry* tt_table1;
TTEntry* tt_table2;
QHashEntry* qhash_table;
uint32_t tt_probes, tt_hits, tt_stores;

namespace {

constexpr uint16_t QHASH_NO_MOVE = 65535;

inline uint32_t table_index() { return hash % static_cast<uint32_t>(tt_size); }

inline uint8_t side_flag() { return side_to_move == BLACK ? TT_SIDE_BIT : 0; }

inline bool matches(const TTEntry& e) {
    return e.hash == hash && e.hold_hash == hold_hash && (e.flags & TT_SIDE_BIT) == side_flag();
}

// Depths beyond the 8-bit field are held at its ends rather than wrapped, so
// that a very deep result never reads back as a shallow (or negative) one.
inline int8_t clamp_depth(int depth) {
    return static_cast<int8_t>(depth > 127 ? 127 : depth < -128 ? -128 : depth);
}

}  // namespace

// Table 1 is looked at first; its entry for the position is the result even
// when too shallow to use, hiding any entry of table 2. Mate scores come back
// counted from the current ply. On a miss, found = 0 and move_index = -1.
TTProbe tt_probe() {
    ++tt_probes;
    const uint32_t i = table_index();
    const TTEntry* e = &tt_table1[i];
    if (!matches(*e)) {
        e = &tt_table2[i];
        if (!matches(*e)) return TTProbe{0, 0, 0, -1, 0, 0, 0};
    }
    ++tt_hits;
    int score = e->score;
    if (score > MATE_BOUND)
        score -= ply;
    else if (score < -MATE_BOUND)
        score += ply;
    const int threat = (e->flags & TT_THREAT_BIT) ? 1 : 0;
    return TTProbe{1, (e->flags >> 2) & 3, e->depth, e->move_index, threat, e->score, score};
}

namespace {

// An exact mate score is stored as counted from this node (score + ply for a
// win), so that it reads back right at any ply; bounds beyond MATE_BOUND are
// cut to it instead, since a bound says nothing about the mate's distance.
// Table 1 keeps the deeper result; at equal depth it takes an exact result, or
// any result over an upper bound. What it refuses, and everything while
// pondering, goes to table 2. With an age (age >= 0), an entry of table 1
// from another age, or an empty one, gives way whatever its depth, and the
// entry keeps the age in its high flag bits.
void store_entry(int score, int alpha, int beta, int move_index, int threat, int depth, int age) {
    ++tt_stores;
    const uint32_t i = table_index();
    const TTEntry& e1 = tt_table1[i];

    int bound, stored;
    if (score <= alpha) {
        bound = BOUND_UPPER;
        stored = score < -MATE_BOUND ? -MATE_BOUND : score;
    } else if (score >= beta) {
        bound = BOUND_LOWER;
        stored = score > MATE_BOUND ? MATE_BOUND : score;
    } else {
        bound = BOUND_EXACT;
        stored = score > MATE_BOUND ? score + ply : score < -MATE_BOUND ? score - ply : score;
    }

    const int8_t d = clamp_depth(depth);
    bool first;
    if (age >= 0 && ((e1.flags >> TT_AGE_SHIFT) != age || e1.hash == 0))
        first = true;
    else if (e1.depth != d)
        first = e1.depth < d;
    else if (((e1.flags >> 2) & 3) == BOUND_UPPER)
        first = score > alpha;
    else
        first = bound == BOUND_EXACT;
    if (pondering) first = false;

    TTEntry& e = first ? tt_table1[i] : tt_table2[i];
    e.depth = d;
    e.move_index = static_cast<uint16_t>(move_index);
    e.hash = hash;
    e.hold_hash = hold_hash;
    e.score = stored;
    e.flags = static_cast<uint8_t>((age >= 0 ? age << TT_AGE_SHIFT : 0) | bound << 2 | (threat ? TT_THREAT_BIT : 0) |
                                   side_flag());
}

}  // namespace

void tt_store(int score, int alpha, int beta, int move_index, int threat, int depth) {
    store_entry(score, alpha, beta, move_index, threat, depth, -1);
}

void tt_store_aged(int score, int alpha, int beta, int move_index, int depth, int age) {
    store_entry(score, alpha, beta, move_index, 0, depth, age & 15);
}

void tt_clear() {
    const size_t bytes = static_cast<size_t>(tt_size) * sizeof(TTEntry);
    if (tt_table1) std::memset(tt_table1, 0, bytes);
    if (tt_table2) std::memset(tt_table2, 0, bytes);
}

void qhash_clear() {
    if (qhash_table) std::memset(qhash_table, 0, static_cast<size_t>(tt_size) * sizeof(QHashEntry));
}

void tt_clear_table1() {
    if (tt_table1) std::memset(tt_table1, 0, static_cast<size_t>(tt_size) * sizeof(TTEntry));
}

// No depth and no mate correction: the quiescence search stores and reads its
// scores as they are. On a miss, found = 0 and move_index = -1.
QHashProbe qhash_probe() {
    ++tt_probes;
    const QHashEntry& e = qhash_table[table_index()];
    if (e.hash != hash || e.hold_hash != hold_hash || (e.flags & 1) != side_flag()) return QHashProbe{0, 0, -1, 0};
    ++tt_hits;
    return QHashProbe{1, (e.flags >> 1) & 3, e.move_index == QHASH_NO_MOVE ? -1 : e.move_index, e.score};
}

// Every store overwrites whatever the slot holds.
void qhash_store(int score, int bound, int move_index) {
    ++tt_stores;
    QHashEntry& e = qhash_table[table_index()];
    e.move_index = move_index < 0 ? QHASH_NO_MOVE : static_cast<uint16_t>(move_index);
    e.flags = static_cast<uint8_t>(side_flag() | bound << 1);
    e.hash = hash;
    e.hold_hash = hold_hash;
    e.score = score;
}

}  // namespace tarvo

// The main transposition tables (bounds, mate scores, replacement between the
// two tables, probing order, depth field) and the quiescence table.
#include <cstdlib>

#include "core/decision_state.h"
#include "core/settings.h"
#include "search/tt.h"
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

constexpr int TABLE_SIZE = 64;
constexpr uint32_t KEY = 1000 * TABLE_SIZE + 5;  // index 5
constexpr uint32_t HOLD_KEY = 0xC0FFEE00u;

// Small zeroed tables of its own, and the position keys set directly; the
// globals it touches are put back afterwards.
class TableTest : public ::testing::Test {
protected:
    int saved_size = 0, saved_side = 0, saved_ply = 0, saved_pondering = 0;
    uint32_t saved_hash = 0, saved_hold = 0;
    TTEntry *saved_t1 = nullptr, *saved_t2 = nullptr;
    QHashEntry* saved_q = nullptr;

    void SetUp() override {
        saved_size = tt_size;
        saved_t1 = tt_table1;
        saved_t2 = tt_table2;
        saved_q = qhash_table;
        saved_hash = hash;
        saved_hold = hold_hash;
        saved_side = side_to_move;
        saved_ply = ply;
        saved_pondering = pondering;
        tt_size = TABLE_SIZE;
        tt_table1 = static_cast<TTEntry*>(std::calloc(TABLE_SIZE, sizeof(TTEntry)));
        tt_table2 = static_cast<TTEntry*>(std::calloc(TABLE_SIZE, sizeof(TTEntry)));
        qhash_table = static_cast<QHashEntry*>(std::calloc(TABLE_SIZE, sizeof(QHashEntry)));
        tt_probes = tt_hits = tt_stores = 0;
        pondering = 0;
        at(KEY, HOLD_KEY, WHITE, 1);
    }
    void TearDown() override {
        std::free(tt_table1);
        std::free(tt_table2);
        std::free(qhash_table);
        tt_size = saved_size;
        tt_table1 = saved_t1;
        tt_table2 = saved_t2;
        qhash_table = saved_q;
        hash = saved_hash;
        hold_hash = saved_hold;
        side_to_move = saved_side;
        ply = saved_ply;
        pondering = saved_pondering;
        tt_probes = tt_hits = tt_stores = 0;
    }

    static void at(uint32_t h, uint32_t hold, int side, int p) {
        hash = h;
        hold_hash = hold;
        side_to_move = side;
        ply = p;
    }
    static void clear_all() {
        tt_clear();
        std::memset(qhash_table, 0, TABLE_SIZE * sizeof(QHashEntry));
    }
};

using TranspositionTable = TableTest;
using QuiescenceTable = TableTest;

TEST_F(TranspositionTable, BoundsAndMateScores) {
    struct Case {
        int score, alpha, beta;
        int bound, stored;  // as filed by a node at ply 5
        int read;           // as read back at ply 2
    } const cases[] = {
        {37, 10, 50, BOUND_EXACT, 37, 37},
        {10, 10, 50, BOUND_UPPER, 10, 10},  // score <= alpha
        {50, 10, 50, BOUND_LOWER, 50, 50},  // score >= beta
        // Mate at ply 8 seen from ply 5: 999992 + 5 = 999997; at ply 2: 999997 - 2.
        {999992, 0, MATE, BOUND_EXACT, 999997, 999995},
        {-999992, -MATE, 0, BOUND_EXACT, -999997, -999995},
        // Bounds beyond MATE_BOUND are cut to it and read back uncorrected.
        {999992, 0, 999000, BOUND_LOWER, 999500, 999500},
        {-999992, -999000, 0, BOUND_UPPER, -999500, -999500},
        // MATE_BOUND itself is not a mate score.
        {999500, 0, MATE, BOUND_EXACT, 999500, 999500},
    };
    for (const auto& c : cases) {
        clear_all();
        at(KEY, HOLD_KEY, WHITE, 5);
        tt_store(c.score, c.alpha, c.beta, 17, 0, 3);
        EXPECT_EQ(tt_table1[5].score, c.stored) << c.score;
        ply = 2;
        const TTProbe e = tt_probe();
        EXPECT_EQ(e.found, 1) << c.score;
        EXPECT_EQ(e.bound, c.bound) << c.score;
        EXPECT_EQ(e.stored_score, c.stored) << c.score;
        EXPECT_EQ(e.score, c.read) << c.score;
    }
}

TEST_F(TranspositionTable, EntryFieldsAndProbeMatch) {
    // Black to move, threat, exact: flags = 3 << 2 | 2 | 1 = 15.
    at(KEY, HOLD_KEY, BLACK, 3);
    tt_store(40, 0, 100, 321, 1, 6);
    const TTEntry& e = tt_table1[5];
    EXPECT_EQ(e.depth, 6);
    EXPECT_EQ(e.move_index, 321);
    EXPECT_EQ(e.flags, 15);
    EXPECT_EQ(e.hash, KEY);
    EXPECT_EQ(e.hold_hash, HOLD_KEY);
    EXPECT_EQ(e.score, 40);

    const TTProbe p = tt_probe();
    EXPECT_EQ(p.found, 1);
    EXPECT_EQ(p.bound, BOUND_EXACT);
    EXPECT_EQ(p.depth, 6);
    EXPECT_EQ(p.move_index, 321);
    EXPECT_EQ(p.threat, 1);
    EXPECT_EQ(p.score, 40);

    // Another side, hold hash or board hash at the same index does not match.
    struct Miss {
        uint32_t h, hold;
        int side;
    } const misses[] = {
        {KEY, HOLD_KEY, WHITE}, {KEY, HOLD_KEY + 1, BLACK}, {KEY + TABLE_SIZE, HOLD_KEY, BLACK}};
    for (const auto& m : misses) {
        at(m.h, m.hold, m.side, 3);
        const TTProbe q = tt_probe();
        EXPECT_EQ(q.found, 0) << m.h << " " << m.hold << " " << m.side;
        EXPECT_EQ(q.move_index, -1);
        EXPECT_EQ(q.threat, 0);
    }
    // One store, four probes of which the first alone hit.
    EXPECT_EQ(tt_stores, 1u);
    EXPECT_EQ(tt_probes, 4u);
    EXPECT_EQ(tt_hits, 1u);

    // White to move, no threat, upper bound: flags = 1 << 2 = 4.
    at(KEY, HOLD_KEY, WHITE, 3);
    tt_store(-5, 0, 100, NO_MOVE_INDEX, 0, 8);
    EXPECT_EQ(tt_table1[5].flags, 4);
    EXPECT_EQ(tt_table1[5].move_index, NO_MOVE_INDEX);
}

TEST_F(TranspositionTable, ReplacementBetweenTheTables) {
    // tt_table1 holds an entry of another position at the same index; the new
    // result goes to table 1 or table 2.
    struct Case {
        int old_depth, old_bound;
        int score;  // window (0, 100): 50 exact, 100 lower, 0 upper
        int depth;
        int ponder;
        bool to_table1;
    } const cases[] = {
        {6, BOUND_EXACT, 50, 4, 0, false},  // shallower than the occupant
        {6, BOUND_EXACT, 50, 7, 0, true},   // deeper
        {6, BOUND_UPPER, 100, 6, 0, true},  // equal: lower over upper
        {6, BOUND_UPPER, 50, 6, 0, true},
        {6, BOUND_UPPER, 0, 6, 0, false},   // upper over upper
        {6, BOUND_EXACT, 100, 6, 0, false},  // lower over exact or lower
        {6, BOUND_LOWER, 100, 6, 0, false},
        {6, BOUND_LOWER, 50, 6, 0, true},  // exact over anything
        {6, BOUND_EXACT, 50, 6, 0, true},
        {2, BOUND_EXACT, 50, 7, 1, false},  // while pondering never table 1
    };
    for (const auto& c : cases) {
        clear_all();
        TTEntry& old = tt_table1[5];
        old.depth = static_cast<int8_t>(c.old_depth);
        old.flags = static_cast<uint8_t>(c.old_bound << 2);
        old.hash = KEY + TABLE_SIZE;
        old.hold_hash = HOLD_KEY;
        pondering = c.ponder;
        at(KEY, HOLD_KEY, WHITE, 2);
        tt_store(c.score, 0, 100, 9, 0, c.depth);

        const TTEntry& written = c.to_table1 ? tt_table1[5] : tt_table2[5];
        const TTEntry& untouched = c.to_table1 ? tt_table2[5] : tt_table1[5];
        const uint32_t untouched_hash = c.to_table1 ? 0 : KEY + TABLE_SIZE;
        EXPECT_EQ(written.hash, KEY) << c.old_depth << " " << c.old_bound << " " << c.score << " " << c.depth;
        EXPECT_EQ(written.depth, c.depth);
        EXPECT_EQ(untouched.hash, untouched_hash) << c.old_depth << " " << c.old_bound << " " << c.score;
    }
}

TEST_F(TranspositionTable, TableOneHidesTableTwo) {
    // Deep result in table 2, then a shallower one that table 1 takes (its
    // slot is empty, depth 0 < 2).
    tt_table1[5].depth = 9;  // forces the first store into table 2
    tt_store(50, 0, 100, 1, 0, 8);
    EXPECT_EQ(tt_table2[5].depth, 8);
    tt_table1[5].depth = 0;
    tt_store(60, 0, 100, 2, 0, 2);
    EXPECT_EQ(tt_table1[5].depth, 2);

    TTProbe e = tt_probe();
    EXPECT_EQ(e.depth, 2);
    EXPECT_EQ(e.move_index, 2);

    // Table 2 answers once table 1 no longer holds the position.
    tt_clear_table1();
    EXPECT_EQ(tt_table1[5].hash, 0u);
    e = tt_probe();
    EXPECT_EQ(e.found, 1);
    EXPECT_EQ(e.depth, 8);
    EXPECT_EQ(e.move_index, 1);
    EXPECT_EQ(tt_hits, 2u);
}

TEST_F(TranspositionTable, DepthIsClampedToEightBits) {
    struct Case {
        int depth, stored;
    } const cases[] = {{127, 127}, {128, 127}, {300, 127}, {-128, -128}, {-129, -128}, {-300, -128}};
    for (const auto& c : cases) {
        clear_all();
        tt_store(50, 0, 100, 1, 0, c.depth);
        // Table 1 is empty (depth 0): deeper results go there, shallower to table 2.
        const TTEntry& e = c.depth > 0 ? tt_table1[5] : tt_table2[5];
        EXPECT_EQ(e.depth, c.stored) << c.depth;
        EXPECT_EQ(tt_probe().depth, c.stored) << c.depth;
    }
}

TEST_F(QuiescenceTable, StoreAndProbe) {
    struct Case {
        int side, bound, move_index;
        int flags;       // side in bit 0, bound in bits 1-2
        int raw_index;   // the 16-bit field
        int read_index;  // as the probe gives it
    } const cases[] = {
        {BLACK, BOUND_EXACT, 12, 1 | 3 << 1, 12, 12},
        {WHITE, BOUND_LOWER, NO_MOVE_INDEX, 2 << 1, 500, 500},
        {WHITE, BOUND_UPPER, -1, 1 << 1, 65535, -1},
    };
    for (const auto& c : cases) {
        clear_all();
        // Stored at ply 5, read at ply 2: a mate score is kept as it is.
        at(KEY, HOLD_KEY, c.side, 5);
        qhash_store(999992, c.bound, c.move_index);
        const QHashEntry& e = qhash_table[5];
        EXPECT_EQ(e.flags, c.flags) << c.move_index;
        EXPECT_EQ(e.move_index, c.raw_index) << c.move_index;
        EXPECT_EQ(e.score, 999992);
        ply = 2;
        const QHashProbe p = qhash_probe();
        EXPECT_EQ(p.found, 1) << c.move_index;
        EXPECT_EQ(p.bound, c.bound) << c.move_index;
        EXPECT_EQ(p.move_index, c.read_index) << c.move_index;
        EXPECT_EQ(p.score, 999992);
        // The other side to move, another hold hash: misses.
        at(KEY, HOLD_KEY, 1 - c.side, 2);
        EXPECT_EQ(qhash_probe().found, 0);
        at(KEY, HOLD_KEY ^ 1, c.side, 2);
        EXPECT_EQ(qhash_probe().found, 0);
    }
    // Three stores, nine probes, three hits; the main tables stay empty.
    EXPECT_EQ(tt_stores, 3u);
    EXPECT_EQ(tt_probes, 9u);
    EXPECT_EQ(tt_hits, 3u);
    EXPECT_EQ(tt_table1[5].hash, 0u);
    EXPECT_EQ(tt_table2[5].hash, 0u);
}

TEST_F(QuiescenceTable, EveryStoreOverwrites) {
    qhash_store(30, BOUND_EXACT, 4);
    at(KEY + TABLE_SIZE, HOLD_KEY, WHITE, 1);  // same index, another position
    qhash_store(-20, BOUND_UPPER, 7);
    EXPECT_EQ(qhash_probe().score, -20);
    at(KEY, HOLD_KEY, WHITE, 1);
    EXPECT_EQ(qhash_probe().found, 0);
}

}  // namespace
}  // namespace tarvo::test

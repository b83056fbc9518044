// Helpers for evaluation tests: a small evaluation cache, the built-in king
// tables and their grid, and scoring with an empty cache.
#pragma once

#include <cstdlib>

#include "config/config.h"
#include "core/settings.h"
#include "eval/evaluate.h"
#include "eval/king_tables.h"
#include "search/tt.h"
#include "support/board_fixture.h"

namespace tarvo::test {

// Allocates a cache of the given size (freeing an earlier one) and builds the
// proximity grid from the current proximity_table.
inline void prepare_eval(int cache_entries = 4096) {
    std::free(ecache);
    ecache_size = cache_entries;
    ecache = static_cast<ECacheEntry*>(std::calloc(static_cast<size_t>(cache_entries), sizeof(ECacheEntry)));
    build_proximity_grid();
}

// The three search tables, allocated zeroed once for the whole test program
// (the search never frees them).
inline void ensure_search_tables() {
    if (tt_table1) return;
    tt_size = 1 << 16;
    tt_table1 = static_cast<TTEntry*>(std::calloc(tt_size, sizeof(TTEntry)));
    tt_table2 = static_cast<TTEntry*>(std::calloc(tt_size, sizeof(TTEntry)));
    qhash_table = static_cast<QHashEntry*>(std::calloc(tt_size, sizeof(QHashEntry)));
}

// The side-to-move score from a fresh computation (the cache is emptied first).
template <typename Evaluator>
int fresh_score(Evaluator evaluator) {
    ecache_clear();
    return evaluator();
}

}  // namespace tarvo::test

// Heap allocation of the transposition tables and the evaluation caches.
#include "config/table_allocation.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/output.h"
#include "core/platform.h"
#include "core/settings.h"
#include "eval/evaluate.h"
#include "search/strong_search.h"
#include "search/tt.h"

namespace tarvo {

namespace {

uint64_t table_bytes_allocated = 0;  // by the tables still allocated

// Zero-filled memory, or nullptr. Tables that together would exceed the
// memory the system can give (free pages and reclaimable cache) count as
// failed: the system would otherwise promise the pages and end the process
// once the tables are cleared and used.
void* allocate_table(uint64_t count, uint64_t size) {
    const uint64_t bytes = count * size;
    const uint64_t memory = available_memory_bytes();
    if (memory && table_bytes_allocated + bytes > memory) return nullptr;
    void* table = std::calloc(static_cast<size_t>(count), static_cast<size_t>(size));
    if (table) table_bytes_allocated += bytes;
    return table;
}

// The three tables of tt_size entries, or false (and none of them) when
// they cannot be had.
bool try_hash_tables() {
    const uint64_t n = static_cast<uint64_t>(tt_size);
    tt_table2 = static_cast<TTEntry*>(allocate_table(n, sizeof(TTEntry)));
    tt_table1 = tt_table2 ? static_cast<TTEntry*>(allocate_table(n, sizeof(TTEntry))) : nullptr;
    qhash_table = tt_table1 ? static_cast<QHashEntry*>(allocate_table(n, sizeof(QHashEntry))) : nullptr;
    if (tt_table1 && tt_table2 && qhash_table) return true;
    if (tt_table2) table_bytes_allocated -= n * sizeof(TTEntry);
    if (tt_table1) table_bytes_allocated -= n * sizeof(TTEntry);
    std::free(tt_table1);
    std::free(tt_table2);
    tt_table1 = tt_table2 = nullptr;
    qhash_table = nullptr;
    return false;
}

void report_hash_tables() {
    const uint64_t n = static_cast<uint64_t>(tt_size);
    out("Allocated 2*%d hash entries, totalling %lu bytes.\n", tt_size,
        static_cast<unsigned long>(2 * n * sizeof(TTEntry)));
    out("Allocated %d quiescenthash entries, totalling %lu bytes.\n", tt_size,
        static_cast<unsigned long>(n * sizeof(QHashEntry)));
}

// The strong style's evaluation cache does for it what the evaluation cache
// does for the classic style, with as many entries to the nearest power of
// two (the key's low bits index it): the default 200000 give 2^18.
constexpr uint64_t MAX_STRONG_ECACHE_ENTRIES = uint64_t{1} << 30;
uint64_t strong_ecache_entries(int ecache_entries) {
    const uint64_t n = static_cast<uint64_t>(std::max(1, ecache_entries));
    uint64_t below = 1;
    while (2 * below <= n) below *= 2;
    const uint64_t nearest = 2 * n > 3 * below ? 2 * below : below;
    return std::min(nearest, MAX_STRONG_ECACHE_ENTRIES);
}

// Both evaluation caches for ecache_size, or false (and neither) when they
// cannot be had.
bool try_eval_cache() {
    const uint64_t n = static_cast<uint64_t>(ecache_size);
    ecache = static_cast<ECacheEntry*>(allocate_table(n, sizeof(ECacheEntry)));
    if (!ecache) return false;
    const uint64_t strong = strong_ecache_entries(ecache_size);
    strong_ecache = static_cast<StrongECacheEntry*>(allocate_table(strong, sizeof(StrongECacheEntry)));
    if (strong_ecache) {
        strong_ecache_size = static_cast<int>(strong);
        return true;
    }
    table_bytes_allocated -= n * sizeof(ECacheEntry);
    std::free(ecache);
    ecache = nullptr;
    return false;
}

// The strong style's cache is reported under that style only, so that the
// classic style's lines stay as they have always been.
void report_eval_cache() {
    const uint64_t n = static_cast<uint64_t>(ecache_size);
    out("Allocated %lu eval cache entries, totalling %lu bytes.\n", static_cast<unsigned long>(n),
        static_cast<unsigned long>(n * sizeof(ECacheEntry)));
    if (play_style != STYLE_STRONG) return;
    const uint64_t strong = static_cast<uint64_t>(strong_ecache_size);
    out("Allocated %lu strong eval cache entries, totalling %lu bytes.\n", static_cast<unsigned long>(strong),
        static_cast<unsigned long>(strong * sizeof(StrongECacheEntry)));
}

// Bytes that one entry of tt_size costs in all three tables together with
// its share of the evaluation cache (two entries of it for three of tt_size,
// as in the default sizes).
constexpr uint64_t BYTES_PER_TT_ENTRY = 2 * sizeof(TTEntry) + sizeof(QHashEntry) + 2 * sizeof(ECacheEntry) / 3;

}  // namespace

void allocate_hash_tables() {
    if (!try_hash_tables()) {
        out("Out of memory allocating hashtables.\n");
        std::exit(1);
    }
    report_hash_tables();
}

void allocate_eval_cache() {
    if (!try_eval_cache()) {
        out("Out of memory allocating ECache.\n");
        std::exit(1);
    }
    report_eval_cache();
}

bool set_table_sizes(int tt_entries, int ecache_entries, int megabytes) {
    if (tt_entries == tt_size && ecache_entries == ecache_size) return true;
    const int old_tt = tt_size, old_ecache = ecache_size;
    free_hash_tables();
    free_eval_cache();
    tt_size = tt_entries;
    ecache_size = ecache_entries;
    if (!try_hash_tables() || !try_eval_cache()) {
        free_hash_tables();
        free_eval_cache();
        out("Not enough memory for tables of %d MB: they keep their sizes.\n", megabytes);
        tt_size = old_tt;
        ecache_size = old_ecache;
        // The old sizes were had a moment ago.
        allocate_hash_tables();
        allocate_eval_cache();
        return false;
    }
    report_hash_tables();
    report_eval_cache();
    return true;
}

bool resize_tables(int megabytes) {
    const uint64_t bytes = static_cast<uint64_t>(megabytes) << 20;
    const uint64_t entries = std::max<uint64_t>(1, std::min<uint64_t>(bytes / BYTES_PER_TT_ENTRY, INT32_MAX / 2));
    const int new_tt = static_cast<int>(entries);
    const int new_ecache = std::max(1, static_cast<int>(entries * 2 / 3));
    return set_table_sizes(new_tt, new_ecache, megabytes);
}

int table_megabytes() {
    const uint64_t bytes = static_cast<uint64_t>(tt_size) * (2 * sizeof(TTEntry) + sizeof(QHashEntry)) +
                           static_cast<uint64_t>(ecache_size) * sizeof(ECacheEntry);
    return static_cast<int>(std::max<uint64_t>(1, std::min<uint64_t>((bytes + (1 << 19)) >> 20, INT32_MAX)));
}

void free_hash_tables() {
    if (tt_table1 && qhash_table)
        table_bytes_allocated -= static_cast<uint64_t>(tt_size) * (2 * sizeof(TTEntry) + sizeof(QHashEntry));
    std::free(tt_table1);
    std::free(tt_table2);
    std::free(qhash_table);
    tt_table1 = tt_table2 = nullptr;
    qhash_table = nullptr;
}

void free_eval_cache() {
    if (ecache) table_bytes_allocated -= static_cast<uint64_t>(ecache_size) * sizeof(ECacheEntry);
    if (strong_ecache) table_bytes_allocated -= static_cast<uint64_t>(strong_ecache_size) * sizeof(StrongECacheEntry);
    std::free(ecache);
    std::free(strong_ecache);
    ecache = nullptr;
    strong_ecache = nullptr;
    strong_ecache_size = 0;
}

}  // namespace tarvo

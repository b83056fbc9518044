// Heap allocation of the transposition tables and the evaluation cache.
#include "config/table_allocation.h"

#include <cstdint>
#include <cstdlib>

#include "core/output.h"
#include "core/platform.h"
#include "core/settings.h"
#include "eval/evaluate.h"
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

}  // namespace

void allocate_hash_tables() {
    const uint64_t n = static_cast<uint64_t>(tt_size);
    tt_table2 = static_cast<TTEntry*>(allocate_table(n, sizeof(TTEntry)));
    tt_table1 = tt_table2 ? static_cast<TTEntry*>(allocate_table(n, sizeof(TTEntry))) : nullptr;
    qhash_table = tt_table1 ? static_cast<QHashEntry*>(allocate_table(n, sizeof(QHashEntry))) : nullptr;
    if (!tt_table1 || !tt_table2 || !qhash_table) {
        out("Out of memory allocating hashtables.\n");
        std::exit(1);
    }
    out("Allocated 2*%d hash entries, totalling %lu bytes.\n", tt_size,
        static_cast<unsigned long>(2 * n * sizeof(TTEntry)));
    out("Allocated %d quiescenthash entries, totalling %lu bytes.\n", tt_size,
        static_cast<unsigned long>(n * sizeof(QHashEntry)));
}

void allocate_eval_cache() {
    const uint64_t n = static_cast<uint64_t>(ecache_size);
    ecache = static_cast<ECacheEntry*>(allocate_table(n, sizeof(ECacheEntry)));
    if (!ecache) {
        out("Out of memory allocating ECache.\n");
        std::exit(1);
    }
    out("Allocated %lu eval cache entries, totalling %lu bytes.\n", static_cast<unsigned long>(n),
        static_cast<unsigned long>(n * sizeof(ECacheEntry)));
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
    std::free(ecache);
    ecache = nullptr;
}

}  // namespace tarvo

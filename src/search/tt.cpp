// Transposition table storage and clearing.
#include "search/tt.h"

#include <cstring>

#include "config/config.h"

namespace tarvo {

TTEntry* tt_table1;
TTEntry* tt_table2;
QHashEntry* qhash_table;

void tt_clear() {
    const size_t bytes = static_cast<size_t>(tt_size) * sizeof(TTEntry);
    if (tt_table1) std::memset(tt_table1, 0, bytes);
    if (tt_table2) std::memset(tt_table2, 0, bytes);
}

}  // namespace tarvo

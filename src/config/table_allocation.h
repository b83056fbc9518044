// Allocation of the big tables whose sizes the configuration sets.
#pragma once

namespace tarvo {

// tt_table2, tt_table1 and qhash_table, zero-filled, with their report lines;
// prints "Out of memory allocating hashtables.\n" and exits with status 1
// when they cannot be had.
void allocate_hash_tables();
// The evaluation caches, zero-filled: ecache of ecache_size entries and the
// strong style's strong_ecache of as many to the nearest power of two, with
// their report lines (the strong one under the strong style only); prints
// "Out of memory allocating ECache.\n" and exits with status 1 on failure.
void allocate_eval_cache();
// Gives the transposition, quiescence and evaluation-cache tables megabytes
// MB together, in the proportions of the default sizes, and the strong
// style's cache the size that goes with the evaluation cache's, empty, with
// their report lines. When that memory cannot be had, a line says so and the
// tables keep their sizes: false.
bool resize_tables(int megabytes);
// Gives the tables tt_entries and ecache_entries entries (both at least 1)
// and the strong style's cache the size that goes with ecache_entries,
// empty, with their report lines; when that memory cannot be had, a line
// says so (the tables of megabytes MB cannot be had) and the tables keep
// their sizes: false. Sizes already in force change nothing.
bool set_table_sizes(int tt_entries, int ecache_entries, int megabytes);
// The megabytes that the transposition, quiescence and evaluation-cache
// tables of the sizes in force take together, to the nearest whole one
// (at least 1); the strong style's cache is not counted.
int table_megabytes();
void free_hash_tables();
void free_eval_cache();

}  // namespace tarvo

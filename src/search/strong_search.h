// The strong style's search: principal-variation search with late-move
// reductions and pruning, history and counter-move ordering, and the shared
// board, evaluation, tables and quiescence search.
#pragma once

#include "board/position.h"

namespace tarvo {

// One iteration of the strong style at the root, with the contract of
// root_search: the best root move within (alpha, beta), or NO_MOVE when none
// was found or the game is over; the score is left in root_score and the
// move's index in root_best_index.
Move strong_root_search(int alpha, int beta, int depth);

// Normal chess: the static scores of recent positions, by position key and
// side to move, since re-searches and the quiescence search at the horizon
// score the same positions again. The key alone is too short for a million
// positions, so the kings and the number of pieces must match as well. The
// score is kept doubled, the side in its low bit.
struct StrongECacheEntry {
    uint32_t key;
    uint32_t check;
    int32_t side_score;
};
// The cache (heap memory of the table allocation; nullptr when there is none,
// and then nothing is kept) and its number of entries, a power of two: the
// key's low bits choose the entry.
extern StrongECacheEntry* strong_ecache;
extern int strong_ecache_size;

// Empties the cache (each new decision does).
void strong_ecache_clear();

// The static score of the position on the board for the side to move, as
// evaluate() gives it; in normal chess kept in strong_ecache for the
// positions seen since the decision began.
int strong_static_score();

}  // namespace tarvo

// Perft: the count of legal move sequences to a fixed depth.
#pragma once

#include <cstdint>

namespace tarvo {

// Leaf counter of perft; the caller sets it to 0.
extern int64_t perft_leaves;

// Adds the number of leaf positions depth plies below the current position to
// perft_leaves, using the caller's captures_only. The position is unchanged.
void perft(int depth);

}  // namespace tarvo

// Perft: the count of legal move sequences to a fixed depth.
#pragma once

#include <cstdint>

namespace tarvo {

// Leaf counter of perft; the caller sets it to 0.
extern int64_t perft_leaves;

// Adds the number of leaf positions depth plies below the current position to
// perft_leaves. Outside losers it uses the caller's captures_only; in losers
// it counts the moves the rules allow (the captures when one is legal, else
// every move), ends a line where a side is left with its king alone (the
// game is over), and leaves captures_only as it found it. The position is
// unchanged.
void perft(int depth);

}  // namespace tarvo

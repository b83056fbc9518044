// The engine's own turn: deciding, playing and recording the move, and the
// game ends.
#pragma once

#include <cstdint>

namespace tarvo {

// The think step: unless the engine must sit or the game is over, decides a
// move and plays it, with the statistics block, the move line and any result
// line. Returns whether a move was played.
bool think_step();

}  // namespace tarvo

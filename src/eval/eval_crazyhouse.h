// Crazyhouse and bughouse evaluation.
#pragma once

namespace tarvo {

// Side-to-move score of the position (white's view cached).
int eval_crazyhouse();

}  // namespace tarvo

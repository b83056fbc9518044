// The strong style's evaluation in crazyhouse and bughouse.
#pragma once

namespace tarvo {

// Side-to-move score of the position in centipawns.
int strong_eval_crazyhouse();

}  // namespace tarvo

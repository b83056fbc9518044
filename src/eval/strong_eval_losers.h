// The strong style's evaluation in losers.
#pragma once

namespace tarvo {

// Side-to-move score of the position in centipawns; +/-MATE when a side has
// nothing left but its king, as the classic evaluation gives it.
int strong_eval_losers();

}  // namespace tarvo

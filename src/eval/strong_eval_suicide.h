// The strong style's evaluation in suicide and giveaway.
#pragma once

namespace tarvo {

// Side-to-move score of the position in centipawns.
int strong_eval_suicide();

}  // namespace tarvo

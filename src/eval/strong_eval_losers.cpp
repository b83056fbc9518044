// The strong style's evaluation in losers.
#include "eval/strong_eval_losers.h"

#include "eval/eval_suicide_losers.h"

namespace tarvo {

int strong_eval_losers() { return eval_losers(); }

}  // namespace tarvo

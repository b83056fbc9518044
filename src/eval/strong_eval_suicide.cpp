// The strong style's evaluation in suicide and giveaway.
#include "eval/strong_eval_suicide.h"

#include "eval/eval_suicide_losers.h"

namespace tarvo {

int strong_eval_suicide() { return eval_suicide(); }

}  // namespace tarvo

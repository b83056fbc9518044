// The strong style's evaluation in crazyhouse and bughouse.
#include "eval/strong_eval_crazyhouse.h"

#include "eval/eval_crazyhouse.h"

namespace tarvo {

int strong_eval_crazyhouse() { return eval_crazyhouse(); }

}  // namespace tarvo

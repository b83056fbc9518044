// Floor 6 (tools/): may include every folder but interface/.
// The EPD test: a file of test positions run through the decision driver at a
// fixed time per position, counting the positions solved.
#pragma once

#include "board/position.h"

namespace tarvo {

constexpr int EPD_LINE_LIMIT = 2000;  // characters of one test line

// The test command: asks for the file and the time per position on standard
// input, then runs every position of the file and prints the solved count.
// Returns false when the input ended before the run did (the caller then
// shuts the engine down).
bool run_test_suite();
// Whether move solves the test line: it is one of the moves of the "bm"
// operation, or, when there is none, not one of those of "am". The move is
// compared as algebraic text in the current position, as whole words, with
// check marks ignored. Prints "No best-move or avoid-move found!" for a line
// with neither operation.
int epd_move_ok(const char* line, const Move& move);

}  // namespace tarvo

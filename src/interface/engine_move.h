// The engine's own turn: deciding, playing and recording the move, the game
// ends, and the statistics block printed after every engine move.
#pragma once

#include <cstdint>

namespace tarvo {

// Processor-clock readings (ms) before and after the last decision.
extern int64_t decision_clock_start;
extern int64_t decision_clock_end;

// The think step: unless the engine must sit or the game is over, decides a
// move and plays it, with the statistics block, the move line and any result
// line. Returns whether a move was played.
bool think_step();
// The statistics block of the last decision.
void print_statistics();
// Its lines from the evaluation-cache counters to the move-ordering rate,
// which the EPD test prints as well.
void print_counter_lines();
// Seconds of processor time of the last decision.
double decision_seconds();

}  // namespace tarvo

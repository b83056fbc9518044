// The statistics block printed after every decision: nodes and speed, the
// counters of the tables and the search, and the evaluation of the position.
#pragma once

#include <cstdint>

namespace tarvo {

// Processor-clock readings (ms) before and after the last decision.
extern int64_t decision_clock_start;
extern int64_t decision_clock_end;

// The statistics block of the last decision.
void print_statistics();
// Its lines from the evaluation-cache counters to the move-ordering rate,
// which the EPD test prints as well.
void print_counter_lines();
// Seconds of processor time of the last decision.
double decision_seconds();

}  // namespace tarvo

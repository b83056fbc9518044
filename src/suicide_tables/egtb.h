// The suicide endgame tables (probe and tables arrive with their own unit).
#pragma once

#include <cstdint>

namespace tarvo {

extern int egtb_available;  // the two-piece tables are loaded
extern uint32_t egtb_probes;
extern uint32_t egtb_hits;

}  // namespace tarvo

// Suicide endgame table state.
#include "suicide_tables/egtb.h"

namespace tarvo {

int egtb_available = 0;
uint32_t egtb_probes;
uint32_t egtb_hits;

}  // namespace tarvo

// Proof-number search results.
#include "proof/proof_search.h"

namespace tarvo {

Move pn_move = NO_MOVE;
int pn_solved = 0;
int pn_refuted = 0;
int pn_time_limit = 0;

}  // namespace tarvo

// Results of the proof-number searches that the driver passes on (the
// searches themselves arrive with their own unit).
#pragma once

#include "board/position.h"

namespace tarvo {

extern Move pn_move;        // proven move, or the replacement of a refuted one
extern int pn_solved;       // the root was proven
extern int pn_refuted;      // the checked move was refuted
extern int pn_time_limit;   // centiseconds for a proof search

}  // namespace tarvo

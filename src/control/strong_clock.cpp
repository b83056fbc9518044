// The strong style's clock.
#include "control/strong_clock.h"

#include "control/clock.h"

namespace tarvo {

int strong_target_cs;

int strong_allot_time() {
    const int t = allot_time();
    strong_target_cs = t * 2 / 3;
    return t;
}

}  // namespace tarvo

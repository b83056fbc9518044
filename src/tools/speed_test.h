// The speed test: raw rates of move generation, make and unmake, the
// legality test and the evaluation on a fixed middlegame position.
#pragma once

namespace tarvo {

// The speed command: prints four rates and leaves the test position on the
// board.
void speed_test();

}  // namespace tarvo

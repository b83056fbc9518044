// The speed test. Each loop calls only the routines it measures, with no
// other work per iteration than cycling the move index.
#include "tools/speed_test.h"

#include <cstdint>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_gen.h"
#include "board/position.h"
#include "board/setup.h"
#include "control/game_record.h"
#include "core/output.h"
#include "core/platform.h"
#include "eval/evaluate.h"

namespace tarvo {

namespace {

constexpr const char* SPEED_POSITION = "r3kb1r/3n1pp1/p6p/2pPp2q/Pp2N3/3B2PP/1PQ2P2/R3K2R w KQkq";

// Processor seconds since start, in single precision like the printed rates
// have always been measured.
float seconds_since(int64_t start) { return static_cast<float>(process_clock_ms() - start) / 1000.0f; }

// The rate of count operations in the seconds. A loop too quick for the
// millisecond clock is counted as one millisecond, which gives a rate the
// true one exceeds rather than a division by zero.
int rate(double count, float seconds) {
    if (seconds < 0.001f) seconds = 0.001f;
    const double r = count / static_cast<double>(seconds);
    return r > 2147483647.0 ? 2147483647 : static_cast<int>(r);
}

Move speed_moves[MAX_MOVES];

}  // namespace

void speed_test() {
    set_up_position(SPEED_POSITION);
    generate_moves(speed_moves);
    const int count = move_count;

    constexpr int GENERATIONS = 5000000;
    int64_t start = process_clock_ms();
    for (int n = 0; n < GENERATIONS; ++n) generate_moves(speed_moves);
    out("Movegen speed: %d/s\n", rate(GENERATIONS, seconds_since(start)));

    constexpr int MAKES = 50000000;
    start = process_clock_ms();
    for (int n = 0, i = 0; n < MAKES; ++n) {
        make_move(speed_moves, i);
        unmake_move(speed_moves, i);
        if (++i == count) i = 0;
    }
    out("Make+unmake speed: %d/s\n", rate(MAKES, seconds_since(start)));

    const int checked = in_check();
    start = process_clock_ms();
    for (int n = 0, i = 0; n < MAKES; ++n) {
        make_move(speed_moves, i);
        move_was_legal(speed_moves, i, checked);
        unmake_move(speed_moves, i);
        if (++i == count) i = 0;
    }
    out("Movecycle speed: %d/s\n", rate(MAKES, seconds_since(start)));

    constexpr int EVALUATIONS = 10000000;
    ecache_clear();
    start = process_clock_ms();
    for (int n = 0; n < EVALUATIONS; ++n) {
        evaluate();
        hash = static_cast<uint32_t>((static_cast<uint64_t>(hash) + 1) % 4294967295u);
    }
    out("Eval speed: %d/s\n", rate(EVALUATIONS, seconds_since(start)));

    compute_hashes();
}

}  // namespace tarvo

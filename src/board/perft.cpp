// Perft by make, legality test, unmake.
#include "board/perft.h"

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_gen.h"

namespace tarvo {

int64_t perft_leaves;

void perft(int depth) {
    // At depth 0 the current position is itself the one leaf.
    if (depth <= 0) {
        ++perft_leaves;
        return;
    }
    Move list[MAX_MOVES];
    generate_moves(list);
    const int n = move_count;  // the recursion overwrites move_count
    // One answer serves the whole loop, since unmake_move restores this position before the next
    // move is tried.
    const int checked = in_check();
    // The last ply adds up the legality results directly, which gives the same count as calling
    // perft(0) once per legal move.
    if (depth == 1) {
        int64_t legal = 0;
        for (int i = 0; i < n; ++i) {
            make_move(list, i);
            legal += move_was_legal(list, i, checked);
            unmake_move(list, i);
        }
        perft_leaves += legal;
        return;
    }
    for (int i = 0; i < n; ++i) {
        make_move(list, i);
        if (move_was_legal(list, i, checked)) perft(depth - 1);
        unmake_move(list, i);
    }
}

}  // namespace tarvo

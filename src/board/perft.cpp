// Perft by make, legality test, unmake.
#include "board/perft.h"

#include "board/attacks.h"
#include "board/game_end.h"
#include "board/make_move.h"
#include "board/move_gen.h"

namespace tarvo {

int64_t perft_leaves;

namespace {

void perft_all_moves(int depth) {
    if (depth <= 0) {
        ++perft_leaves;
        return;
    }
    Move list[MAX_MOVES];
    generate_moves(list);
    const int n = move_count;  // the recursion overwrites move_count
    const int checked = in_check();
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
        if (move_was_legal(list, i, checked)) perft_all_moves(depth - 1);
        unmake_move(list, i);
    }
}

// Losers: a legal capture, when there is one, is compulsory. One list of
// every move serves both rules: the captures are tried first, and only
// when none of them is legal do the other moves count. A capture that
// leaves a side its king alone ends the game, so no line goes on from it.
// The caller has ruled out a bare king in the position itself.
void perft_losers(int depth) {
    if (depth <= 0) {
        ++perft_leaves;
        return;
    }
    Move list[MAX_MOVES];
    generate_moves(list);
    const int n = move_count;  // the recursion overwrites move_count
    const int checked = in_check();
    bool capture_legal = false;
    for (int pass = 0; pass < 2 && !capture_legal; ++pass) {
        for (int i = 0; i < n; ++i) {
            if ((list[i].captured != EMPTY) != (pass == 0)) continue;
            make_move(list, i);
            if (move_was_legal(list, i, checked)) {
                capture_legal = pass == 0;
                if (depth == 1)
                    ++perft_leaves;
                else if (pass == 1 || bare_king_result() == RESULT_NONE)
                    perft_losers(depth - 1);
            }
            unmake_move(list, i);
        }
    }
}

}  // namespace

void perft(int depth) {
    if (variant != VARIANT_LOSERS) {
        perft_all_moves(depth);
        return;
    }
    if (depth > 0 && bare_king_result() != RESULT_NONE) return;  // the game is over
    // The losers rule needs the whole list, whatever the caller had set.
    const int saved_captures_only = captures_only;
    captures_only = 0;
    perft_losers(depth);
    captures_only = saved_captures_only;
}

}  // namespace tarvo

// Making and unmaking moves with every part of the position kept up to date
// incrementally.
#pragma once

#include "board/position.h"

namespace tarvo {

// Applies list[i] to the position; writes undo_stack[ply], then ply += 1 and
// the side to move flips. Does not test legality.
void make_move(const Move* list, int i);
// Takes back list[i], which must be the last move made: ply -= 1, reads
// undo_stack[ply], and restores every variable the move changed.
void unmake_move(const Move* list, int i);

}  // namespace tarvo

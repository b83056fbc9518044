// The root search: one iteration over the root moves with principal-variation
// search, the "!!", "!" and "??" lines, and the game ends seen at the root.
#pragma once

#include "board/notation.h"
#include "board/position.h"

namespace tarvo {

extern int root_score;        // score left by the last root search
extern int root_best_index;   // root list index of the chosen move, -1 none
extern int root_legal_moves;
extern int root_fail_low;     // the iteration ended below its window
extern int root_excluded[MAX_MOVES];  // root moves refuted by the proof-number check
extern int exclusions_off;
extern int root_no_score;   // stopped during the first move with no score yet
extern int root_move_total;
extern int root_moves_left;
extern char root_move_text[MOVE_TEXT_SIZE];

// Best root move within (alpha, beta) at the given depth, or NO_MOVE when no
// move was found or the game is over (game_result). The score is left in
// root_score; ply is 1 on return.
Move root_search(int alpha, int beta, int depth);

}  // namespace tarvo

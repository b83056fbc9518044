// Learning: positions searched deeply are written to the learn files and
// loaded into the second transposition table before a search.
#pragma once

namespace tarvo {

// Records the result of a decision (score, root move index, depth).
void learn_position(int score, int move_index, int depth);
// Loads the learned positions of the variant into tt_table2.
void load_learned();

}  // namespace tarvo

// The quiescence search over captures and promotions.
#pragma once

namespace tarvo {

// Fail-soft score of the position for the side to move after captures, or
// KING_CAPTURE_SCORE when the side to move can take a king. depth is a budget
// of capture plies; returns 0 at once when stop_search is set.
int quiescence_search(int alpha, int beta, int depth);

}  // namespace tarvo

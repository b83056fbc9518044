// Suicide and losers evaluation.
#pragma once

namespace tarvo {

// Side-to-move scores of the position (white's view cached). Both start from
// material (the variant's piece values) and add pawn structure, one shared
// piece-square table and mobility. eval_suicide scales the sum by
// piece_count / 32 unless the bishops stand so that the game can lock;
// eval_losers caps the engine's large leads and gives +/-1000000 when a side
// has nothing left but its king.
int eval_suicide();
int eval_losers();
// 30 when the pawn on sq risks being forced into a losing capture, else 0:
// a target square diagonally ahead is chosen from the enemy pawns in front
// and the enemy's attacks, and the risk holds when the enemy has at most one
// attacker of it.
int forced_capture_risk(int sq);

}  // namespace tarvo

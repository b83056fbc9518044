// Normal-chess evaluation, one evaluator per game phase.
#pragma once

namespace tarvo {

// Side-to-move scores of the position (white's view cached). Each reads the
// board, the piece list, the king squares, moved_count and the castling
// flags; the endgame evaluator also reads side_to_move for runaway pawns.
int eval_opening();
int eval_middlegame();
int eval_endgame();

}  // namespace tarvo

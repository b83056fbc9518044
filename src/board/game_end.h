// Whether the game is over on the board, and who has won, by the rules of the
// variant: mate and stalemate, a side without moves in suicide and losers,
// and a side left with its king alone in losers.
#pragma once

namespace tarvo {

// Pieces of each side on the board; kings are counted only when with_kings.
void count_side_pieces(bool with_kings, int* white, int* black);
// Losers: the win of a side left with its king alone, else RESULT_NONE.
int bare_king_result();
// Suicide, giveaway and losers: the result when the side to move has no
// legal move. In losers and giveaway it has won; in suicide it wins with
// no pieces or fewer than the other side, loses with more and draws with as
// many (the rule of the tables and of the interfaces).
int no_move_result();
// The result of the position on the board when the game is over in it
// (RESULT_DRAW, RESULT_BLACK_MATES or RESULT_WHITE_MATES; in suicide and
// losers the last two name the winner), else RESULT_NONE. Generates moves;
// the position is unchanged.
int board_game_result();

}  // namespace tarvo

// classify_phase.
#include "control/game_phase.h"

#include "board/position.h"

namespace tarvo {

void classify_phase() {
    int pieces = 0;
    // Captured pieces can leave holes, slots whose square is 0, so the walk ends once piece_count
    // pieces are met, not at the first empty slot.
    for (int s = 1, met = 0; met < piece_count && s < PIECE_SLOTS; ++s) {
        const int sq = piece_square[s];
        if (!sq) continue;
        ++met;
        if (piece_kind(board[sq]) != piece_kind(WHITE_PAWN)) ++pieces;
    }
    if (pieces >= 12) {
        // The castling flags come first because a king that has castled may later walk back to E1
        // or E8.
        if (white_castled && black_castled)
            game_phase = PHASE_MIDDLEGAME;
        else
            game_phase = (white_king_square == E1 || black_king_square == E8) ? PHASE_OPENING : PHASE_MIDDLEGAME;
    } else if (pieces >= 7) {
        game_phase = PHASE_MIDDLEGAME;
    } else {
        game_phase = PHASE_ENDGAME;
    }
}

}  // namespace tarvo

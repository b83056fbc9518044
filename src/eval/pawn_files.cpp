// The pawn pre-pass of the evaluators.
#include "eval/pawn_files.h"

namespace tarvo {

// Walks the piece list once, skipping empty slots, to count pawns per file and keep each side's
// rearmost rank for the pawn-structure predicates.
void build_pawn_files(PawnFiles& pf) {
    for (int f = 0; f < 10; ++f) {
        pf.white_pawn_count[f] = pf.black_pawn_count[f] = 0;
        // With both neighbour files empty, 7 makes a white pawn on rank 6 count as behind, but not
        // one on rank 7.
        pf.white_pawn_rear[f] = 7;
        pf.black_pawn_rear[f] = 2;
    }
    for (int s = 1, met = 0; met < piece_count && s < PIECE_SLOTS; ++s) {
        const int sq = piece_square[s];
        if (!sq) continue;
        ++met;
        const int code = board[sq];
        const int r = rank_of[sq], f = file_of[sq];
        if (code == WHITE_PAWN) {
            ++pf.white_pawn_count[f];
            if (r < pf.white_pawn_rear[f]) pf.white_pawn_rear[f] = r;
        } else if (code == BLACK_PAWN) {
            ++pf.black_pawn_count[f];
            if (r > pf.black_pawn_rear[f]) pf.black_pawn_rear[f] = r;
        }
    }
}

}  // namespace tarvo

// The per-file pawn summary shared by the normal, suicide and losers
// evaluators, with the pawn-structure predicates and the king distance.
#pragma once

#include <cstdlib>

#include "board/position.h"

namespace tarvo {

// Indexed by file 1..8 (a..h); files 0 and 9 are sentinels that never hold a
// pawn, so a look at a neighbour beyond the edge sees none.
struct PawnFiles {
    int white_pawn_count[10];
    int black_pawn_count[10];
    int white_pawn_rear[10];  // lowest rank of a white pawn on the file, 7 when none
    int black_pawn_rear[10];  // highest rank of a black pawn on the file, 2 when none
};

// Fills pf from the pawns of the piece list.
void build_pawn_files(PawnFiles& pf);

// max(|rank difference|, |file difference|).
inline int king_distance(int a, int b) {
    const int dr = std::abs(rank_of[a] - rank_of[b]), df = std::abs(file_of[a] - file_of[b]);
    return dr > df ? dr : df;
}

// The square with the same file on the opposite rank.
constexpr int mirrored_square(int sq) { return 26 + sq % 12 - 2 + 12 * (9 - sq / 12); }

// 9 - x for ranks 1..8, 0 for the sentinels 0 and 9.
inline constexpr int RANK_FLIP[10] = {0, 8, 7, 6, 5, 4, 3, 2, 1, 0};

// Pawn-structure predicates for a pawn on rank r, file f, from its own side's
// view. Behind: no own pawn on a neighbour file is level with or behind it.
// Isolated: no own pawn on either neighbour file (the evaluators count a pawn
// as isolated only when it is also behind). Half-open: no enemy pawn on its
// file. Passed: half-open and no enemy pawn on a neighbour file ahead of it.
inline bool white_pawn_behind(const PawnFiles& pf, int r, int f) {
    return r < pf.white_pawn_rear[f - 1] && r < pf.white_pawn_rear[f + 1];
}
inline bool black_pawn_behind(const PawnFiles& pf, int r, int f) {
    return r > pf.black_pawn_rear[f - 1] && r > pf.black_pawn_rear[f + 1];
}
inline bool white_pawn_isolated(const PawnFiles& pf, int f) {
    return pf.white_pawn_count[f - 1] == 0 && pf.white_pawn_count[f + 1] == 0;
}
inline bool black_pawn_isolated(const PawnFiles& pf, int f) {
    return pf.black_pawn_count[f - 1] == 0 && pf.black_pawn_count[f + 1] == 0;
}
inline bool white_pawn_half_open(const PawnFiles& pf, int f) { return pf.black_pawn_count[f] == 0; }
inline bool black_pawn_half_open(const PawnFiles& pf, int f) { return pf.white_pawn_count[f] == 0; }
inline bool white_pawn_passed(const PawnFiles& pf, int r, int f) {
    return white_pawn_half_open(pf, f) && r >= pf.black_pawn_rear[f - 1] && r >= pf.black_pawn_rear[f + 1];
}
inline bool black_pawn_passed(const PawnFiles& pf, int r, int f) {
    return black_pawn_half_open(pf, f) && r <= pf.white_pawn_rear[f - 1] && r <= pf.white_pawn_rear[f + 1];
}

}  // namespace tarvo

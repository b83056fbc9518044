// The tapered normal-chess evaluation of the strong style and the table of its
// weights, which the tuner may change.
#pragma once

#include "board/position.h"

namespace tarvo {

// Indexes into strong_weights. Each term with an _MG and an _EG entry is
// blended by the material phase; a term with one entry belongs to one phase.
enum StrongWeight : int {
    W_PAWN_MG, W_PAWN_EG, W_KNIGHT_MG, W_KNIGHT_EG, W_BISHOP_MG, W_BISHOP_EG,
    W_ROOK_MG, W_ROOK_EG, W_QUEEN_MG, W_QUEEN_EG,
    // per safe square reached
    W_MOB_KNIGHT_MG, W_MOB_KNIGHT_EG, W_MOB_BISHOP_MG, W_MOB_BISHOP_EG,
    W_MOB_ROOK_MG, W_MOB_ROOK_EG, W_MOB_QUEEN_MG, W_MOB_QUEEN_EG,
    W_BISHOP_PAIR_MG, W_BISHOP_PAIR_EG,
    W_DOUBLED_MG, W_DOUBLED_EG, W_ISOLATED_MG, W_ISOLATED_EG,
    W_BACKWARD_MG, W_BACKWARD_EG, W_CONNECTED_MG, W_CONNECTED_EG,
    // passed pawns by rank 2..7
    W_PASSED_MG_2, W_PASSED_MG_3, W_PASSED_MG_4, W_PASSED_MG_5, W_PASSED_MG_6, W_PASSED_MG_7,
    W_PASSED_EG_2, W_PASSED_EG_3, W_PASSED_EG_4, W_PASSED_EG_5, W_PASSED_EG_6, W_PASSED_EG_7,
    // per square of king distance to the stop square, times the pawn's advance
    W_PASSED_OWN_KING_EG, W_PASSED_ENEMY_KING_EG, W_PASSED_BLOCKED_EG,
    W_ROOK_OPEN_MG, W_ROOK_OPEN_EG, W_ROOK_HALF_OPEN_MG, W_ROOK_HALF_OPEN_EG,
    W_ROOK_SEVENTH_MG, W_ROOK_SEVENTH_EG,
    // middlegame king safety: shelter per file next to the king, attack units per square of the king zone
    W_SHELTER_NEAR, W_SHELTER_FAR, W_SHELTER_OPEN_FILE,
    W_ATTACK_KNIGHT, W_ATTACK_BISHOP, W_ATTACK_ROOK, W_ATTACK_QUEEN, W_KING_DANGER,
    W_TEMPO,
    // threats, counted for the attacking side: a piece attacked by a pawn, a
    // rook or queen attacked by a minor piece, a queen attacked by a rook, and
    // a piece attacked and not defended
    W_THREAT_PAWN_MG, W_THREAT_PAWN_EG, W_THREAT_MINOR_MG, W_THREAT_MINOR_EG,
    W_THREAT_ROOK_MG, W_THREAT_ROOK_EG, W_HANGING_MG, W_HANGING_EG,
    W_COUNT
};

extern int strong_weights[W_COUNT];

// Piece-square values by piece kind (1 pawn, 2 knight, 3 king, 4 rook,
// 5 queen, 6 bishop; 0 unused), middlegame [0] and endgame [1], by board
// square from white's side; black reads the square with the rank turned.
// The tuner may change them.
struct StrongSquareTable {
    int v[7][2][BOARD_SIZE];
};
extern StrongSquareTable strong_psq;
extern const char* const strong_weight_names[W_COUNT];

// Side-to-move score of a normal-chess position in centipawns. Reads the
// board, the piece list, the king squares and side_to_move; keeps no cache.
int strong_eval_normal();

}  // namespace tarvo

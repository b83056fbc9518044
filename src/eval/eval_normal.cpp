// The normal-chess evaluators of the opening, middlegame and endgame. One
// frame serves all three (cache, pawn pre-pass, one pass over the piece list,
// whole-board terms); the phase picks the terms and their constants.
#include "eval/eval_normal.h"

#include <cstdlib>

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/pawn_files.h"

namespace tarvo {
namespace {

// ---- piece-square tables ----

struct BoardTable {
    int v[BOARD_SIZE];
    constexpr int operator[](int sq) const { return v[sq]; }
};

// Rows as seen from white's side: rank 8 first, files a..h. The mirrored
// form gives black the value of the square with the same file on the
// opposite rank.
constexpr BoardTable board_table(const int (&rows)[8][8], bool mirrored = false) {
    BoardTable t{};
    for (int rank0 = 0; rank0 < 8; ++rank0)
        for (int file0 = 0; file0 < 8; ++file0)
            t.v[square_of(file0, rank0)] = rows[mirrored ? rank0 : 7 - rank0][file0];
    return t;
}

constexpr int PAWN_ROWS[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},        //
    {5, 10, 15, 20, 20, 15, 10, 5},  //
    {4, 8, 12, 16, 16, 12, 8, 4},    //
    {3, 6, 9, 14, 14, 9, 6, 3},      //
    {2, 4, 6, 12, 12, 6, 4, 2},      //
    {1, 2, 3, 10, 10, 3, 2, 1},      //
    {0, 0, 0, 0, 0, 0, 0, 0},        //
    {0, 0, 0, 0, 0, 0, 0, 0},
};

constexpr int KNIGHT_ROWS[8][8] = {
    {-20, -10, -10, -10, -10, -10, -10, -20},  //
    {-10, 0, 0, 3, 3, 0, 0, -10},              //
    {-10, 0, 5, 5, 5, 5, 0, -10},              //
    {-10, 0, 5, 10, 10, 5, 0, -10},            //
    {-10, 0, 5, 10, 10, 5, 0, -10},            //
    {-10, 0, 5, 5, 5, 5, 0, -10},              //
    {-10, 0, 0, 3, 3, 0, 0, -10},              //
    {-20, -10, -10, -10, -10, -10, -10, -20},
};

constexpr int BISHOP_ROWS[8][8] = {
    {-2, -2, -2, -2, -2, -2, -2, -2},  //
    {-2, 8, 5, 5, 5, 5, 8, -2},        //
    {-2, 3, 3, 5, 5, 3, 3, -2},        //
    {-2, 2, 5, 4, 4, 5, 2, -2},        //
    {-2, 2, 5, 4, 4, 5, 2, -2},        //
    {-2, 3, 3, 5, 5, 3, 3, -2},        //
    {-2, 8, 5, 5, 5, 5, 8, -2},        //
    {-2, -2, -2, -2, -2, -2, -2, -2},
};

// Opening and middlegame: the king belongs on its first rank, off the centre files.
constexpr int KING_ROWS[8][8] = {
    {-55, -55, -89, -89, -89, -89, -55, -55},  //
    {-34, -34, -55, -55, -55, -55, -34, -34},  //
    {-21, -21, -34, -34, -34, -34, -21, -21},  //
    {-13, -13, -21, -21, -21, -21, -13, -13},  //
    {-8, -8, -13, -13, -13, -13, -8, -8},      //
    {-5, -5, -8, -8, -8, -8, -5, -5},          //
    {-3, -5, -6, -6, -6, -6, -5, -3},          //
    {2, 14, 0, 0, 0, 9, 14, 2},
};

// Endgame: the king belongs in the centre.
constexpr int ENDGAME_KING_ROWS[8][8] = {
    {-5, -3, -1, 0, 0, -1, -3, -5},    //
    {-3, 10, 10, 10, 10, 10, 10, -3},  //
    {-1, 10, 25, 25, 25, 25, 10, -1},  //
    {0, 10, 25, 30, 30, 25, 10, 0},    //
    {0, 10, 25, 30, 30, 25, 10, 0},    //
    {-1, 10, 25, 25, 25, 25, 10, -1},  //
    {-3, 10, 10, 10, 10, 10, 10, -3},  //
    {-5, -3, -1, 0, 0, -1, -3, -5},
};

constexpr BoardTable WHITE_PAWN_TABLE = board_table(PAWN_ROWS);
constexpr BoardTable BLACK_PAWN_TABLE = board_table(PAWN_ROWS, true);
constexpr BoardTable KNIGHT_TABLE = board_table(KNIGHT_ROWS);
constexpr BoardTable BISHOP_TABLE = board_table(BISHOP_ROWS);
constexpr BoardTable WHITE_KING_TABLE = board_table(KING_ROWS);
constexpr BoardTable BLACK_KING_TABLE = board_table(KING_ROWS, true);
constexpr BoardTable ENDGAME_KING_TABLE = board_table(ENDGAME_KING_ROWS);

// ---- king proximity, by king_distance from the piece to the enemy king ----
// Distance 0 never occurs; 8 only from a stale king square on the frame.

constexpr int ROOK_BISHOP_PROXIMITY[9] = {0, 10, 6, 4, 2, 0, 0, 0, 0};
constexpr int PAWN_PROXIMITY[9] = {0, 15, 10, 7, 2, 0, 0, 0, 0};
constexpr int QUEEN_PROXIMITY[9] = {0, 16, 12, 7, 2, 0, 0, 0, 0};
constexpr int KNIGHT_PROXIMITY[9] = {0, 14, 9, 6, 1, 0, 0, 0, 0};
constexpr int OPENING_BISHOP_PROXIMITY[9] = {0, 12, 7, 5, 0, 0, 0, 0, 0};

// ---- per-phase constants, indexed by the game phase, from the owner's view ----

constexpr int PAWN_BEHIND[3] = {3, 5, 8};
constexpr int PAWN_BEHIND_ISOLATED[3] = {2, 3, 5};
constexpr int PAWN_BEHIND_HALF_OPEN[3] = {3, 4, 3};
constexpr int PAWN_BEHIND_HALF_OPEN_ISOLATED[3] = {8, 12, 8};
constexpr int PAWN_DOUBLED[3] = {2, 2, 3};  // per pawn, times (pawns on its file - 1)
constexpr int PAWN_NO_LOWER_NEIGHBOUR[3] = {0, 5, 7};

constexpr int ROOK_SEVENTH[3] = {8, 8, 12};
constexpr int ROOK_SEVENTH_PAIR[3] = {0, 10, 10};
constexpr int ROOK_OPEN_FILE = 5;
// Replaces ROOK_OPEN_FILE for a rook on the first rook's file (in the
// opening for any later rook, otherwise for the second rook only).
constexpr int ROOK_DOUBLED_OPEN_FILE[3] = {15, 17, 15};
constexpr int ROOK_NO_ENEMY_PAWN = 3;

// The king terms and the whole-board terms exist in the opening and the
// middlegame only.
constexpr int KING_CASTLED_SHORT[2] = {20, 25};
constexpr int KING_CASTLED_LONG[2] = {12, 15};
constexpr int KING_MOVED[2] = {15, 10};
constexpr int KING_MOVED_NO_PAWN[2] = {10, 15};
constexpr int KING_CENTRE_FILE[2] = {7, 10};
constexpr int SHELTER_WEIGHT_OWN_FILE[2] = {7, 9};
constexpr int SHELTER_WEIGHT_NEIGHBOUR[2] = {4, 8};
constexpr int SHELTER_MISSING_OWN_FILE[2] = {14, 22};
constexpr int SHELTER_MISSING_NEIGHBOUR[2] = {8, 16};

constexpr int BLOCKED_CENTRE_PAWN[2] = {7, 5};
constexpr int STORM_WEIGHT[2] = {1, 3};
constexpr int OPEN_KING_FILE[2] = {6, 8};
constexpr int OPEN_KING_NEIGHBOUR[2] = {4, 6};

constexpr int MATERIAL_IMBALANCE = 120;
constexpr int RUNAWAY_PAWN = 800;

constexpr int PAWN_VALUE = 100, KNIGHT_VALUE = 310, BISHOP_VALUE = 325, ROOK_VALUE = 500, QUEEN_VALUE = 900;

constexpr int D2 = square_of(3, 1), E2 = square_of(4, 1), D3 = square_of(3, 2), E3 = square_of(4, 2);
constexpr int D6 = square_of(3, 5), E6 = square_of(4, 5), D7 = square_of(3, 6), E7 = square_of(4, 6);

constexpr int DIAGONALS[4] = {11, 13, -11, -13};

// What the piece pass gathers per colour for the whole-board terms.
struct SideTally {
    int pawns, knights, bishops, rooks, queens;
    int first_rook_file, first_rook_rank;  // rank counted from the owner's side
    int runaway;                           // 800 per unstoppable pawn
};

// ---- colour-relative views: SIDE is WHITE or BLACK; ranks count from SIDE's first rank ----

template <int SIDE>
constexpr int relative_rank(int sq) {
    return SIDE == WHITE ? rank_of[sq] : 9 - rank_of[sq];
}
template <int SIDE>
inline int enemy_king() {
    return SIDE == WHITE ? black_king_square : white_king_square;
}
template <int SIDE>
inline int own_pawns(const PawnFiles& pf, int f) {
    return SIDE == WHITE ? pf.white_pawn_count[f] : pf.black_pawn_count[f];
}
template <int SIDE>
inline int enemy_pawns(const PawnFiles& pf, int f) {
    return SIDE == WHITE ? pf.black_pawn_count[f] : pf.white_pawn_count[f];
}
// Relative rank of the rearmost own pawn on file f (7 when there is none).
template <int SIDE>
inline int own_rear(const PawnFiles& pf, int f) {
    return SIDE == WHITE ? pf.white_pawn_rear[f] : 9 - pf.black_pawn_rear[f];
}
// Relative rank of the rearmost enemy pawn on file f (2 when there is none).
template <int SIDE>
inline int enemy_rear(const PawnFiles& pf, int f) {
    return SIDE == WHITE ? pf.black_pawn_rear[f] : 9 - pf.white_pawn_rear[f];
}

// EMPTY squares reached by sliding along the four diagonals from sq.
inline int diagonal_mobility(int sq) {
    int n = 0;
    for (int dir : DIAGONALS)
        for (int t = sq + dir; board[t] == EMPTY; t += dir) ++n;
    return n;
}

// A passed, non-isolated pawn with a neighbour file g that holds own pawns and
// no enemy pawn, whose rearmost own pawn is level with or beyond the rearmost
// enemy pawn of the file past g: 7 per rank, 50 more for a pawn on the
// seventh beside a neighbour on the sixth or seventh.
template <int SIDE>
inline int connected_passer(const PawnFiles& pf, int f, int g, int rr) {
    if (own_pawns<SIDE>(pf, g) == 0 || enemy_pawns<SIDE>(pf, g) != 0) return 0;
    const int rear = own_rear<SIDE>(pf, g);
    if (rear < enemy_rear<SIDE>(pf, g + (g - f))) return 0;
    return 7 * rr + (rr == 7 && rear >= 6 ? 50 : 0);
}

// Terms of one pawn, from its owner's view. In the endgame a passed pawn
// that the enemy king cannot catch adds to the owner's runaway sum instead.
template <int PHASE, int SIDE>
inline int pawn_terms(const PawnFiles& pf, int sq, SideTally& t) {
    constexpr bool W = SIDE == WHITE;
    const int r = rank_of[sq], f = file_of[sq], rr = relative_rank<SIDE>(sq);
    const int table = W ? WHITE_PAWN_TABLE[sq] : BLACK_PAWN_TABLE[sq];
    ++t.pawns;
    int v = PAWN_VALUE + table;
    if constexpr (PHASE == PHASE_MIDDLEGAME) v += PAWN_PROXIMITY[king_distance(sq, enemy_king<SIDE>())];

    // Only a pawn left behind counts as isolated: an isolated pawn on its
    // seventh rank is not behind and is treated as supported.
    bool isolated = false;
    if (W ? white_pawn_behind(pf, r, f) : black_pawn_behind(pf, r, f)) {
        isolated = W ? white_pawn_isolated(pf, f) : black_pawn_isolated(pf, f);
        // In the opening a pawn still on its second rank is not yet behind.
        if (PHASE != PHASE_OPENING || rr != 2) v -= PAWN_BEHIND[PHASE];
        if (isolated) v -= PAWN_BEHIND_ISOLATED[PHASE];
        if (W ? white_pawn_half_open(pf, f) : black_pawn_half_open(pf, f))
            v -= isolated ? PAWN_BEHIND_HALF_OPEN_ISOLATED[PHASE] : PAWN_BEHIND_HALF_OPEN[PHASE];
    }
    const int on_file = own_pawns<SIDE>(pf, f);
    if (on_file > 1) v -= PAWN_DOUBLED[PHASE] * (on_file - 1);

    if (W ? white_pawn_passed(pf, r, f) : black_pawn_passed(pf, r, f)) {
        if constexpr (PHASE == PHASE_OPENING) {
            v += 2 * table + (isolated ? 5 : 15);
        } else if constexpr (PHASE == PHASE_MIDDLEGAME) {
            v += 2 * table + (isolated ? 20 : 30);
        } else {
            v += 3 * table + 30;
            if (f == 1 || f == 8) v += 2 * table + 12;
            if (!isolated) v += 12;
        }
        if constexpr (PHASE != PHASE_OPENING) {
            if (!isolated) v += connected_passer<SIDE>(pf, f, f + 1, rr) + connected_passer<SIDE>(pf, f, f - 1, rr);
        }
        if constexpr (PHASE == PHASE_ENDGAME) {
            // The square rule: the defending king needs more moves to reach
            // the promotion square than the pawn, one fewer when it moves first.
            const int promotion = square_of(f - 1, W ? 7 : 0);
            const int pawn_moves = 8 - rr;
            const int king_moves = king_distance(enemy_king<SIDE>(), promotion);
            const bool unstoppable = side_to_move == SIDE ? king_moves > pawn_moves : king_moves - 1 > pawn_moves;
            if (unstoppable) t.runaway += RUNAWAY_PAWN;
        }
    }
    if constexpr (PHASE != PHASE_OPENING) {
        if (own_pawns<SIDE>(pf, f - 1) == 0) v -= PAWN_NO_LOWER_NEIGHBOUR[PHASE];
    }
    return v;
}

template <int PHASE, int SIDE>
inline int knight_terms(int sq, SideTally& t) {
    ++t.knights;
    int v = KNIGHT_VALUE + KNIGHT_TABLE[sq];
    if constexpr (PHASE != PHASE_ENDGAME) v += KNIGHT_PROXIMITY[king_distance(sq, enemy_king<SIDE>())];
    return v;
}

template <int PHASE, int SIDE>
inline int bishop_terms(int sq, SideTally& t) {
    ++t.bishops;
    const int mobility = diagonal_mobility(sq);
    int v = BISHOP_VALUE + BISHOP_TABLE[sq];
    if constexpr (PHASE == PHASE_OPENING)
        v += OPENING_BISHOP_PROXIMITY[king_distance(sq, enemy_king<SIDE>())] + mobility;
    else if constexpr (PHASE == PHASE_MIDDLEGAME)
        v += ROOK_BISHOP_PROXIMITY[king_distance(sq, enemy_king<SIDE>())] + mobility;
    else
        v += 2 * mobility - 15;
    return v;
}

template <int PHASE, int SIDE>
inline int queen_terms(int sq, SideTally& t) {
    ++t.queens;
    int v = QUEEN_VALUE;
    if constexpr (PHASE != PHASE_ENDGAME) v += QUEEN_PROXIMITY[king_distance(sq, enemy_king<SIDE>())];
    if constexpr (PHASE == PHASE_OPENING) {
        // A queen out early while a minor piece still stands at home.
        constexpr int b = SIDE == WHITE ? B1 : B8, c = SIDE == WHITE ? C1 : C8;
        constexpr int f = SIDE == WHITE ? F1 : F8, g = SIDE == WHITE ? G1 : G8;
        if (sq != (SIDE == WHITE ? D1 : D8) &&
            (moved_count[b] == 0 || moved_count[c] == 0 || moved_count[f] == 0 || moved_count[g] == 0))
            v -= 10;
    }
    return v;
}

// The rook terms that look at an earlier rook use the first rook met in the
// pass: in the middlegame and endgame only the second rook gets them, in the
// opening every later rook on the first rook's file.
template <int PHASE, int SIDE>
inline int rook_terms(const PawnFiles& pf, int sq, SideTally& t) {
    const int f = file_of[sq], rr = relative_rank<SIDE>(sq);
    const int nth = ++t.rooks;
    const bool on_first_file = nth > 1 && f == t.first_rook_file;
    int v = ROOK_VALUE;
    if constexpr (PHASE == PHASE_MIDDLEGAME) v += ROOK_BISHOP_PROXIMITY[king_distance(sq, enemy_king<SIDE>())];
    if (rr == 7) {
        v += ROOK_SEVENTH[PHASE];
        if (nth == 2 && t.first_rook_rank == 7) v += ROOK_SEVENTH_PAIR[PHASE];
    }
    if (own_pawns<SIDE>(pf, f) == 0) {
        const bool doubled = PHASE == PHASE_OPENING ? on_first_file : on_first_file && nth == 2;
        v += doubled ? ROOK_DOUBLED_OPEN_FILE[PHASE] : ROOK_OPEN_FILE;
        if (enemy_pawns<SIDE>(pf, f) == 0) v += ROOK_NO_ENEMY_PAWN;
    }
    if (nth == 1) {
        t.first_rook_file = f;
        t.first_rook_rank = rr;
    }
    return v;
}

// Shelter of one file x in front of a king on relative rank rr: nothing for
// an own pawn just ahead, w per further rank, a flat penalty when no own pawn
// stands ahead of the king on that file.
template <int SIDE>
inline int shelter_file(const PawnFiles& pf, int x, int rr, int weight, int missing) {
    if (own_pawns<SIDE>(pf, x) > 0 && rr < own_rear<SIDE>(pf, x)) return -weight * (own_rear<SIDE>(pf, x) - rr - 1);
    return -missing;
}

// King terms of the opening and the middlegame, from the king's owner's view.
template <int PHASE, int SIDE>
inline int king_terms(const PawnFiles& pf, int sq) {
    constexpr bool W = SIDE == WHITE;
    const int f = file_of[sq], rr = relative_rank<SIDE>(sq);
    int v = W ? WHITE_KING_TABLE[sq] : BLACK_KING_TABLE[sq];
    const int castled = W ? white_castled : black_castled;
    if (castled == (W ? CASTLE_WHITE_SHORT : CASTLE_BLACK_SHORT)) {
        v += KING_CASTLED_SHORT[PHASE];
    } else if (castled == (W ? CASTLE_WHITE_LONG : CASTLE_BLACK_LONG)) {
        v += KING_CASTLED_LONG[PHASE];
    } else if (moved_count[W ? E1 : E8] != 0) {
        v -= KING_MOVED[PHASE];
        if (own_pawns<SIDE>(pf, f) == 0) v -= KING_MOVED_NO_PAWN[PHASE];
    }
    if (f == 4 || f == 5) return v - KING_CENTRE_FILE[PHASE];
    v += shelter_file<SIDE>(pf, f, rr, SHELTER_WEIGHT_OWN_FILE[PHASE], SHELTER_MISSING_OWN_FILE[PHASE]);
    v += shelter_file<SIDE>(pf, f - 1, rr, SHELTER_WEIGHT_NEIGHBOUR[PHASE], SHELTER_MISSING_NEIGHBOUR[PHASE]);
    v += shelter_file<SIDE>(pf, f + 1, rr, SHELTER_WEIGHT_NEIGHBOUR[PHASE], SHELTER_MISSING_NEIGHBOUR[PHASE]);
    return v;
}

// White's view: 120 for the side with more minor pieces than the other side's
// surplus of major pieces can make up for, or, with equal minor and major
// counts, for the side that alone has a queen.
inline int material_imbalance(const SideTally& w, const SideTally& b) {
    const int wm = w.knights + w.bishops, bm = b.knights + b.bishops;
    const int wM = w.rooks + w.queens, bM = b.rooks + b.queens;
    if (wm != bm) {
        const int gap = std::abs(wM - bM);
        if (gap > 2) return 0;
        if (wm > bm + gap) return MATERIAL_IMBALANCE;
        if (bm > wm + gap) return -MATERIAL_IMBALANCE;
        return 0;
    }
    if (wM != bM) return 0;
    if (w.queens > 0 && b.queens == 0) return MATERIAL_IMBALANCE;
    if (w.queens == 0 && b.queens > 0) return -MATERIAL_IMBALANCE;
    return 0;
}

// Blocked centre pawns, and the pawn storm and open files when the kings
// stand on far-apart files. White's view.
template <int PHASE>
inline int king_file_terms(const PawnFiles& pf) {
    int v = 0;
    if (moved_count[D2] == 0 && board[D3] != EMPTY) v -= BLOCKED_CENTRE_PAWN[PHASE];
    if (moved_count[E2] == 0 && board[E3] != EMPTY) v -= BLOCKED_CENTRE_PAWN[PHASE];
    if (moved_count[D7] == 0 && board[D6] != EMPTY) v += BLOCKED_CENTRE_PAWN[PHASE];
    if (moved_count[E7] == 0 && board[E6] != EMPTY) v += BLOCKED_CENTRE_PAWN[PHASE];

    const int fw = file_of[white_king_square], fb = file_of[black_king_square];
    // A king square off the board (no king in the position) has no files around it.
    if (fw == 0 || fb == 0 || std::abs(fw - fb) <= 2) return v;
    // The rearmost pawns of each side near the other king, counted from their
    // own side; a file without pawns counts as fully advanced.
    const int white_storm = pf.white_pawn_rear[fb - 1] + pf.white_pawn_rear[fb] + pf.white_pawn_rear[fb + 1];
    const int black_storm = RANK_FLIP[pf.black_pawn_rear[fw - 1]] + RANK_FLIP[pf.black_pawn_rear[fw]] +
                            RANK_FLIP[pf.black_pawn_rear[fw + 1]];
    v += STORM_WEIGHT[PHASE] * (white_storm - black_storm);
    if (pf.black_pawn_count[fw] == 0) v -= OPEN_KING_FILE[PHASE];
    if (pf.black_pawn_count[fw - 1] == 0) v -= OPEN_KING_NEIGHBOUR[PHASE];
    if (pf.black_pawn_count[fw + 1] == 0) v -= OPEN_KING_NEIGHBOUR[PHASE];
    if (pf.white_pawn_count[fb] == 0) v += OPEN_KING_FILE[PHASE];
    if (pf.white_pawn_count[fb - 1] == 0) v += OPEN_KING_NEIGHBOUR[PHASE];
    if (pf.white_pawn_count[fb + 1] == 0) v += OPEN_KING_NEIGHBOUR[PHASE];
    return v;
}

// A side with at most two knights and no bishop, or one bishop and no knight.
inline bool weak_minors(const SideTally& t) {
    return (t.knights <= 2 && t.bishops == 0) || (t.bishops == 1 && t.knights == 0);
}

// Pawnless endings that cannot be won: true when the score becomes 0.
inline bool drawish_without_pawns(const SideTally& w, const SideTally& b) {
    if (w.queens + b.queens > 0) return false;
    if (w.rooks + b.rooks == 0) {
        if (w.bishops + b.bishops == 0) return w.knights < 3 && b.knights < 3;
        if (w.knights + b.knights == 0) return std::abs(w.bishops - b.bishops) < 2;
        return weak_minors(w) && weak_minors(b);
    }
    const int wm = w.knights + w.bishops, bm = b.knights + b.bishops;
    if (w.rooks == 1 && b.rooks == 1) return wm < 2 && bm < 2;
    if (w.rooks == 1 && b.rooks == 0) return wm == 0 && (bm == 1 || bm == 2);
    if (b.rooks == 1 && w.rooks == 0) return bm == 0 && (wm == 1 || wm == 2);
    return false;
}

// The frame of the three evaluators: cache probe, pawn pre-pass, one pass over
// the piece list in slot order, whole-board terms, cache store (white's view)
// and the side-to-move sign.
template <int PHASE>
int eval_normal() {
    int score, found = 0;
    ecache_probe(&score, &found);
    if (found) return side_to_move_view(score);

    PawnFiles pf;
    build_pawn_files(pf);
    SideTally white{}, black{};
    score = 0;
    for (int s = 1, met = 0; met < piece_count && s < PIECE_SLOTS; ++s) {
        const int sq = piece_square[s];
        if (!sq) continue;
        ++met;
        switch (board[sq]) {
            case WHITE_PAWN: score += pawn_terms<PHASE, WHITE>(pf, sq, white); break;
            case BLACK_PAWN: score -= pawn_terms<PHASE, BLACK>(pf, sq, black); break;
            case WHITE_KNIGHT: score += knight_terms<PHASE, WHITE>(sq, white); break;
            case BLACK_KNIGHT: score -= knight_terms<PHASE, BLACK>(sq, black); break;
            case WHITE_BISHOP: score += bishop_terms<PHASE, WHITE>(sq, white); break;
            case BLACK_BISHOP: score -= bishop_terms<PHASE, BLACK>(sq, black); break;
            case WHITE_ROOK: score += rook_terms<PHASE, WHITE>(pf, sq, white); break;
            case BLACK_ROOK: score -= rook_terms<PHASE, BLACK>(pf, sq, black); break;
            case WHITE_QUEEN: score += queen_terms<PHASE, WHITE>(sq, white); break;
            case BLACK_QUEEN: score -= queen_terms<PHASE, BLACK>(sq, black); break;
            case WHITE_KING:
                if constexpr (PHASE != PHASE_ENDGAME) score += king_terms<PHASE, WHITE>(pf, sq);
                break;
            case BLACK_KING:
                if constexpr (PHASE != PHASE_ENDGAME) score -= king_terms<PHASE, BLACK>(pf, sq);
                break;
            default: break;
        }
    }

    if constexpr (PHASE != PHASE_ENDGAME) {
        score += king_file_terms<PHASE>(pf);
        if constexpr (PHASE == PHASE_MIDDLEGAME) score += material_imbalance(white, black);
    } else {
        // A runaway pawn counts only against a bare king and pawns.
        if (white.knights + white.bishops + white.rooks + white.queens == 0) score -= black.runaway;
        if (black.knights + black.bishops + black.rooks + black.queens == 0) score += white.runaway;
        if (white.pawns + black.pawns == 0) {
            if (drawish_without_pawns(white, black)) score = 0;
        } else {
            score += material_imbalance(white, black);
        }
        score += ENDGAME_KING_TABLE[white_king_square] - ENDGAME_KING_TABLE[black_king_square];
    }

    ecache_store(score);
    return side_to_move_view(score);
}

}  // namespace

int eval_opening() { return eval_normal<PHASE_OPENING>(); }
int eval_middlegame() { return eval_normal<PHASE_MIDDLEGAME>(); }
int eval_endgame() { return eval_normal<PHASE_ENDGAME>(); }

}  // namespace tarvo

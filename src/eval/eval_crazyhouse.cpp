// The crazyhouse and bughouse evaluator: board values, piece-square tables
// that weigh less when a side has little in hand, king proximity, king
// tables, shelter, development and pattern terms, the king zone and the hands.
#include "eval/eval_crazyhouse.h"

#include "board/attacks.h"
#include "board/position.h"
#include "core/interface_state.h"
#include "core/settings.h"
#include "eval/evaluate.h"
#include "eval/king_tables.h"

namespace tarvo {
namespace {

// Squares the pattern terms look at.
namespace sq {
constexpr int D2 = square_of(3, 1), E2 = square_of(4, 1), F2 = square_of(5, 1), G2 = square_of(6, 1);
constexpr int D3 = square_of(3, 2), E3 = square_of(4, 2), F3 = square_of(5, 2), H3 = square_of(7, 2);
constexpr int E4 = square_of(4, 3), E5 = square_of(4, 4);
constexpr int D6 = square_of(3, 5), E6 = square_of(4, 5), F6 = square_of(5, 5), H6 = square_of(7, 5);
constexpr int D7 = square_of(3, 6), E7 = square_of(4, 6), F7 = square_of(5, 6), G7 = square_of(6, 6);
}  // namespace sq

// White's tables as a player sees them: rank 8 first, files a..h.
constexpr int PAWN_TABLE[64] = {
    0,  0,  0,  0,  0,  0,  0,  0,   //
    25, 30, 30, 35, 35, 35, 30, 25,  //
    12, 18, 18, 27, 27, 18, 18, 18,  //
    0,  0,  10, 20, 20, 10, 5,  5,   //
    0,  0,  0,  14, 14, 0,  0,  0,   //
    0,  0,  0,  7,  7,  5,  5,  0,   //
    25, 25, 35, 5,  5,  50, 45, 30,  //
    0,  0,  0,  0,  0,  0,  0,  0,   //
};
constexpr int KNIGHT_TABLE[64] = {
    -20, -10, -10, -10, -10, -10, -10, -20,  //
    -10, 15,  25,  25,  25,  25,  15,  -10,  //
    -10, 15,  25,  35,  35,  35,  15,  -10,  //
    -10, 10,  25,  20,  25,  25,  10,  -10,  //
    -10, 0,   20,  20,  20,  20,  0,   -10,  //
    -10, 0,   15,  15,  15,  15,  0,   -10,  //
    -10, 0,   0,   3,   3,   0,   0,   -10,  //
    -20, -35, -10, -10, -10, -10, -35, -20,  //
};
constexpr int ROOK_TABLE[64] = {
    10,  15,  20,  25,  25,  20,  15,  10,   //
    0,   10,  15,  20,  20,  15,  10,  0,    //
    -20, -20, -20, -20, -20, -20, -20, -20,  //
    -20, -20, -20, -30, -30, -20, -20, -20,  //
    -20, -20, -20, -20, -20, -20, -20, -20,  //
    -15, -15, -15, -10, -10, -15, -15, -15,  //
    0,   0,   0,   7,   10,  0,   0,   0,    //
    2,   2,   2,   2,   2,   2,   2,   2,    //
};
constexpr int QUEEN_TABLE[64] = {
    5,   5,   5,   10,  10,  5,   5,   5,    //
    0,   0,   3,   3,   3,   3,   3,   0,    //
    -30, -30, -30, -30, -30, -30, -30, -30,  //
    -60, -40, -40, -60, -60, -40, -40, -60,  //
    -40, -40, -40, -40, -40, -40, -40, -40,  //
    -15, -15, -15, -10, -10, -15, -15, -15,  //
    0,   0,   0,   7,   10,  5,   0,   0,    //
    0,   0,   0,   5,   0,   0,   0,   0,    //
};
// Symmetric between the ranks, so it serves black unchanged.
constexpr int BISHOP_TABLE[64] = {
    -5, -5, -10, -5, -5, -10, -5, -5,  //
    -5, 10, 5,   10, 10, 5,   10, -5,  //
    -5, 5,  6,   15, 15, 6,   5,  -5,  //
    -5, 3,  15,  10, 10, 15,  3,  -5,  //
    -5, 3,  15,  10, 10, 15,  3,  -5,  //
    -5, 5,  6,   15, 15, 6,   5,  -5,  //
    -5, 10, 5,   10, 10, 5,   10, -5,  //
    -5, -5, -10, -5, -5, -10, -5, -5,  //
};
constexpr int KING_TABLE[64] = {
    -500, -500, -500, -500, -500, -500, -500, -500,  //
    -500, -500, -500, -500, -500, -500, -500, -500,  //
    -500, -500, -500, -500, -500, -500, -500, -500,  //
    -450, -450, -450, -450, -450, -450, -450, -450,  //
    -400, -400, -400, -350, -350, -400, -400, -400,  //
    -350, -300, -300, -250, -250, -300, -300, -350,  //
    -250, -200, -150, -100, -100, -150, -200, -250,  //
    -100, 7,    4,    0,    10,   4,    7,    -100,  //
};

// Every table by piece code on the 144-square board; black reads white's
// table with the ranks mirrored, frame squares hold 0.
struct PieceTables {
    int v[13][BOARD_SIZE];
};

constexpr PieceTables make_piece_tables() {
    PieceTables t{};
    const int* const white_tables[13] = {nullptr,      PAWN_TABLE,   PAWN_TABLE,   KNIGHT_TABLE, KNIGHT_TABLE,
                                         KING_TABLE,   KING_TABLE,   ROOK_TABLE,   ROOK_TABLE,   QUEEN_TABLE,
                                         QUEEN_TABLE,  BISHOP_TABLE, BISHOP_TABLE};
    for (int code = WHITE_PAWN; code <= BLACK_BISHOP; ++code)
        for (int s = 0; s < BOARD_SIZE; ++s) {
            if (!rank_of[s]) continue;
            const int rank = (code & 1) ? rank_of[s] : 9 - rank_of[s];
            t.v[code][s] = white_tables[code][(8 - rank) * 8 + file_of[s] - 1];
        }
    // The one square where black's pawn table is not the mirror (which would give 25).
    t.v[BLACK_PAWN][square_of(0, 1)] = 30;
    return t;
}

constexpr PieceTables PIECE_TABLES = make_piece_tables();

// Board values by piece code, kings 0.
constexpr int BOARD_VALUE[13] = {0, 100, 100, 210, 210, 0, 0, 250, 250, 450, 450, 230, 230};
// Row of the proximity grid by piece code (kings never read it).
constexpr int GRID_ROW[13] = {0,
                              PROXIMITY_PAWN,
                              PROXIMITY_PAWN,
                              PROXIMITY_KNIGHT,
                              PROXIMITY_KNIGHT,
                              0,
                              0,
                              PROXIMITY_ROOK,
                              PROXIMITY_ROOK,
                              PROXIMITY_QUEEN,
                              PROXIMITY_QUEEN,
                              PROXIMITY_BISHOP,
                              PROXIMITY_BISHOP};

constexpr int KING_STEPS[8] = {-13, -12, -11, -1, 1, 11, 12, 13};

// How far a side's table bonuses are shifted right, from its material in
// hand h: a side with little to drop profits less from piece placement.
inline int hand_shift(int h) {
    if (h >= 700) return 0;
    if (h > 200) return 1;
    return variant == VARIANT_BUGHOUSE ? 1 : 2;
}

// King shelter, development and the attack patterns around both castled
// positions, white's view. ws, bs: the shifts of white's and black's tables.
int shelter_terms(int kw, int kb, int ws, int bs) {
    int s = 0;

    // Pawn cover once a king has left its home squares; a castled king is
    // also paid for pawns one rank further up.
    if (kw != E1 && kw != D1) {
        if (board[kw + 11] != WHITE_PAWN) s -= 24;
        if (board[kw + 12] != WHITE_PAWN) s -= 35;
        if (board[kw + 13] != WHITE_PAWN) s -= 24;
        if (white_castled) {
            if (board[kw + 23] == WHITE_PAWN) s += 31;
            if (board[kw + 24] == WHITE_PAWN) s += 35;
            if (board[kw + 25] == WHITE_PAWN) s += 31;
        }
    }
    if (kb != E8 && kb != D8) {
        if (board[kb - 13] != BLACK_PAWN) s += 24;
        if (board[kb - 12] != BLACK_PAWN) s += 35;
        if (board[kb - 11] != BLACK_PAWN) s += 24;
        if (black_castled) {
            if (board[kb - 25] == BLACK_PAWN) s -= 31;
            if (board[kb - 24] == BLACK_PAWN) s -= 35;
            if (board[kb - 23] == BLACK_PAWN) s -= 31;
        }
    }

    // Development counts only once the king's pawn has moved.
    if (moved_count[sq::E2]) {
        s += 30;
        if (moved_count[sq::D2]) s += 45;
        if (moved_count[G1]) s += 40;
        if (moved_count[B1]) s += 35;
        if (moved_count[C1]) s += 30;
    }
    if (moved_count[sq::E7]) {
        s -= 30;
        if (moved_count[sq::D7]) s -= 45;
        if (moved_count[G8]) s -= 40;
        if (moved_count[B8]) s -= 35;
        if (moved_count[C8]) s -= 30;
    }

    // An enemy pawn wedged into the king's side while the g-pawn is gone.
    if (board[sq::G2] != WHITE_PAWN && (board[sq::F3] == BLACK_PAWN || board[sq::E4] == BLACK_PAWN)) s -= 30;
    if (board[sq::G7] != BLACK_PAWN && (board[sq::F6] == WHITE_PAWN || board[sq::E5] == WHITE_PAWN)) s += 30;

    // An enemy pawn or bishop right in front of the king, worse when backed up.
    if (board[kw + 12] == BLACK_PAWN || board[kw + 12] == BLACK_BISHOP) {
        s -= 35;
        if (is_attacked(kw + 12, BLACK)) s -= 150 >> bs;
    }
    if (board[kb - 12] == WHITE_PAWN || board[kb - 12] == WHITE_BISHOP) {
        s += 35;
        if (is_attacked(kb - 12, WHITE)) s += 150 >> ws;
    }

    // The e3 (e6) point under fire with the f-pawn at home or a pawn on it.
    if ((board[sq::F2] == WHITE_PAWN || board[sq::E3] == WHITE_PAWN || board[sq::E3] == BLACK_PAWN) &&
        is_attacked(sq::E3, BLACK)) {
        if (board[sq::F2] == WHITE_PAWN) s += 10;
        if (board[sq::E3] == WHITE_PAWN)
            s += 20;
        else if (board[sq::E3] == BLACK_PAWN)
            s -= 15;
    }
    if ((board[sq::F7] == BLACK_PAWN || board[sq::E6] == BLACK_PAWN || board[sq::E6] == WHITE_PAWN) &&
        is_attacked(sq::E6, WHITE)) {
        if (board[sq::F7] == BLACK_PAWN) s -= 10;
        if (board[sq::E6] == BLACK_PAWN)
            s -= 20;
        else if (board[sq::E6] == WHITE_PAWN)
            s += 15;
    }

    // Check: black's king first; white's counts only when black is not in check.
    if (is_attacked(kb, WHITE))
        s += 50 >> ws;
    else if (is_attacked(kw, BLACK))
        s -= 50 >> bs;

    // An enemy knight on g2 (g7), worse when supported; a rook on g1 (g8) or a
    // bishop on f1 (f8) that can take it softens it.
    if (board[sq::G2] == BLACK_KNIGHT) {
        s -= 20;
        if (is_attacked(sq::G2, BLACK)) s -= 40;
        if (board[G1] == WHITE_ROOK) s += 10;
        if (board[F1] == WHITE_BISHOP) s += 10;
    }
    if (board[sq::G7] == WHITE_KNIGHT) {
        s += 20;
        if (is_attacked(sq::G7, WHITE)) s += 40;
        if (board[G8] == BLACK_ROOK) s -= 10;
        if (board[F8] == BLACK_BISHOP) s -= 10;
    }

    // An enemy bishop on h3 (h6) facing a missing g-pawn, with a knight on g2
    // (g7) in its shadow, and most of all with the king castled short.
    if (board[sq::H3] == BLACK_BISHOP && board[sq::G2] != WHITE_PAWN) {
        s -= 20;
        if (board[sq::G2] == BLACK_KNIGHT) {
            s -= 40;
            if (kw == F1 || kw == G1 || kw == H1) s -= 80;
        }
    }
    if (board[sq::H6] == WHITE_BISHOP && board[sq::G7] != BLACK_PAWN) {
        s += 20;
        if (board[sq::G7] == WHITE_KNIGHT) {
            s += 40;
            if (kb == F8 || kb == G8 || kb == H8) s += 80;
        }
    }
    return s;
}

// Playing squares next to the king that a non-king piece of attacker hits.
int attacked_around(int king, int attacker) {
    int n = 0;
    for (int step : KING_STEPS) {
        const int s = king + step;
        if (board[s] != OFF_BOARD && is_attacked_no_king(s, attacker)) ++n;
    }
    return n;
}

// Row of king_safety_table for the attacker's material in hand.
inline int safety_row(int hand) {
    const int row = hand / 100;
    return row < 0 ? 0 : row > 14 ? 14 : row;
}

}  // namespace

// Reads the position, the hands, computer_side and the three zh_ switches;
// writes only the cache.
int eval_crazyhouse() {
    int score, found = 0;
    ecache_probe(&score, &found);
    if (found) return side_to_move_view(score);

    // Only one side's tables shrink: black's when the engine is to move,
    // white's otherwise.
    int ws = 0, bs = 0;
    if (zh_hand_scaling) {
        if (side_to_move == computer_side)
            bs = hand_shift(-hand_value[1]);
        else
            ws = hand_shift(hand_value[0]);
    }

    const int kw = white_king_square, kb = black_king_square;
    score = 0;
    for (int s = 1, met = 0; met < piece_count && s < PIECE_SLOTS; ++s) {
        const int at = piece_square[s];
        if (!at) continue;
        ++met;
        const int code = board[at];
        if (code == WHITE_KING || code == BLACK_KING) continue;
        const uint8_t* const near_king = proximity_grid[GRID_ROW[code]][at];
        if (code & 1)
            score += BOARD_VALUE[code] + (PIECE_TABLES.v[code][at] >> ws) + near_king[kb];
        else
            score -= BOARD_VALUE[code] + (PIECE_TABLES.v[code][at] >> bs) + near_king[kw];
    }

    // A king's table is scaled by the opponent's shift: its danger grows with
    // what the opponent can drop.
    score += (PIECE_TABLES.v[WHITE_KING][kw] >> bs) - (PIECE_TABLES.v[BLACK_KING][kb] >> ws);

    if (!white_castled && moved_count[E1]) score -= 30;
    if (!black_castled && moved_count[E8]) score += 30;

    // A piece on d3 (e3) in front of an unmoved centre pawn.
    if (!moved_count[sq::D2] && board[sq::D3] != EMPTY) score -= 15;
    if (!moved_count[sq::E2] && board[sq::E3] != EMPTY) score -= 15;
    if (!moved_count[sq::D7] && board[sq::D6] != EMPTY) score += 15;
    if (!moved_count[sq::E7] && board[sq::E6] != EMPTY) score += 15;

    if (zh_shelter_terms) score += shelter_terms(kw, kb, ws, bs);

    if (zh_king_zone_term) {
        score -= king_safety_table[safety_row(-hand_value[1])][attacked_around(kw, BLACK)];
        score += king_safety_table[safety_row(hand_value[0])][attacked_around(kb, WHITE)];
    }

    score += hand_value[0] + hand_value[1];
    ecache_store(score);
    return side_to_move_view(score);
}

}  // namespace tarvo

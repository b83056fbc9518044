// The strong style's normal-chess evaluation: middlegame and endgame scores
// blended by the material left, over one pass of the piece list.
#include "eval/strong_eval.h"

#include <cstdlib>
#include <cstring>

#include "board/position.h"
#include "eval/pawn_files.h"

namespace tarvo {

// Fitted by tarvo_tune to 54806 quiet positions of our own games; a few
// weights whose fitted sign no player would accept (a doubled pawn as a
// bonus, a fourth-rank passer as a weakness) were set back by hand.
int strong_weights[W_COUNT] = {
    82, 90, 343, 286, 359, 305, 478, 508, 1020, 932,  // material
    6, 15, 4, 13, 0, 12, 0, 12,                       // mobility
    23, 49,                                           // bishop pair
    -4, -6, -9, -11, 0, -24, 11, 7,                   // doubled, isolated, backward, connected
    3, 3, 5, 18, 42, 61,                              // passed, middlegame
    10, 9, 25, 41, 78, 104,                           // passed, endgame
    -4, 10, -6,                                       // passed: own king, enemy king, blocked
    28, 10, 22, 15, 17, 24,                           // rooks
    12, 10, -12,                                      // shelter
    4, 20, 11, 19, 97,                                // king attack
    8,                                                // tempo
    50, 40, 35, 30, 30, 25, 25, 20,                   // threats (set by hand)
};

const char* const strong_weight_names[W_COUNT] = {
    "PAWN_MG", "PAWN_EG", "KNIGHT_MG", "KNIGHT_EG", "BISHOP_MG", "BISHOP_EG",
    "ROOK_MG", "ROOK_EG", "QUEEN_MG", "QUEEN_EG",
    "MOB_KNIGHT_MG", "MOB_KNIGHT_EG", "MOB_BISHOP_MG", "MOB_BISHOP_EG",
    "MOB_ROOK_MG", "MOB_ROOK_EG", "MOB_QUEEN_MG", "MOB_QUEEN_EG",
    "BISHOP_PAIR_MG", "BISHOP_PAIR_EG",
    "DOUBLED_MG", "DOUBLED_EG", "ISOLATED_MG", "ISOLATED_EG",
    "BACKWARD_MG", "BACKWARD_EG", "CONNECTED_MG", "CONNECTED_EG",
    "PASSED_MG_2", "PASSED_MG_3", "PASSED_MG_4", "PASSED_MG_5", "PASSED_MG_6", "PASSED_MG_7",
    "PASSED_EG_2", "PASSED_EG_3", "PASSED_EG_4", "PASSED_EG_5", "PASSED_EG_6", "PASSED_EG_7",
    "PASSED_OWN_KING_EG", "PASSED_ENEMY_KING_EG", "PASSED_BLOCKED_EG",
    "ROOK_OPEN_MG", "ROOK_OPEN_EG", "ROOK_HALF_OPEN_MG", "ROOK_HALF_OPEN_EG",
    "ROOK_SEVENTH_MG", "ROOK_SEVENTH_EG",
    "SHELTER_NEAR", "SHELTER_FAR", "SHELTER_OPEN_FILE",
    "ATTACK_KNIGHT", "ATTACK_BISHOP", "ATTACK_ROOK", "ATTACK_QUEEN", "KING_DANGER",
    "TEMPO",
    "THREAT_PAWN_MG", "THREAT_PAWN_EG", "THREAT_MINOR_MG", "THREAT_MINOR_EG",
    "THREAT_ROOK_MG", "THREAT_ROOK_EG", "HANGING_MG", "HANGING_EG",
};

namespace {

constexpr int KNIGHT_JUMPS[8] = {10, -10, 14, -14, 23, -23, 25, -25};
constexpr int DIAGONALS[4] = {11, -11, 13, -13};
constexpr int STRAIGHTS[4] = {12, -12, 1, -1};
constexpr int KINGWARD[8] = {1, -1, 11, -11, 12, -12, 13, -13};
constexpr int FULL_PHASE = 24;
// Which pieces of a side reach an occupied square (pawns and the king are read from their own maps).
constexpr unsigned char HIT_MINOR = 1, HIT_ROOK = 2, HIT_QUEEN = 4;

// ---- piece-square tables, white's view; black reads the mirrored square ----

struct SquareValues {
    int v[BOARD_SIZE];
};

// Rows from rank 8 down to rank 1, files a..h.
constexpr SquareValues from_rows(const int (&rows)[8][8]) {
    SquareValues t{};
    for (int rank0 = 0; rank0 < 8; ++rank0)
        for (int file0 = 0; file0 < 8; ++file0) t.v[square_of(file0, rank0)] = rows[7 - rank0][file0];
    return t;
}

// Endgame centralisation: 0 on the four centre squares, down to -6 * scale in a corner.
constexpr SquareValues centred(int scale) {
    SquareValues t{};
    for (int rank0 = 0; rank0 < 8; ++rank0)
        for (int file0 = 0; file0 < 8; ++file0) {
            const int df = file0 < 4 ? 3 - file0 : file0 - 4, dr = rank0 < 4 ? 3 - rank0 : rank0 - 4;
            t.v[square_of(file0, rank0)] = -scale * (df + dr);
        }
    return t;
}

constexpr int PAWN_MG_ROWS[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},          //
    {25, 25, 25, 25, 25, 25, 25, 25},  //
    {8, 10, 14, 20, 20, 14, 10, 8},    //
    {2, 3, 8, 16, 16, 8, 3, 2},        //
    {0, 0, 5, 12, 12, 4, 0, 0},        //
    {2, 0, 2, 4, 4, -2, 0, 2},         //
    {0, 2, 0, -8, -8, 6, 6, 0},        //
    {0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr int PAWN_EG_ROWS[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},          //
    {40, 40, 40, 40, 40, 40, 40, 40},  //
    {24, 24, 22, 20, 20, 22, 24, 24},  //
    {12, 12, 10, 8, 8, 10, 12, 12},    //
    {5, 5, 4, 2, 2, 4, 5, 5},          //
    {0, 0, 0, 0, 0, 0, 0, 0},          //
    {0, 0, 0, 0, 0, 0, 0, 0},          //
    {0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr int KNIGHT_MG_ROWS[8][8] = {
    {-45, -25, -15, -12, -12, -15, -25, -45},  //
    {-25, -10, 2, 6, 6, 2, -10, -25},          //
    {-15, 5, 12, 16, 16, 12, 5, -15},          //
    {-10, 6, 15, 20, 20, 15, 6, -10},          //
    {-10, 2, 12, 16, 16, 12, 2, -10},          //
    {-14, 0, 8, 10, 10, 8, 0, -14},            //
    {-25, -12, 0, 3, 3, 0, -12, -25},          //
    {-45, -22, -16, -14, -14, -16, -22, -45},
};
constexpr int BISHOP_MG_ROWS[8][8] = {
    {-15, -8, -8, -8, -8, -8, -8, -15},  //
    {-8, 0, 0, 0, 0, 0, 0, -8},          //
    {-6, 2, 6, 8, 8, 6, 2, -6},          //
    {-6, 6, 6, 10, 10, 6, 6, -6},        //
    {-6, 2, 10, 10, 10, 10, 2, -6},      //
    {-6, 8, 8, 6, 6, 8, 8, -6},          //
    {-8, 10, 2, 2, 2, 2, 10, -8},        //
    {-15, -8, -12, -8, -8, -12, -8, -15},
};
constexpr int ROOK_MG_ROWS[8][8] = {
    {4, 4, 6, 8, 8, 6, 4, 4},          //
    {10, 12, 12, 12, 12, 12, 12, 10},  //
    {-4, 0, 0, 2, 2, 0, 0, -4},        //
    {-4, 0, 0, 2, 2, 0, 0, -4},        //
    {-4, 0, 0, 2, 2, 0, 0, -4},        //
    {-4, 0, 0, 2, 2, 0, 0, -4},        //
    {-6, -2, 0, 2, 2, 0, -2, -6},      //
    {-4, -2, 2, 6, 6, 4, -2, -4},
};
constexpr int QUEEN_MG_ROWS[8][8] = {
    {-10, -6, -4, -2, -2, -4, -6, -10},  //
    {-6, -2, 0, 0, 0, 0, -2, -6},        //
    {-4, 0, 3, 3, 3, 3, 0, -4},          //
    {-2, 0, 3, 4, 4, 3, 0, -2},          //
    {-2, 0, 3, 4, 4, 3, 0, -2},          //
    {-4, 2, 3, 3, 3, 3, 0, -4},          //
    {-6, -2, 2, 0, 0, 0, -2, -6},        //
    {-10, -6, -4, 0, -4, -6, -6, -10},
};
constexpr int KING_MG_ROWS[8][8] = {
    {-60, -60, -60, -60, -60, -60, -60, -60},  //
    {-50, -50, -50, -50, -50, -50, -50, -50},  //
    {-40, -40, -45, -50, -50, -45, -40, -40},  //
    {-30, -35, -40, -45, -45, -40, -35, -30},  //
    {-20, -25, -30, -35, -35, -30, -25, -20},  //
    {-10, -15, -20, -25, -25, -20, -15, -10},  //
    {5, 5, -8, -18, -18, -8, 5, 5},            //
    {15, 25, 8, -8, 0, -6, 25, 15},
};

constexpr SquareValues PAWN_MG = from_rows(PAWN_MG_ROWS), PAWN_EG = from_rows(PAWN_EG_ROWS);
constexpr SquareValues KNIGHT_MG = from_rows(KNIGHT_MG_ROWS), KNIGHT_EG = centred(5);
constexpr SquareValues BISHOP_MG = from_rows(BISHOP_MG_ROWS), BISHOP_EG = centred(3);
constexpr SquareValues ROOK_MG = from_rows(ROOK_MG_ROWS), ROOK_EG = centred(1);
constexpr SquareValues QUEEN_MG = from_rows(QUEEN_MG_ROWS), QUEEN_EG = centred(4);
constexpr SquareValues KING_MG = from_rows(KING_MG_ROWS), KING_EG = centred(8);

constexpr StrongSquareTable initial_squares() {
    const SquareValues* const tables[7][2] = {{nullptr, nullptr}, {&PAWN_MG, &PAWN_EG},   {&KNIGHT_MG, &KNIGHT_EG},
                                              {&KING_MG, &KING_EG}, {&ROOK_MG, &ROOK_EG}, {&QUEEN_MG, &QUEEN_EG},
                                              {&BISHOP_MG, &BISHOP_EG}};
    StrongSquareTable t{};
    for (int kind = 1; kind < 7; ++kind)
        for (int phase = 0; phase < 2; ++phase)
            for (int sq = 0; sq < BOARD_SIZE; ++sq) t.v[kind][phase][sq] = tables[kind][phase]->v[sq];
    return t;
}

}  // namespace

StrongSquareTable strong_psq = initial_squares();

namespace {

// What one pass gathers of each side; index 0 white, 1 black (side_index).
struct StrongState {
    int mg[2], eg[2];
    int pawns_on_file[2][10];
    int lowest_pawn[2][10];   // rank of the side's rearmost pawn on each file (9 when none)
    int highest_pawn[2][10];  // rank of its foremost pawn (0 when none)
    unsigned char pawn_attacked[2][BOARD_SIZE];  // attacked by a pawn of this side
    unsigned char king_zone[2][BOARD_SIZE];      // next to this side's king
    unsigned char hit[2][BOARD_SIZE];  // occupied squares reached by this side's pieces, HIT_ bits
    int piece_at[32], pieces;          // squares of the knights, bishops, rooks and queens of both sides
    int knights[2], bishops[2], rooks[2], queens[2], pawns[2];
    int light_bishops[2];
    int attackers[2], attack_units[2];  // against this side's king
    int phase;
};

// Rank counted from the side's own back rank (1..8).
int relative_rank(int sq, int s) { return s == 0 ? rank_of[sq] : 9 - rank_of[sq]; }

void gather_pawns(StrongState& st) {
    for (int s = 0; s < 2; ++s)
        for (int f = 0; f < 10; ++f) {
            st.lowest_pawn[s][f] = 9;
            st.highest_pawn[s][f] = 0;
        }
    for (int slot = 1, met = 0; met < piece_count && slot < PIECE_SLOTS; ++slot) {
        const int sq = piece_square[slot];
        if (!sq) continue;
        ++met;
        const int code = board[sq];
        if (piece_kind(code) != 1) continue;
        const int s = side_index(code & 1), f = file_of[sq], r = rank_of[sq];
        ++st.pawns[s];
        ++st.pawns_on_file[s][f];
        if (r < st.lowest_pawn[s][f]) st.lowest_pawn[s][f] = r;
        if (r > st.highest_pawn[s][f]) st.highest_pawn[s][f] = r;
        const int ahead = s == 0 ? 12 : -12;
        st.pawn_attacked[s][sq + ahead - 1] = 1;
        st.pawn_attacked[s][sq + ahead + 1] = 1;
    }
}

// A pawn's structure and passed-pawn terms, added to its side.
void pawn_terms(StrongState& st, int sq, int s) {
    const int* w = strong_weights;
    const int e = 1 - s, f = file_of[sq], r = rank_of[sq], rr = relative_rank(sq, s);
    const int ahead = s == 0 ? 12 : -12;
    const int own_pawn = s == 0 ? WHITE_PAWN : BLACK_PAWN;
    const int psq = s == 0 ? sq : mirrored_square(sq);
    int mg = strong_psq.v[1][0][psq] + w[W_PAWN_MG], eg = strong_psq.v[1][1][psq] + w[W_PAWN_EG];

    const bool isolated = st.pawns_on_file[s][f - 1] == 0 && st.pawns_on_file[s][f + 1] == 0;
    if (isolated) {
        mg += w[W_ISOLATED_MG];
        eg += w[W_ISOLATED_EG];
    } else {
        const bool supported = board[sq - ahead - 1] == own_pawn || board[sq - ahead + 1] == own_pawn;
        const bool phalanx = board[sq - 1] == own_pawn || board[sq + 1] == own_pawn;
        if (supported || phalanx) {
            mg += w[W_CONNECTED_MG] * (rr - 1) / 2 + w[W_CONNECTED_MG];
            eg += w[W_CONNECTED_EG] * (rr - 1) / 2 + w[W_CONNECTED_EG];
        } else {
            // No neighbour level with it or behind it, and its stop square is held by an enemy pawn.
            const bool unsupported =
                s == 0 ? st.lowest_pawn[0][f - 1] > r && st.lowest_pawn[0][f + 1] > r
                       : st.highest_pawn[1][f - 1] < r && st.highest_pawn[1][f + 1] < r;
            if (unsupported && st.pawn_attacked[e][sq + ahead]) {
                mg += w[W_BACKWARD_MG];
                eg += w[W_BACKWARD_EG];
            }
        }
    }
    // The rear pawn of a doubled pair carries the penalty.
    const bool front = s == 0 ? st.highest_pawn[0][f] == r : st.lowest_pawn[1][f] == r;
    if (!front) {
        mg += w[W_DOUBLED_MG];
        eg += w[W_DOUBLED_EG];
        st.mg[s] += mg;
        st.eg[s] += eg;
        return;
    }
    bool passed = true;
    for (int df = -1; df <= 1 && passed; ++df)
        passed = s == 0 ? st.highest_pawn[1][f + df] <= r : st.lowest_pawn[0][f + df] >= r;
    if (passed) {
        mg += w[W_PASSED_MG_2 + rr - 2];
        eg += w[W_PASSED_EG_2 + rr - 2];
        const int stop = sq + ahead, advance = rr - 2;
        const int own_king = s == 0 ? white_king_square : black_king_square;
        const int enemy_king = s == 0 ? black_king_square : white_king_square;
        eg += advance * (w[W_PASSED_OWN_KING_EG] * king_distance(own_king, stop) +
                         w[W_PASSED_ENEMY_KING_EG] * king_distance(enemy_king, stop));
        if (board[stop] != EMPTY) eg += advance * w[W_PASSED_BLOCKED_EG];
    }
    st.mg[s] += mg;
    st.eg[s] += eg;
}

// Whether a move of side s may end on a square holding this code.
bool enterable(int code, int s) { return code == EMPTY || (is_piece(code) && side_index(code & 1) != s); }

// Mobility and king-zone reach of a knight, bishop, rook or queen.
void piece_terms(StrongState& st, int sq, int s, int kind) {
    const int* w = strong_weights;
    const int e = 1 - s;
    const int psq = s == 0 ? sq : mirrored_square(sq);
    int reach = 0, hits = 0;
    const unsigned char hit_bit = kind == 4 ? HIT_ROOK : kind == 5 ? HIT_QUEEN : HIT_MINOR;
    if (st.pieces < 32) st.piece_at[st.pieces++] = sq;
    if (kind == 2) {
        for (int d : KNIGHT_JUMPS) {
            const int t = sq + d, code = board[t];
            if (code == OFF_BOARD) continue;
            hits += st.king_zone[e][t];
            st.hit[s][t] |= hit_bit;
            if (enterable(code, s) && !st.pawn_attacked[e][t]) ++reach;
        }
    } else {
        const int* dirs = kind == 6 ? DIAGONALS : STRAIGHTS;
        for (int pass = 0; pass < (kind == 5 ? 2 : 1); ++pass, dirs = DIAGONALS)
            for (int i = 0; i < 4; ++i) {
                const int d = dirs[i];
                int t = sq + d;
                while (board[t] == EMPTY) {
                    hits += st.king_zone[e][t];
                    if (!st.pawn_attacked[e][t]) ++reach;
                    t += d;
                }
                if (board[t] == OFF_BOARD) continue;
                hits += st.king_zone[e][t];
                st.hit[s][t] |= hit_bit;
                if (enterable(board[t], s) && !st.pawn_attacked[e][t]) ++reach;
            }
    }
    int mg = 0, eg = 0, unit = 0;
    switch (kind) {
        case 2:
            mg = strong_psq.v[2][0][psq] + w[W_KNIGHT_MG] + w[W_MOB_KNIGHT_MG] * (reach - 4);
            eg = strong_psq.v[2][1][psq] + w[W_KNIGHT_EG] + w[W_MOB_KNIGHT_EG] * (reach - 4);
            unit = w[W_ATTACK_KNIGHT];
            ++st.knights[s];
            break;
        case 6:
            mg = strong_psq.v[6][0][psq] + w[W_BISHOP_MG] + w[W_MOB_BISHOP_MG] * (reach - 6);
            eg = strong_psq.v[6][1][psq] + w[W_BISHOP_EG] + w[W_MOB_BISHOP_EG] * (reach - 6);
            unit = w[W_ATTACK_BISHOP];
            ++st.bishops[s];
            st.light_bishops[s] += (file_of[sq] + rank_of[sq]) & 1;
            break;
        case 4: {
            mg = strong_psq.v[4][0][psq] + w[W_ROOK_MG] + w[W_MOB_ROOK_MG] * (reach - 6);
            eg = strong_psq.v[4][1][psq] + w[W_ROOK_EG] + w[W_MOB_ROOK_EG] * (reach - 6);
            unit = w[W_ATTACK_ROOK];
            ++st.rooks[s];
            const int f = file_of[sq];
            if (st.pawns_on_file[s][f] == 0) {
                const bool open = st.pawns_on_file[e][f] == 0;
                mg += open ? w[W_ROOK_OPEN_MG] : w[W_ROOK_HALF_OPEN_MG];
                eg += open ? w[W_ROOK_OPEN_EG] : w[W_ROOK_HALF_OPEN_EG];
            }
            // On the seventh while the enemy king is on its back rank or pawns wait on the seventh.
            const int enemy_king = s == 0 ? black_king_square : white_king_square;
            if (relative_rank(sq, s) == 7) {
                bool target = relative_rank(enemy_king, s) == 8;
                const int enemy_pawn = s == 0 ? BLACK_PAWN : WHITE_PAWN;
                for (int ff = 0; ff < 8 && !target; ++ff) target = board[sq - file_of[sq] + 1 + ff] == enemy_pawn;
                if (target) {
                    mg += w[W_ROOK_SEVENTH_MG];
                    eg += w[W_ROOK_SEVENTH_EG];
                }
            }
            break;
        }
        default:
            mg = strong_psq.v[5][0][psq] + w[W_QUEEN_MG] + w[W_MOB_QUEEN_MG] * (reach - 12);
            eg = strong_psq.v[5][1][psq] + w[W_QUEEN_EG] + w[W_MOB_QUEEN_EG] * (reach - 12);
            unit = w[W_ATTACK_QUEEN];
            ++st.queens[s];
            break;
    }
    if (hits) {
        ++st.attackers[e];
        st.attack_units[e] += unit * hits;
    }
    st.mg[s] += mg;
    st.eg[s] += eg;
}

// Shelter of the king of side s by its pawns on the three files around it,
// and the danger from the attack units gathered against it.
int king_safety_mg(const StrongState& st, int s) {
    const int* w = strong_weights;
    const int king = s == 0 ? white_king_square : black_king_square;
    const int own_pawn = s == 0 ? WHITE_PAWN : BLACK_PAWN, ahead = s == 0 ? 12 : -12;
    int kf = file_of[king];
    if (kf == 1) kf = 2;
    if (kf == 8) kf = 7;
    int score = 0;
    for (int f = kf - 1; f <= kf + 1; ++f) {
        const int base = king + (f - file_of[king]);
        if (board[base + ahead] == own_pawn || board[base] == own_pawn)
            score += w[W_SHELTER_NEAR];
        else if (board[base + 2 * ahead] == own_pawn)
            score += w[W_SHELTER_FAR];
        else if (st.pawns_on_file[s][f] == 0)
            score += w[W_SHELTER_OPEN_FILE];
    }
    if (st.attackers[s] >= 2 || (st.attackers[s] == 1 && st.queens[1 - s])) {
        const int units = st.attack_units[s];
        int danger = units * units * w[W_KING_DANGER] / 4096;
        if (danger > 800) danger = 800;
        score -= danger;
    }
    return score;
}

// Sixteenths of the score kept when the side ahead cannot make much of it.
int drawish_scale(const StrongState& st, int white_ahead) {
    const int ahead = white_ahead ? 0 : 1, behind = 1 - ahead;
    if (st.pawns[ahead] == 0) {
        const int minors = st.knights[ahead] + st.bishops[ahead];
        const int heavy = 2 * st.rooks[ahead] + 4 * st.queens[ahead];
        // A lone minor piece cannot mate; two knights cannot force it.
        if (heavy == 0 && (minors <= 1 || (st.bishops[ahead] == 0 && minors == 2))) return 0;
        const int own = 3 * minors + 5 * st.rooks[ahead] + 9 * st.queens[ahead];
        const int other = 3 * (st.knights[behind] + st.bishops[behind]) + 5 * st.rooks[behind] +
                          9 * st.queens[behind];
        if (own - other <= 3) return 3;
    }
    // Bishops of opposite colours with nothing else but pawns.
    if (st.bishops[0] == 1 && st.bishops[1] == 1 && st.light_bishops[0] != st.light_bishops[1] &&
        st.knights[0] + st.rooks[0] + st.queens[0] + st.knights[1] + st.rooks[1] + st.queens[1] == 0)
        return 8;
    return 16;
}

// Threats against each side's pieces, scored for the other side: once per
// piece, by the cheapest kind of attack that applies. The king zone marks
// the squares next to a king and its own square, so a king defends or
// attacks a piece on a zone square other than its own.
void threat_terms(StrongState& st) {
    const int* w = strong_weights;
    for (int i = 0; i < st.pieces; ++i) {
        const int sq = st.piece_at[i], code = board[sq], kind = piece_kind(code);
        const int s = side_index(code & 1), e = 1 - s;
        const int by = st.hit[e][sq];
        const bool by_pawn = st.pawn_attacked[e][sq], by_king = st.king_zone[e][sq];
        if (!by && !by_pawn && !by_king) continue;
        if (by_pawn) {
            st.mg[e] += w[W_THREAT_PAWN_MG];
            st.eg[e] += w[W_THREAT_PAWN_EG];
        } else if ((kind == 4 || kind == 5) && (by & HIT_MINOR)) {
            st.mg[e] += w[W_THREAT_MINOR_MG];
            st.eg[e] += w[W_THREAT_MINOR_EG];
        } else if (kind == 5 && (by & HIT_ROOK)) {
            st.mg[e] += w[W_THREAT_ROOK_MG];
            st.eg[e] += w[W_THREAT_ROOK_EG];
        } else if (!st.hit[s][sq] && !st.pawn_attacked[s][sq] && !st.king_zone[s][sq]) {
            st.mg[e] += w[W_HANGING_MG];
            st.eg[e] += w[W_HANGING_EG];
        }
    }
}

void mark_zone(StrongState& st, int king, int s) {
    st.king_zone[s][king] = 1;
    for (int d : KINGWARD) st.king_zone[s][king + d] = 1;
}

}  // namespace

int strong_eval_normal() {
    StrongState st;
    std::memset(&st, 0, sizeof st);
    gather_pawns(st);
    mark_zone(st, white_king_square, 0);
    mark_zone(st, black_king_square, 1);

    for (int slot = 1, met = 0; met < piece_count && slot < PIECE_SLOTS; ++slot) {
        const int sq = piece_square[slot];
        if (!sq) continue;
        ++met;
        const int code = board[sq], kind = piece_kind(code), s = side_index(code & 1);
        if (kind == 1)
            pawn_terms(st, sq, s);
        else if (kind == 3) {
            const int psq = s == 0 ? sq : mirrored_square(sq);
            st.mg[s] += strong_psq.v[3][0][psq];
            st.eg[s] += strong_psq.v[3][1][psq];
        } else
            piece_terms(st, sq, s, kind);
    }
    threat_terms(st);
    const int* w = strong_weights;
    for (int s = 0; s < 2; ++s)
        if (st.bishops[s] >= 2) {
            st.mg[s] += w[W_BISHOP_PAIR_MG];
            st.eg[s] += w[W_BISHOP_PAIR_EG];
        }
    const int mg = st.mg[0] - st.mg[1] + king_safety_mg(st, 0) - king_safety_mg(st, 1);
    const int eg = st.eg[0] - st.eg[1];
    int phase = st.knights[0] + st.knights[1] + st.bishops[0] + st.bishops[1] +
                2 * (st.rooks[0] + st.rooks[1]) + 4 * (st.queens[0] + st.queens[1]);
    if (phase > FULL_PHASE) phase = FULL_PHASE;
    int score = (mg * phase + eg * (FULL_PHASE - phase)) / FULL_PHASE;
    score = score * drawish_scale(st, score > 0) / 16;
    return (side_to_move == WHITE ? score : -score) + w[W_TEMPO];
}

}  // namespace tarvo

// The strong style's evaluation in crazyhouse and bughouse: material on the
// board and in hand, placement, mobility, threats, and above all king danger
// from the attackers near each king and the pieces the opponent can drop.
#include "eval/strong_eval_crazyhouse.h"

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/pawn_files.h"

namespace tarvo {

namespace {

constexpr int KNIGHT_JUMPS[8] = {10, -10, 14, -14, 23, -23, 25, -25};
constexpr int DIAGONALS[4] = {11, -11, 13, -13};
constexpr int STRAIGHTS[4] = {12, -12, 1, -1};
constexpr int KING_STEPS[8] = {-13, -12, -11, -1, 1, 11, 12, 13};

// Kind bits of the attack masks (piece_kind: 1 pawn .. 6 bishop).
constexpr int BIT_PAWN = 1 << 1, BIT_KNIGHT = 1 << 2, BIT_KING = 1 << 3, BIT_ROOK = 1 << 4, BIT_QUEEN = 1 << 5,
              BIT_BISHOP = 1 << 6;

// Board values by piece kind; a piece in hand is worth its hand_piece_value
// plus a little for the choice of square it keeps.
constexpr int BOARD_VALUE[7] = {0, 100, 210, 0, 250, 450, 230};
constexpr int IN_HAND_BONUS[7] = {0, 12, 20, 0, 10, 20, 10};
constexpr int TEMPO = 20;

// Units of king danger. A drop check is counted only when the piece is in
// hand; it is safe when no defender but possibly the king guards the square
// (and the king cannot take back because an attacker also sees it).
constexpr int ZONE_ATTACKER_UNITS[7] = {0, 0, 16, 0, 22, 36, 16};
constexpr int ZONE_HIT_UNITS = 7;
constexpr int HAND_UNITS[7] = {0, 6, 22, 0, 18, 40, 16};
constexpr int SAFE_DROP_CHECK_UNITS[7] = {0, 14, 34, 0, 30, 40, 22};
constexpr int SAFE_MOVE_CHECK_UNITS[7] = {0, 8, 26, 0, 26, 30, 16};
constexpr int CONTACT_DROP_UNITS = 40;  // a supported drop next to the king
constexpr int WEAK_ZONE_UNITS = 12;     // attacked, guarded by the king alone
constexpr int HOLE_UNITS = 6;           // empty, unguarded, something in hand
constexpr int MISSING_SHELTER_UNITS = 12;
constexpr int DEFENDER_NEAR_UNITS = 8;  // a friendly minor piece next to the king
constexpr int DANGER_DIVISOR = 70;
constexpr int DANGER_CAP = 2500;

constexpr int MOBILITY[7] = {0, 0, 4, 0, 3, 2, 4};
constexpr int HANGING_DIVISOR = 5;  // a piece attacked and not guarded, or attacked by a pawn
constexpr int UNDEVELOPED = 14;     // a minor piece still on its first square

// Placement by kind, white's view, rows from rank 8 to rank 1.
constexpr int PAWN_ROWS[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},          //
    {40, 40, 40, 40, 40, 40, 40, 40},  //
    {20, 20, 22, 26, 26, 22, 20, 20},  //
    {6, 8, 12, 20, 20, 12, 8, 6},      //
    {0, 2, 6, 14, 14, 4, 0, 0},        //
    {0, 0, 2, 6, 6, 0, 0, 0},          //
    {4, 6, 4, -6, -6, 10, 10, 6},      //
    {0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr int KNIGHT_ROWS[8][8] = {
    {-20, -10, -5, -5, -5, -5, -10, -20},  //
    {-10, 5, 15, 15, 15, 15, 5, -10},      //
    {-5, 12, 20, 24, 24, 20, 12, -5},      //
    {-5, 8, 18, 22, 22, 18, 8, -5},        //
    {-8, 2, 14, 16, 16, 14, 2, -8},        //
    {-10, 0, 10, 8, 8, 10, 0, -10},        //
    {-15, -8, 0, 2, 2, 0, -8, -15},        //
    {-30, -20, -12, -12, -12, -12, -20, -30},
};
constexpr int BISHOP_ROWS[8][8] = {
    {-10, -6, -6, -6, -6, -6, -6, -10},  //
    {-6, 4, 2, 4, 4, 2, 4, -6},          //
    {-4, 4, 6, 8, 8, 6, 4, -4},          //
    {-4, 6, 6, 10, 10, 6, 6, -4},        //
    {-4, 4, 10, 10, 10, 10, 4, -4},      //
    {-4, 6, 6, 6, 6, 6, 6, -4},          //
    {-6, 8, 2, 4, 4, 2, 8, -6},          //
    {-10, -6, -8, -6, -6, -8, -6, -10},
};
constexpr int ROOK_ROWS[8][8] = {
    {6, 6, 8, 10, 10, 8, 6, 6},        //
    {14, 16, 16, 16, 16, 16, 16, 14},  //
    {0, 2, 2, 4, 4, 2, 2, 0},          //
    {-2, 0, 0, 2, 2, 0, 0, -2},        //
    {-4, 0, 0, 2, 2, 0, 0, -4},        //
    {-4, 0, 0, 2, 2, 0, 0, -4},        //
    {-6, -2, 0, 2, 2, 0, -2, -6},      //
    {-4, -2, 2, 6, 6, 4, -2, -4},
};
constexpr int QUEEN_ROWS[8][8] = {
    {-6, -4, -2, 0, 0, -2, -4, -6},  //
    {-4, 0, 2, 4, 4, 2, 0, -4},      //
    {-4, 2, 4, 4, 4, 4, 2, -4},      //
    {-4, 0, 2, 4, 4, 2, 0, -4},      //
    {-4, 0, 2, 2, 2, 2, 0, -4},      //
    {-6, 0, 2, 0, 0, 2, 0, -6},      //
    {-8, -2, 0, 2, 2, 0, -2, -8},    //
    {-10, -6, -4, 0, -2, -6, -6, -10},
};
// The king belongs behind its pawns: every step up the board costs.
constexpr int KING_ROWS[8][8] = {
    {-260, -260, -260, -260, -260, -260, -260, -260},  //
    {-240, -240, -240, -240, -240, -240, -240, -240},  //
    {-210, -210, -220, -230, -230, -220, -210, -210},  //
    {-170, -180, -190, -200, -200, -190, -180, -170},  //
    {-120, -130, -140, -150, -150, -140, -130, -120},  //
    {-60, -70, -85, -95, -95, -85, -70, -60},          //
    {-15, -15, -30, -45, -45, -30, -15, -15},          //
    {10, 25, 12, 0, 4, 0, 25, 10},
};

struct SquareValues {
    int v[7][BOARD_SIZE];
};

constexpr SquareValues make_tables() {
    SquareValues t{};
    const int (*const rows[7])[8] = {nullptr, PAWN_ROWS, KNIGHT_ROWS, KING_ROWS, ROOK_ROWS, QUEEN_ROWS, BISHOP_ROWS};
    for (int kind = 1; kind <= 6; ++kind)
        for (int rank0 = 0; rank0 < 8; ++rank0)
            for (int file0 = 0; file0 < 8; ++file0) t.v[kind][square_of(file0, rank0)] = rows[kind][7 - rank0][file0];
    return t;
}
constexpr SquareValues TABLES = make_tables();

// What one pass over the pieces gathers; index 0 white, 1 black.
struct ZhState {
    unsigned char attacks[2][BOARD_SIZE];  // number of non-king attackers
    unsigned char kinds[2][BOARD_SIZE];    // kind bits of every attacker, king included
    int zone_attackers[2];                 // units of pieces bearing on this side's king zone
    int zone_hits[2];
    int mobility[2];
};

inline bool is_side(int code, int s) { return is_piece(code) && side_index(code & 1) == s; }

inline void mark(ZhState& st, int s, int to, int bit, bool count) {
    if (count && st.attacks[s][to] < 255) ++st.attacks[s][to];
    st.kinds[s][to] |= static_cast<unsigned char>(bit);
}

// Fills the attack maps. Sliders stop at the first piece they meet.
void gather_attacks(ZhState& st) {
    for (int slot = 1, met = 0; met < piece_count && slot < PIECE_SLOTS; ++slot) {
        const int at = piece_square[slot];
        if (!at) continue;
        ++met;
        const int code = board[at];
        const int s = side_index(code & 1), kind = piece_kind(code);
        const int bit = 1 << kind;
        switch (kind) {
            case 1: {
                const int ahead = s == 0 ? 12 : -12;
                mark(st, s, at + ahead - 1, bit, true);
                mark(st, s, at + ahead + 1, bit, true);
                break;
            }
            case 2:
                for (int d : KNIGHT_JUMPS)
                    if (board[at + d] != OFF_BOARD) mark(st, s, at + d, bit, true);
                break;
            case 3:
                for (int d : KING_STEPS)
                    if (board[at + d] != OFF_BOARD) mark(st, s, at + d, bit, false);
                break;
            default: {
                const bool diagonal = kind == 5 || kind == 6, straight = kind == 4 || kind == 5;
                for (int line = 0; line < 2; ++line) {
                    if ((line == 0 && !diagonal) || (line == 1 && !straight)) continue;
                    const int* dirs = line == 0 ? DIAGONALS : STRAIGHTS;
                    for (int k = 0; k < 4; ++k)
                        for (int to = at + dirs[k]; board[to] != OFF_BOARD; to += dirs[k]) {
                            mark(st, s, to, bit, true);
                            if (board[to] != EMPTY) break;
                        }
                }
                break;
            }
        }
    }
}

// Mobility and the pieces bearing on the enemy king's neighbourhood, from
// the finished attack maps (squares guarded by enemy pawns do not count).
void gather_activity(ZhState& st, const int king[2]) {
    for (int slot = 1, met = 0; met < piece_count && slot < PIECE_SLOTS; ++slot) {
        const int at = piece_square[slot];
        if (!at) continue;
        ++met;
        const int code = board[at];
        const int s = side_index(code & 1), kind = piece_kind(code);
        if (kind == 1 || kind == 3) continue;
        const int o = 1 - s;
        int reach = 0, hits = 0;
        auto visit = [&](int to) {
            if (!(st.kinds[o][to] & BIT_PAWN) && !is_side(board[to], s)) ++reach;
            if (king_distance(to, king[o]) <= 1) ++hits;
        };
        if (kind == 2) {
            for (int d : KNIGHT_JUMPS)
                if (board[at + d] != OFF_BOARD) visit(at + d);
        } else {
            const bool diagonal = kind == 5 || kind == 6, straight = kind == 4 || kind == 5;
            for (int line = 0; line < 2; ++line) {
                if ((line == 0 && !diagonal) || (line == 1 && !straight)) continue;
                const int* dirs = line == 0 ? DIAGONALS : STRAIGHTS;
                for (int k = 0; k < 4; ++k)
                    for (int to = at + dirs[k]; board[to] != OFF_BOARD; to += dirs[k]) {
                        visit(to);
                        if (board[to] != EMPTY) break;
                    }
            }
        }
        st.mobility[s] += MOBILITY[kind] * reach;
        if (hits) {
            st.zone_attackers[o] += ZONE_ATTACKER_UNITS[kind];
            st.zone_hits[o] += hits;
        }
    }
}

// A drop or move to sq gives check and the defender cannot simply take the
// piece: no defender guards sq, or only its king, which the attacker covers.
inline bool safe_for_attacker(const ZhState& st, int d, int sq) {
    if (st.attacks[d][sq]) return false;
    return !(st.kinds[d][sq] & BIT_KING) || st.attacks[1 - d][sq] > 0;
}

// Danger units against side d's king on k; a holds the attacker's hand.
int king_danger(const ZhState& st, int d, int k, const int* hand) {
    const int a = 1 - d;
    const int attacker_colour = a;  // white's codes are odd, black's one higher
    const int hp = hand[WHITE_PAWN + attacker_colour], hn = hand[WHITE_KNIGHT + attacker_colour],
              hb = hand[WHITE_BISHOP + attacker_colour], hr = hand[WHITE_ROOK + attacker_colour],
              hq = hand[WHITE_QUEEN + attacker_colour];
    const bool any_hand = hp | hn | hb | hr | hq;

    int units = st.zone_attackers[d] + ZONE_HIT_UNITS * st.zone_hits[d];
    auto capped = [](int n) { return n > 2 ? 2 : n; };
    units += HAND_UNITS[1] * capped(hp) + HAND_UNITS[2] * capped(hn) + HAND_UNITS[6] * capped(hb) +
             HAND_UNITS[4] * capped(hr) + HAND_UNITS[5] * capped(hq);

    // The neighbourhood: squares the attacker hits that only the king guards,
    // and empty unguarded squares that drops can use.
    for (int step : KING_STEPS) {
        const int sq = k + step;
        if (board[sq] == OFF_BOARD) continue;
        if (st.attacks[a][sq] && !st.attacks[d][sq]) units += WEAK_ZONE_UNITS;
        if (board[sq] == EMPTY && any_hand && !st.attacks[d][sq]) units += HOLE_UNITS;
        if (is_side(board[sq], d) && (piece_kind(board[sq]) == 2 || piece_kind(board[sq]) == 6))
            units -= DEFENDER_NEAR_UNITS;
        // A queen or rook dropped next to the king with support is close to mate.
        if (board[sq] == EMPTY && st.attacks[a][sq] && !st.attacks[d][sq]) {
            const bool straight = step == 1 || step == -1 || step == 12 || step == -12;
            if (hq || (straight && hr) || (!straight && hb)) units += CONTACT_DROP_UNITS;
        }
    }

    // Pawn cover on the king's file and its neighbours, one or two ranks up.
    const int ahead = d == 0 ? 12 : -12;
    for (int df = -1; df <= 1; ++df) {
        const int front = k + ahead + df;
        if (board[front] == OFF_BOARD) continue;
        const int own_pawn = d == 0 ? WHITE_PAWN : BLACK_PAWN;
        if (board[front] != own_pawn && board[front + ahead] != own_pawn) units += MISSING_SHELTER_UNITS;
    }

    // Checks: by knight drops or knight moves ...
    int checks[7] = {};
    for (int j : KNIGHT_JUMPS) {
        const int sq = k + j;
        if (board[sq] == OFF_BOARD || is_side(board[sq], a)) continue;
        if (!safe_for_attacker(st, d, sq)) continue;
        if (board[sq] == EMPTY && hn) checks[0] += SAFE_DROP_CHECK_UNITS[2];
        else if (st.kinds[a][sq] & BIT_KNIGHT) checks[2] += SAFE_MOVE_CHECK_UNITS[2];
    }
    // ... along the lines through the king, up to the first piece ...
    for (int line = 0; line < 2; ++line) {
        const int* dirs = line == 0 ? DIAGONALS : STRAIGHTS;
        const int slider = line == 0 ? 6 : 4;
        const int movers = (line == 0 ? BIT_BISHOP : BIT_ROOK) | BIT_QUEEN;
        const bool droppable = (line == 0 ? hb : hr) || hq;
        for (int n = 0; n < 4; ++n)
            for (int sq = k + dirs[n], dist = 1; board[sq] != OFF_BOARD; sq += dirs[n], ++dist) {
                if (is_side(board[sq], a)) break;
                if (safe_for_attacker(st, d, sq)) {
                    if (board[sq] == EMPTY && droppable)
                        checks[0] += SAFE_DROP_CHECK_UNITS[(line == 0 ? hb : hr) ? slider : 5];
                    else if (st.kinds[a][sq] & movers)
                        checks[slider] += SAFE_MOVE_CHECK_UNITS[slider];
                }
                if (board[sq] != EMPTY) break;
            }
    }
    // ... and by pawn drops on the two squares diagonally in front.
    if (hp)
        for (int df = -1; df <= 1; df += 2) {
            const int sq = k + ahead + df;
            if (board[sq] == EMPTY && rank_of[sq] != 1 && rank_of[sq] != 8 && safe_for_attacker(st, d, sq))
                checks[1] += SAFE_DROP_CHECK_UNITS[1];
        }
    // Many checks of one sort are not much worse than two.
    for (int& c : checks) c = c > 90 ? 90 : c;
    for (int c : checks) units += c;
    return units;
}

int danger_penalty(int units) {
    if (units <= 0) return 0;
    const int p = units * units / DANGER_DIVISOR;
    return p > DANGER_CAP ? DANGER_CAP : p;
}

// The white-view score without the side to move's tempo (the cache key
// does not hold the side to move).
int white_view_score() {
    ZhState st{};
    gather_attacks(st);
    const int king[2] = {white_king_square, black_king_square};
    gather_activity(st, king);

    int score = 0;
    int hanging[2] = {0, 0};
    for (int slot = 1, met = 0; met < piece_count && slot < PIECE_SLOTS; ++slot) {
        const int at = piece_square[slot];
        if (!at) continue;
        ++met;
        const int code = board[at];
        const int s = side_index(code & 1), kind = piece_kind(code);
        const int sign = s == 0 ? 1 : -1;
        const int table_square = s == 0 ? at : mirrored_square(at);
        score += sign * (BOARD_VALUE[kind] + TABLES.v[kind][table_square]);
        if (kind == 3) continue;
        const int o = 1 - s;
        if (st.attacks[o][at] && (!st.attacks[s][at] || (kind != 1 && (st.kinds[o][at] & BIT_PAWN)))) {
            const int v = BOARD_VALUE[kind] / HANGING_DIVISOR;
            if (v > hanging[s]) hanging[s] = v;
        }
    }
    // Only the biggest loose piece of a side counts: one is taken at a time.
    score += hanging[1] - hanging[0];

    // Minor pieces that have not left their first squares.
    constexpr int HOME[4] = {B1, C1, F1, G1};
    constexpr int MINOR_AT_HOME[4] = {WHITE_KNIGHT, WHITE_BISHOP, WHITE_BISHOP, WHITE_KNIGHT};
    for (int n = 0; n < 4; ++n) {
        if (board[HOME[n]] == MINOR_AT_HOME[n]) score -= UNDEVELOPED;
        if (board[mirrored_square(HOME[n])] == MINOR_AT_HOME[n] + 1) score += UNDEVELOPED;
    }

    score += st.mobility[0] - st.mobility[1];

    // Material in hand.
    score += hand_value[0] + hand_value[1];
    for (int kind = 1; kind <= 6; ++kind) {
        if (kind == 3) continue;
        const int white_code = 2 * kind - 1;
        score += IN_HAND_BONUS[kind] * (holdings[0][white_code] - holdings[1][white_code + 1]);
    }

    const int danger_white = king_danger(st, 0, white_king_square, holdings[1]);
    const int danger_black = king_danger(st, 1, black_king_square, holdings[0]);
    score += danger_penalty(danger_black) - danger_penalty(danger_white);
    return score;
}

}  // namespace

int strong_eval_crazyhouse() {
    int score = 0, found = 0;
    ecache_probe(&score, &found);
    if (!found) {
        score = white_view_score();
        ecache_store(score);
    }
    return side_to_move_view(score) + TEMPO;
}

}  // namespace tarvo

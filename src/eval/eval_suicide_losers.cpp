// The suicide and losers evaluators: material, pawn structure, one shared
// piece-square table per variant and mobility, plus the forced-capture risk
// of a pawn that the suicide evaluator charges.
#include "eval/eval_suicide_losers.h"

#include "board/attacks.h"
#include "core/interface_state.h"
#include "eval/evaluate.h"
#include "eval/pawn_files.h"

namespace tarvo {

namespace {

struct SquareValues {
    int v[BOARD_SIZE];
    constexpr int operator[](int sq) const { return v[sq]; }
};

// A 144-entry table from 64 values listed rank 8 first, files a..h; 0 on the frame.
constexpr SquareValues from_diagram(const int (&rows)[64]) {
    SquareValues t{};
    for (int i = 0; i < 64; ++i) t.v[square_of(i % 8, 7 - i / 8)] = rows[i];
    return t;
}

// Both tables are symmetric between rank r and rank 9 - r, so one entry
// serves a piece of either colour.
constexpr int SUICIDE_DIAGRAM[64] = {
    -20, -10, -10, -10, -10, -10, -10, -20,
    -10,   0,   3,   5,   5,   3,   0, -10,
    -10,   2,  15,  15,  15,  15,   2, -10,
    -10,   7,  15,  25,  25,  15,   7, -10,
    -10,   7,  15,  25,  25,  15,   7, -10,
    -10,   2,  15,  15,  15,  15,   2, -10,
    -10,   0,   3,   5,   5,   3,   0, -10,
    -20, -10, -10, -10, -10, -10, -10, -20,
};
constexpr int LOSERS_DIAGRAM[64] = {
    -20, -15, -15, -15, -15, -15, -15, -20,
    -15,   0,   3,   5,   5,   3,   0, -15,
    -15,   0,  15,  15,  15,  15,   0, -15,
    -15,   0,  15,  30,  30,  15,   0, -15,
    -15,   0,  15,  30,  30,  15,   0, -15,
    -15,   0,  15,  15,  15,  15,   0, -15,
    -15,   0,   3,   5,   5,   3,   0, -15,
    -20, -15, -15, -15, -15, -15, -15, -20,
};
constexpr SquareValues SUICIDE_TABLE = from_diagram(SUICIDE_DIAGRAM);
constexpr SquareValues LOSERS_TABLE = from_diagram(LOSERS_DIAGRAM);

// 1 on dark squares (a1, c1, ..., b2, ...), 0 on light squares and the frame.
constexpr SquareValues make_square_color() {
    SquareValues t{};
    for (int rank0 = 0; rank0 < 8; ++rank0)
        for (int file0 = 0; file0 < 8; ++file0) t.v[square_of(file0, rank0)] = (file0 + rank0 + 1) & 1;
    return t;
}
constexpr SquareValues SQUARE_COLOR = make_square_color();

// The colour a side without bishops has; it differs from every colour,
// this one included.
constexpr int NO_COLOUR = -1;

constexpr int NEIGHBOURS[8] = {1, -1, 11, -11, 12, -12, 13, -13};
constexpr int KNIGHT_JUMPS[8] = {10, -10, 14, -14, 23, -23, 25, -25};
constexpr int STRAIGHTS[4] = {12, -12, 1, -1};
constexpr int DIAGONALS[4] = {11, -11, 13, -13};

inline int empty_neighbours(int sq) {
    int n = 0;
    for (int d : NEIGHBOURS) n += board[sq + d] == EMPTY;
    return n;
}

inline int empty_knight_targets(int sq) {
    int n = 0;
    for (int d : KNIGHT_JUMPS) n += board[sq + d] == EMPTY;
    return n;
}

// Empty squares met sliding from sq along the four directions, each slide
// stopping at the first piece or the frame.
inline int slide_mobility(int sq, const int (&directions)[4]) {
    int n = 0;
    for (int d : directions)
        for (int t = sq + d; board[t] == EMPTY; t += d) ++n;
    return n;
}
inline int rook_mobility(int sq) { return slide_mobility(sq, STRAIGHTS); }
inline int bishop_mobility(int sq) { return slide_mobility(sq, DIAGONALS); }

inline int front_square_empty(int sq) { return board[board[sq] == WHITE_PAWN ? sq + 12 : sq - 12] == EMPTY; }

// A pawn as its own side sees it: the rank counted from its own first rank
// and the structure predicates of the pawn summary. The isolated flag is only
// raised for a pawn that is also behind, so a pawn on its seventh rank never
// counts as isolated.
struct PawnShape {
    int rank;
    int file;
    int file_count;  // own pawns on the pawn's file, itself included
    bool behind, isolated, half_open, passed;
    bool lower_file_empty;  // no own pawn on file - 1
};

inline PawnShape pawn_shape(const PawnFiles& pf, int sq, bool white) {
    const int r = rank_of[sq], f = file_of[sq];
    PawnShape p;
    p.file = f;
    if (white) {
        p.rank = r;
        p.file_count = pf.white_pawn_count[f];
        p.behind = white_pawn_behind(pf, r, f);
        p.isolated = p.behind && white_pawn_isolated(pf, f);
        p.half_open = white_pawn_half_open(pf, f);
        p.passed = white_pawn_passed(pf, r, f);
        p.lower_file_empty = pf.white_pawn_count[f - 1] == 0;
    } else {
        p.rank = 9 - r;
        p.file_count = pf.black_pawn_count[f];
        p.behind = black_pawn_behind(pf, r, f);
        p.isolated = p.behind && black_pawn_isolated(pf, f);
        p.half_open = black_pawn_half_open(pf, f);
        p.passed = black_pawn_passed(pf, r, f);
        p.lower_file_empty = pf.black_pawn_count[f - 1] == 0;
    }
    return p;
}

inline bool on_edge_file(int f) { return f == 1 || f == 8; }

// A pawn left behind, worse when isolated and on a half-open file; the same
// in suicide and losers.
inline int behind_penalty(const PawnShape& p) {
    if (!p.behind) return 0;
    int penalty = 8;
    if (p.isolated) penalty += 12;
    if (p.half_open) penalty += p.isolated ? 5 + 8 : 5;
    return penalty;
}

// Pawn value in suicide from its own side's view.
inline int suicide_pawn(const PawnShape& p, int sq) {
    int v = SUICIDE_TABLE[sq] + 8 * front_square_empty(sq) - forced_capture_risk(sq) - behind_penalty(p);
    if (p.file_count > 1) v += 15 - 15 * p.file_count;
    if (p.passed) {
        v += 3 * p.rank + 24;
        if (on_edge_file(p.file)) v += 2 * p.rank;
        if (!p.isolated) v += 6;
    }
    if (p.lower_file_empty) v -= 20;
    return v;
}

// Pawn value in losers from its own side's view.
inline int losers_pawn(const PawnShape& p, int sq) {
    int v = LOSERS_TABLE[sq] + 8 * p.rank + 4 * front_square_empty(sq) - 16 - behind_penalty(p);
    if (p.file_count > 1) v += 8 - 8 * p.file_count;
    if (p.passed) {
        v += 10 * p.rank + 5;
        if (p.rank == 7) v += 50;
        if (on_edge_file(p.file)) v += 2 * p.rank;
        if (!p.isolated) v += 24;
    }
    if (p.lower_file_empty) v -= 5;
    return v;
}

}  // namespace

// Reads board only. For a white pawn the offsets look up the board, for a
// black one they are negated.
int forced_capture_risk(int sq) {
    const bool white = board[sq] == WHITE_PAWN;
    const int r = rank_of[sq];
    // A pawn on its promotion rank exists only in set-up text; the squares
    // ahead of it would lie beyond the frame.
    if (white ? r == 8 : r == 1) return 0;
    const int up = white ? 1 : -1;
    const int enemy_pawn = white ? BLACK_PAWN : WHITE_PAWN;
    const int enemy = white ? BLACK : WHITE;
    auto enemy_pawn_at = [&](int offset) { return board[sq + up * offset] == enemy_pawn; };

    // An enemy pawn two ranks ahead can take first.
    if (enemy_pawn_at(22) || enemy_pawn_at(24) || enemy_pawn_at(26)) return 0;

    const bool near = white ? r < 6 : r > 3;
    const bool fourth = white ? r == 4 : r == 5;
    int target;
    if ((near && (enemy_pawn_at(25) || enemy_pawn_at(23))) || (fourth && enemy_pawn_at(35)) ||
        enemy_pawn_at(37) || is_attacked(sq + up * 11, enemy))
        target = sq + up * 11;
    else if (is_attacked(sq + up * 13, enemy))
        target = sq + up * 13;
    else
        return 0;
    // Beside an edge file the target may be a frame square that a slider still
    // "attacks" through the board; it has no attackers, so the risk holds.
    return count_attackers(target, enemy) <= 1 ? 30 : 0;
}

// Reads the position and material; writes the evaluation cache. Below 32
// pieces the score shrinks with the piece count, unless a side has bishops on
// both colours or all the bishops of both sides stand on one colour.
int eval_suicide() {
    int score, found = 0;
    ecache_probe(&score, &found);
    if (found) return side_to_move_view(score);

    score = material;
    PawnFiles pf;
    build_pawn_files(pf);

    int bishop_colour[2] = {NO_COLOUR, NO_COLOUR};  // by side index, 0 white
    bool both_colours[2] = {false, false};

    for (int slot = 1, met = 0; met < piece_count && slot < PIECE_SLOTS; ++slot) {
        const int sq = piece_square[slot];
        if (!sq) continue;
        ++met;
        const int code = board[sq];
        const bool white = code & 1;
        int v = 0;
        switch (piece_kind(code)) {
            case piece_kind(WHITE_PAWN): v = suicide_pawn(pawn_shape(pf, sq, white), sq); break;
            case piece_kind(WHITE_KNIGHT): v = SUICIDE_TABLE[sq] + 4 * empty_knight_targets(sq); break;
            case piece_kind(WHITE_KING): v = (SUICIDE_TABLE[sq] >> 1) + 4 * empty_neighbours(sq); break;
            case piece_kind(WHITE_ROOK): v = SUICIDE_TABLE[sq] + 4 * rook_mobility(sq); break;
            case piece_kind(WHITE_QUEEN):
                v = SUICIDE_TABLE[sq] + 4 * rook_mobility(sq) + 4 * bishop_mobility(sq);
                break;
            case piece_kind(WHITE_BISHOP): {
                v = SUICIDE_TABLE[sq] + 4 * bishop_mobility(sq);
                const int side = white ? 0 : 1;
                const int colour = SQUARE_COLOR[sq];
                if (bishop_colour[side] != NO_COLOUR && bishop_colour[side] != colour) both_colours[side] = true;
                bishop_colour[side] = colour;
                break;
            }
            default: break;
        }
        score += white ? v : -v;
    }

    const bool colours_differ =
        bishop_colour[0] == NO_COLOUR || bishop_colour[1] == NO_COLOUR || bishop_colour[0] != bishop_colour[1];
    if (!both_colours[0] && !both_colours[1] && colours_differ && piece_count < 32)
        score = static_cast<int>(static_cast<float>(score) * (static_cast<float>(piece_count) * 0.03125f));

    ecache_store(score);
    return side_to_move_view(score);
}

// Reads the position, material and computer_side; writes the evaluation
// cache. A side left with its king alone has won.
int eval_losers() {
    int score, found = 0;
    ecache_probe(&score, &found);
    if (found) return side_to_move_view(score);

    PawnFiles pf;
    build_pawn_files(pf);
    score = 0;

    // By side index, 0 white.
    int pieces[2] = {0, 0}, pawns[2] = {0, 0}, passed[2] = {0, 0};
    int king_table[2] = {0, 0};

    for (int slot = 1, met = 0; met < piece_count && slot < PIECE_SLOTS; ++slot) {
        const int sq = piece_square[slot];
        if (!sq) continue;
        ++met;
        const int code = board[sq];
        const bool white = code & 1;
        const int side = white ? 0 : 1;
        const int kind = piece_kind(code);
        if (kind != piece_kind(WHITE_KING)) ++pieces[side];
        int v = 0;
        switch (kind) {
            case piece_kind(WHITE_PAWN): {
                const PawnShape p = pawn_shape(pf, sq, white);
                ++pawns[side];
                passed[side] += p.passed;
                v = losers_pawn(p, sq);
                break;
            }
            case piece_kind(WHITE_KNIGHT): v = 2 * LOSERS_TABLE[sq] + 4 * empty_knight_targets(sq); break;
            case piece_kind(WHITE_KING):
                v = empty_neighbours(sq);
                king_table[side] = 2 * LOSERS_TABLE[sq];
                break;
            case piece_kind(WHITE_ROOK): v = LOSERS_TABLE[sq] + 4 * rook_mobility(sq); break;
            case piece_kind(WHITE_QUEEN):
                v = LOSERS_TABLE[sq] + 2 * bishop_mobility(sq) + 2 * rook_mobility(sq);
                break;
            case piece_kind(WHITE_BISHOP): v = LOSERS_TABLE[sq] + 4 * bishop_mobility(sq); break;
            default: break;
        }
        score += white ? v : -v;
    }

    // With many pieces left a king is safer away from the centre.
    if (pieces[0] + pieces[1] > 10) score += king_table[1] - king_table[0];

    // Beyond 900 the engine's own material lead counts for less the larger it
    // grows, unless the engine has a passed pawn.
    const int t = material;
    if (t > 900 && computer_side == WHITE && passed[0] == 0)
        score += 1800 - t;
    else if (t < -900 && computer_side == BLACK && passed[1] == 0)
        score += -1800 - t;
    else
        score += t;

    if (pawns[0] == 0)
        score += 200;
    else if (pawns[1] == 0)
        score -= 200;

    // White is tested first, so two bare kings count as white's win.
    if (pieces[0] == 0)
        score = MATE;
    else if (pieces[1] == 0)
        score = -MATE;

    ecache_store(score);
    return side_to_move_view(score);
}

}  // namespace tarvo

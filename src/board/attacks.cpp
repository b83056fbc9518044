// is_attacked, in_check and move_was_legal. The legality test of a move made
// by a side not in check looks only along the one line that joins its king
// and the square the piece left.
#include "board/attacks.h"

#include "board/make_move.h"
#include "board/move_gen.h"

namespace tarvo {

namespace {
constexpr int DIAGONALS[4] = {11, -11, 13, -13};
constexpr int KNIGHT_JUMPS[8] = {10, -10, 14, -14, 23, -23, 25, -25};
constexpr int STRAIGHTS[4] = {12, -12, 1, -1};

// Whether a piece leaving `from` for `to` opens the line between the king on
// king_sq and a slider of `opponent`. The square `vacated` reads as empty
// (the origin when the move is not made yet; -1 once it is).
inline bool opens_line_to_king(int king_sq, int from, int to, int opponent, int vacated) {
    // Only leaving the line that joins the king and the origin can expose
    // the king, and the target is then off that line.
    int dir;
    bool diagonal;
    if (file_of[from] == file_of[king_sq]) {
        if (file_of[to] == file_of[king_sq]) return false;
        dir = from > king_sq ? 12 : -12;
        diagonal = false;
    } else if (rank_of[from] == rank_of[king_sq]) {
        if (rank_of[to] == rank_of[king_sq]) return false;
        dir = from > king_sq ? 1 : -1;
        diagonal = false;
    } else if (diag_a1h8[from] == diag_a1h8[king_sq]) {
        if (diag_a1h8[to] == diag_a1h8[king_sq]) return false;
        dir = from > king_sq ? 13 : -13;
        diagonal = true;
    } else if (diag_a8h1[from] == diag_a8h1[king_sq]) {
        if (diag_a8h1[to] == diag_a8h1[king_sq]) return false;
        dir = from > king_sq ? 11 : -11;
        diagonal = true;
    } else {
        return false;
    }
    int t = king_sq + dir;
    while (board[t] == EMPTY || t == vacated) t += dir;
    const int code = board[t];
    const int shift = opponent == WHITE ? 0 : 1;
    return code == WHITE_QUEEN + shift || code == (diagonal ? WHITE_BISHOP : WHITE_ROOK) + shift;
}

}  // namespace

int is_attacked(int sq, int side) {
    const int shift = side == WHITE ? 0 : 1;
    const int pawn = WHITE_PAWN + shift, knight = WHITE_KNIGHT + shift, king = WHITE_KING + shift,
              rook = WHITE_ROOK + shift, queen = WHITE_QUEEN + shift, bishop = WHITE_BISHOP + shift;
    // A white pawn attacks from below (sq - 11, sq - 13), a black one from above.
    const int pawn_a = side == WHITE ? -11 : 11;
    const int pawn_b = side == WHITE ? -13 : 13;

    for (int d : DIAGONALS) {
        int t = sq + d;
        int code = board[t];
        if (code == king || (code == pawn && (d == pawn_a || d == pawn_b))) return 1;
        while (code == EMPTY) code = board[t += d];
        if (code == bishop || code == queen) return 1;
    }
    for (int d : KNIGHT_JUMPS)
        if (board[sq + d] == knight) return 1;
    for (int d : STRAIGHTS) {
        int t = sq + d;
        int code = board[t];
        if (code == king) return 1;
        while (code == EMPTY) code = board[t += d];
        if (code == rook || code == queen) return 1;
    }
    return 0;
}

int is_attacked_no_king(int sq, int side) {
    const int shift = side == WHITE ? 0 : 1;
    const int pawn = WHITE_PAWN + shift, knight = WHITE_KNIGHT + shift, rook = WHITE_ROOK + shift,
              queen = WHITE_QUEEN + shift, bishop = WHITE_BISHOP + shift;
    const int pawn_from = side == WHITE ? -11 : 11, pawn_from2 = side == WHITE ? -13 : 13;
    if (board[sq + pawn_from] == pawn || board[sq + pawn_from2] == pawn) return 1;
    for (int d : KNIGHT_JUMPS)
        if (board[sq + d] == knight) return 1;
    for (int d : DIAGONALS) {
        int t = sq + d;
        while (board[t] == EMPTY) t += d;
        if (board[t] == bishop || board[t] == queen) return 1;
    }
    for (int d : STRAIGHTS) {
        int t = sq + d;
        while (board[t] == EMPTY) t += d;
        if (board[t] == rook || board[t] == queen) return 1;
    }
    return 0;
}

int count_attackers(int sq, int side) {
    if (!rank_of[sq]) return 0;
    const int shift = side == WHITE ? 0 : 1;
    const int pawn = WHITE_PAWN + shift, knight = WHITE_KNIGHT + shift, king = WHITE_KING + shift,
              rook = WHITE_ROOK + shift, queen = WHITE_QUEEN + shift, bishop = WHITE_BISHOP + shift;
    const int pawn_a = side == WHITE ? -11 : 11, pawn_b = side == WHITE ? -13 : 13;
    constexpr int STRAIGHT_ORDER[4] = {12, -12, 1, -1};
    constexpr int DIAGONAL_ORDER[4] = {11, -11, 13, -13};
    int count = 0;
    for (int d : STRAIGHT_ORDER) {
        int t = sq + d;
        if (board[t] == king) {
            ++count;
            break;
        }
        while (board[t] == EMPTY) t += d;
        if (board[t] == rook || board[t] == queen) ++count;
    }
    for (int d : DIAGONAL_ORDER) {
        int t = sq + d;
        if (board[t] == king || (board[t] == pawn && (d == pawn_a || d == pawn_b))) {
            ++count;
            break;
        }
        while (board[t] == EMPTY) t += d;
        if (board[t] == bishop || board[t] == queen) ++count;
    }
    for (int d : KNIGHT_JUMPS)
        if (board[sq + d] == knight) ++count;
    return count;
}

int in_check() {
    if (variant == VARIANT_SUICIDE) return 0;
    if (side_to_move == WHITE) return is_attacked(white_king_square, BLACK);
    return is_attacked(black_king_square, WHITE);
}

int move_was_legal(const Move* list, int i, int mover_in_check) {
    if (variant == VARIANT_SUICIDE) return 1;
    const Move& m = list[i];
    const int opponent = side_to_move;  // the move has been made
    const int king_sq = opponent == WHITE ? black_king_square : white_king_square;

    if (m.castled) {
        // The king may not start in, pass through or land in check.
        const int start = m.from, dest = m.target, crossed = (m.from + m.target) / 2;
        return !is_attacked(start, opponent) && !is_attacked(crossed, opponent) &&
               !is_attacked(dest, opponent);
    }
    const int from = m.from;
    if (mover_in_check || m.ep || king_sq == m.target) return !is_attacked(king_sq, opponent);
    if (from == 0) return 1;  // a drop cannot uncover a line

    // The move can only have exposed the king by leaving the line that joins
    // the king and the origin square.
    return !opens_line_to_king(king_sq, from, m.target, opponent, -1);
}

int move_is_legal_unmade(const Move& m) {
    if (variant == VARIANT_SUICIDE) return 1;
    const int from = m.from, to = m.target;
    if (from == 0) return 1;
    const int king_sq = side_to_move == WHITE ? white_king_square : black_king_square;
    return !opens_line_to_king(king_sq, from, to, side_to_move ^ 1, from);
}

int count_legal(const Move* list, int n, int mover_in_check) {
    int legal = 0;
    for (int i = 0; i < n; ++i) {
        make_move(list, i);
        legal += move_was_legal(list, i, mover_in_check);
        unmake_move(list, i);
    }
    return legal;
}

bool has_legal_move(const Move* list, int n, int mover_in_check) {
    for (int i = 0; i < n; ++i) {
        make_move(list, i);
        const int legal = move_was_legal(list, i, mover_in_check);
        unmake_move(list, i);
        if (legal) return true;
    }
    return false;
}

int generate_allowed_moves(Move* list, int mover_in_check) {
    if (variant == VARIANT_LOSERS) {
        captures_only = 1;
        generate_moves(list);
        const bool capture = has_legal_move(list, move_count, mover_in_check);
        captures_only = 0;
        if (capture) return move_count;
    } else if (variant != VARIANT_SUICIDE) {
        captures_only = 0;
    }
    generate_moves(list);
    return move_count;
}

int generate_legal_moves(Move* legal) {
    Move list[MAX_MOVES];
    const int checked = in_check();
    const int n = generate_allowed_moves(list, checked);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        make_move(list, i);
        if (move_was_legal(list, i, checked)) legal[count++] = list[i];
        unmake_move(list, i);
    }
    return count;
}

}  // namespace tarvo

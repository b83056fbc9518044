// gives_check: direct checks by the moved piece, discovered checks along the
// line through its origin; after the move, or before it as the board will be.
#include "search/gives_check.h"

#include "board/attacks.h"

namespace tarvo {

namespace {

constexpr int KNIGHT_JUMPS[8] = {10, -10, 14, -14, 23, -23, 25, -25};

enum Line { NO_LINE, FILE_LINE, RANK_LINE, A1H8_LINE, A8H1_LINE };

inline int line_step(Line line, int from_sq, int towards) {
    int step = 0;
    switch (line) {
        case FILE_LINE: step = 12; break;
        case RANK_LINE: step = 1; break;
        case A1H8_LINE: step = 13; break;
        case A8H1_LINE: step = 11; break;
        case NO_LINE: break;
    }
    return towards > from_sq ? step : -step;
}

// First empty-square walk from the king towards sq; true when it reaches sq.
inline bool sees(int king_sq, int sq, Line line) {
    const int step = line_step(line, king_sq, sq);
    int t = king_sq + step;
    while (board[t] == EMPTY) t += step;
    return t == sq;
}

inline Line straight_line(int a, int b) {
    if (file_of[a] == file_of[b]) return FILE_LINE;
    if (rank_of[a] == rank_of[b]) return RANK_LINE;
    return NO_LINE;
}

inline Line diagonal_line(int a, int b) {
    if (diag_a1h8[a] == diag_a1h8[b]) return A1H8_LINE;
    if (diag_a8h1[a] == diag_a8h1[b]) return A8H1_LINE;
    return NO_LINE;
}

// The line on which a rook (4), queen (5) or bishop (6) on `to` could
// attack the king; NO_LINE when it cannot.
inline Line slider_line(int kind, int king_sq, int to) {
    const Line straight = kind != 6 ? straight_line(king_sq, to) : NO_LINE;
    if (straight != NO_LINE || kind == 4) return straight;
    return diagonal_line(king_sq, to);
}

// The first square from the king towards sq on the board as it will be
// after a move from `from` to `to`: the origin empty, the target occupied.
inline int first_after_move(int king_sq, int step, int from, int to) {
    int t = king_sq + step;
    while (t != to && (board[t] == EMPTY || t == from)) t += step;
    return t;
}

// Whether a pawn or knight of `mover` on `to` attacks the king on king_sq.
inline bool leaper_checks(int kind, int mover, int king_sq, int to) {
    if (kind == 1)
        return mover == WHITE ? (king_sq == to + 11 || king_sq == to + 13) : (king_sq == to - 11 || king_sq == to - 13);
    if (kind == 2)
        for (int d : KNIGHT_JUMPS)
            if (king_sq == to + d) return true;
    return false;
}

// The line from the king through a square, which a piece leaving that
// square may uncover; NO_LINE when they share none.
inline Line line_through(int king_sq, int from) {
    if (rank_of[from] == rank_of[king_sq]) return RANK_LINE;
    if (file_of[from] == file_of[king_sq]) return FILE_LINE;
    return diagonal_line(king_sq, from);
}

// Whether the piece `code`, first on `line` from the king, is a slider of
// `mover` that moves along that line.
inline bool slider_checks(int code, int mover, Line line) {
    if (!is_piece(code) || (code & 1) != mover) return false;
    const int kind = piece_kind(code);
    if (kind == piece_kind(WHITE_QUEEN)) return true;
    const bool straight = line == RANK_LINE || line == FILE_LINE;
    return kind == (straight ? piece_kind(WHITE_ROOK) : piece_kind(WHITE_BISHOP));
}

}  // namespace

int gives_check(const Move* list, int i) {
    if (variant == VARIANT_SUICIDE) return 0;
    const Move& m = list[i];
    const int defender = side_to_move;
    const int mover = defender ^ 1;
    const int king_sq = defender == WHITE ? white_king_square : black_king_square;
    const int to = m.target, from = m.from;
    const int p = board[to];

    switch (piece_kind(p)) {
        case 1:  // pawn
        case 2:  // knight
            if (leaper_checks(piece_kind(p), mover, king_sq, to)) return 1;
            break;
        case 3:  // king
            if (m.castled) return is_attacked(king_sq, mover);
            break;
        case 4:  // rook
        case 5:  // queen
        case 6: {  // bishop
            const Line line = slider_line(piece_kind(p), king_sq, to);
            if (line != NO_LINE && sees(king_sq, to, line)) return 1;
            break;
        }
        default: break;
    }

    if (from == 0) return 0;  // a drop uncovers nothing

    const Line line = line_through(king_sq, from);
    if (line == NO_LINE) return 0;

    const int step = line_step(line, king_sq, from);
    int t = king_sq + step;
    while (board[t] == EMPTY) t += step;
    return slider_checks(board[t], mover, line);
}

int gives_check_unmade(const Move& m) {
    if (variant == VARIANT_SUICIDE) return 0;
    const int mover = side_to_move;
    const int king_sq = mover == WHITE ? black_king_square : white_king_square;
    const int to = m.target, from = m.from;
    const int p = m.promoted ? m.promoted : board[from];

    switch (piece_kind(p)) {
        case 1:  // pawn
        case 2:  // knight
            if (leaper_checks(piece_kind(p), mover, king_sq, to)) return 1;
            break;
        case 4:  // rook
        case 5:  // queen
        case 6: {  // bishop
            const Line line = slider_line(piece_kind(p), king_sq, to);
            if (line != NO_LINE && first_after_move(king_sq, line_step(line, king_sq, to), from, to) == to) return 1;
            break;
        }
        default: break;
    }

    if (from == 0) return 0;  // a drop uncovers nothing

    const Line line = line_through(king_sq, from);
    if (line == NO_LINE) return 0;

    const int t = first_after_move(king_sq, line_step(line, king_sq, from), from, to);
    return slider_checks(t == to ? p : board[t], mover, line);
}

}  // namespace tarvo

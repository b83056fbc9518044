// Coordinate and algebraic move text.
#include "board/notation.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_gen.h"

namespace tarvo {

namespace {

// file_of counts from 1, so 1 is taken off before adding to 'a': square 30 (e1) has file 5 and
// gives 'e'.
inline char file_char(int sq) { return static_cast<char>('a' + file_of[sq] - 1); }

// Both colours share one small letter, because the target rank already tells whose pawn it is.
// Queens have no case of their own and come out of the default, so a caller must first have tested
// that the code is not 0.
char promotion_letter(int code) {
    switch (code) {
        case WHITE_ROOK: case BLACK_ROOK: return 'r';
        case WHITE_BISHOP: case BLACK_BISHOP: return 'b';
        case WHITE_KNIGHT: case BLACK_KNIGHT: return 'n';
        case WHITE_KING: case BLACK_KING: return 'k';
        default: return 'q';
    }
}

// Whether any move of the side to move is legal (the mate test of the suffix).
bool has_legal_move() {
    Move list[MAX_MOVES];
    generate_moves(list);
    const int n = move_count;
    for (int i = 0; i < n; ++i) {
        make_move(list, i);
        // The flag is passed as 1 without asking in_check(), because the caller gets here just
        // after in_check() was true for this same position.
        const int legal = move_was_legal(list, i, 1);
        // The move is taken back before the result is looked at, so the early return also leaves
        // the position as it was.
        unmake_move(list, i);
        if (legal) return true;
    }
    return false;
}

}  // namespace

void format_move_coord(const Move& move, char* text) {
    const int f = move.from, t = move.target, p = move.promoted;
    if (f == 0) {
        // The coloured table is indexed by piece code: a black knight (4) dropped on f3 gives
        // "n@f3", a white one (3) "N@f3".
        std::snprintf(text, MOVE_TEXT_SIZE, "%c@%c%d", PIECE_LETTERS_COLOURED[p & 15], file_char(t),
                      rank_of[t]);
    } else if (p) {
        std::snprintf(text, MOVE_TEXT_SIZE, "%c%d%c%d%c", file_char(f), rank_of[f], file_char(t),
                      rank_of[t], promotion_letter(p));
    } else {
        std::snprintf(text, MOVE_TEXT_SIZE, "%c%d%c%d", file_char(f), rank_of[f], file_char(t), rank_of[t]);
    }
}

void format_move_uci(const Move& move, char* text) {
    if (move.from != 0) {
        format_move_coord(move, text);
        return;
    }
    // PIECE_LETTERS has a capital at both codes of a kind, so a black pawn drop (code 2) reads
    // "P@e4" here and "p@e4" in the coordinate form.
    std::snprintf(text, MOVE_TEXT_SIZE, "%c@%c%d", PIECE_LETTERS[move.promoted & 15], file_char(move.target),
                  rank_of[move.target]);
}

// The body of the text is built from the board before the move; only then is the move made to find
// the suffix. captures_only is put back at the end, but move_count is not, so a caller looping
// over its own list must have copied the count.
void format_move_san(const Move& move, char* text) {
    const int f = move.from, t = move.target, p = move.promoted;
    const char tf = file_char(t);
    const int tr = rank_of[t];
    const int saved_captures_only = captures_only;

    if (f == 0) {
        std::snprintf(text, MOVE_TEXT_SIZE, "%c@%c%d", PIECE_LETTERS[p & 15], tf, tr);
    } else if (piece_kind(board[f]) == piece_kind(WHITE_PAWN)) {
        // An en-passant target square is empty, so the board test alone would write exd6 as a
        // plain "d6"; the ep flag covers that case.
        const bool capture = board[t] != EMPTY || move.ep;
        if (capture && p)
            std::snprintf(text, MOVE_TEXT_SIZE, "%cx%c%d=%c", file_char(f), tf, tr, PIECE_LETTERS[p & 15]);
        else if (capture)
            std::snprintf(text, MOVE_TEXT_SIZE, "%cx%c%d", file_char(f), tf, tr);
        else if (p)
            std::snprintf(text, MOVE_TEXT_SIZE, "%c%d=%c", tf, tr, PIECE_LETTERS[p & 15]);
        else
            std::snprintf(text, MOVE_TEXT_SIZE, "%c%d", tf, tr);
    } else if (move.castled) {
        std::snprintf(text, MOVE_TEXT_SIZE, "%s",
                      move.castled == CASTLE_WHITE_SHORT || move.castled == CASTLE_BLACK_SHORT ? "O-O"
                                                                                              : "O-O-O");
    } else {
        // The full code is kept, colour included, so that the rival test below compares with one
        // number.
        const int e = board[f];
        const char letter = PIECE_LETTERS[e & 15];
        const bool capture = board[t] != EMPTY;
        // Disambiguate against the first other legal move of a like piece to
        // the same square, in list order.
        Move list[MAX_MOVES];
        // With captures_only left at 1 a quiet move of a rival piece would be missing from the
        // list, and the text would lack its distinguishing letter.
        if (variant != VARIANT_SUICIDE) captures_only = 0;
        generate_moves(list);
        const int n = move_count;
        // Asked once before the loop: make_move changes the position, and unmake_move brings back
        // the one this answer belongs to.
        const int checked = in_check();
        int rival = 0;
        for (int i = 0; i < n && !rival; ++i) {
            const Move& other = list[i];
            if (other.target != t || other.from == f || other.from == 0 || board[other.from] != e) continue;
            make_move(list, i);
            // A like piece that may not move, for instance because it is pinned, is no rival, and
            // the search goes on to the next candidate.
            if (move_was_legal(list, i, checked)) rival = other.from;
            unmake_move(list, i);
        }
        // The file is preferred and the rank is used when the files are equal: knights on b1 and
        // f3 give "Nbd2", rooks on a1 and a5 give "R1a3".
        if (!rival)
            std::snprintf(text, MOVE_TEXT_SIZE, capture ? "%cx%c%d" : "%c%c%d", letter, tf, tr);
        else if (file_of[rival] == file_of[f])
            std::snprintf(text, MOVE_TEXT_SIZE, capture ? "%c%dx%c%d" : "%c%d%c%d", letter, rank_of[f], tf, tr);
        else
            std::snprintf(text, MOVE_TEXT_SIZE, capture ? "%c%cx%c%d" : "%c%c%c%d", letter, file_char(f), tf, tr);
    }

    // Suffix: "illg" for a move into check, else "+" or "#" outside suicide.
    Move single[1] = {move};
    // From here on the board shows the position after the move, so nothing above this line may be
    // moved below it.
    make_move(single, 0);
    if (!move_was_legal(single, 0, 1)) {
        std::snprintf(text, MOVE_TEXT_SIZE, "illg");
    } else if (variant != VARIANT_SUICIDE && in_check()) {
        // The mate test must see quiet replies too; with captures alone, a check answered by a
        // king step or a block would be marked '#'.
        if (variant != VARIANT_SUICIDE) captures_only = 0;
        const bool mate = !has_legal_move();
        int len = 0;
        while (text[len]) ++len;
        // The suffix needs one character and the terminator another: "exd8=Q" has length 6, so '#'
        // goes to index 6 and the terminator to index 7, the last of the buffer.
        if (len < MOVE_TEXT_SIZE - 1) {
            text[len] = mate ? '#' : '+';
            text[len + 1] = '\0';
        }
    }
    unmake_move(single, 0);
    captures_only = saved_captures_only;
}

}  // namespace tarvo

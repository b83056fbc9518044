// The game ends that the position on the board shows by itself, without a
// search: the claims after the engine's move and the decided positions
// before it are read from here.
#include "board/game_end.h"

#include "board/attacks.h"
#include "board/move_gen.h"
#include "board/position.h"

namespace tarvo {

void count_side_pieces(bool with_kings, int* white, int* black) {
    *white = *black = 0;
    for (int s = 1, met = 0; met < piece_count && s < PIECE_SLOTS; ++s) {
        const int sq = piece_square[s];
        if (!sq) continue;
        ++met;
        const int code = board[sq];
        if (!with_kings && piece_kind(code) == piece_kind(WHITE_KING)) continue;
        ++((code & 1) ? *white : *black);
    }
}

int bare_king_result() {
    if (variant != VARIANT_LOSERS) return RESULT_NONE;
    // White is looked at first, so two bare kings are white's win.
    int white, black;
    count_side_pieces(false, &white, &black);
    if (white == 0) return RESULT_WHITE_MATES;
    if (black == 0) return RESULT_BLACK_MATES;
    return RESULT_NONE;
}

int no_move_result() {
    const int side_wins = side_to_move == WHITE ? RESULT_WHITE_MATES : RESULT_BLACK_MATES;
    if (variant != VARIANT_SUICIDE || giveaway_rules) return side_wins;
    int white, black;
    count_side_pieces(true, &white, &black);
    const int own = side_to_move == WHITE ? white : black, other = side_to_move == WHITE ? black : white;
    if (own == 0 || own < other) return side_wins;  // a side without pieces has won
    return own == other ? RESULT_DRAW : (side_to_move == WHITE ? RESULT_BLACK_MATES : RESULT_WHITE_MATES);
}

int board_game_result() {
    const int other_wins = side_to_move == WHITE ? RESULT_BLACK_MATES : RESULT_WHITE_MATES;
    const int bare = bare_king_result();
    if (bare != RESULT_NONE) return bare;
    Move list[MAX_MOVES];
    const int checked = in_check();
    const int saved_captures_only = captures_only;
    const int n = generate_allowed_moves(list, checked);
    const bool can_move = has_legal_move(list, n, checked);
    captures_only = saved_captures_only;
    if (can_move) return RESULT_NONE;
    // Without a move the side to move is mated when in check, else
    // stalemated; suicide and losers have their own rule.
    if (variant == VARIANT_SUICIDE || variant == VARIANT_LOSERS) return no_move_result();
    return checked ? other_wins : RESULT_DRAW;
}

}  // namespace tarvo

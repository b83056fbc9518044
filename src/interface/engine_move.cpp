// The think step and the statistics block.
#include "interface/engine_move.h"

#include "board/game_end.h"
#include "board/notation.h"
#include "board/position.h"
#include "control/driver.h"
#include "control/game_record.h"
#include "control/statistics.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "core/output.h"
#include "eval/evaluate.h"
#include "interface/main_loop.h"
#include "partner/partner.h"
#include "search/search.h"
#include "search/tt.h"
#include "suicide_tables/egtb.h"

namespace tarvo {

namespace {

// Whether the game over before the engine's move means that it has lost, or
// the game is drawn: then there is nothing to play.
bool game_over_before_move() {
    if (variant == VARIANT_SUICIDE || variant == VARIANT_LOSERS) {
        if (game_result == RESULT_BLACK_MATES || game_result == RESULT_WHITE_MATES) return true;
    } else if ((side_to_move == WHITE && game_result == RESULT_BLACK_MATES) ||
               (side_to_move == BLACK && game_result == RESULT_WHITE_MATES)) {
        // The side to move is the engine's (in auto play both sides are).
        return true;
    }
    return game_result == RESULT_DRAW || game_result == RESULT_FIFTY_MOVES || game_result == RESULT_REPETITION;
}

// The repetition rule as seen right after a game move, one ply below the
// position before it.
int repetition_after_game_move() {
    const int saved = ply;
    ply = 1;
    const int repeated = is_repetition();
    ply = saved;
    return repeated;
}

// Whether the earlier occurrence at game ply i could be taken en passant,
// which the repetition test's hashes leave out. Only the earliest position
// since the last pawn move or capture can be: the one right after a double
// step. An interface counts it as another position when an enemy pawn
// stands beside the pawn that stepped, so it does not count here either.
// The board then is the board now, since the hashes are the same.
bool en_passant_was_open(int i) {
    if (i < 1 || i != game_ply - fifty_counter) return false;
    const Move& m = game_moves[i - 1];
    const bool capture = m.captured != EMPTY && m.captured != OFF_BOARD;
    if (m.from == 0 || capture || (m.target - m.from != 24 && m.from - m.target != 24)) return false;
    const int pawn = side_to_move == WHITE ? WHITE_PAWN : BLACK_PAWN;  // the side that may take
    return board[m.target - 1] == pawn || board[m.target + 1] == pawn;
}

// The repetition test compares hashes, which leave castling rights out: a
// position reached again after a king or rook left its first square and
// came back has the same hash but other rights, and an interface counts it
// as a new position. A repetition is claimed only when the rights are the
// same at all three occurrences. Every game move adds one to moved_count of
// its two squares (a castling also of the rook's first square), so the
// counts at an earlier occurrence follow from today's and the moves since.
bool repetition_is_claimable() {
    const int g = game_ply;
    int first = -1, found = 0;
    for (int i = g - 2; i >= 0 && i >= g - fifty_counter && found < 2; i -= 2) {
        if (game_hashes[i] != hash) continue;
        if (en_passant_was_open(i)) continue;  // not the same position
        first = i;
        ++found;
    }
    if (found < 2) return false;
    struct Castling {
        int king_square, rook_square, king, rook;
    };
    constexpr Castling CASTLINGS[4] = {{E1, H1, WHITE_KING, WHITE_ROOK},
                                       {E1, A1, WHITE_KING, WHITE_ROOK},
                                       {E8, H8, BLACK_KING, BLACK_ROOK},
                                       {E8, A8, BLACK_KING, BLACK_ROOK}};
    constexpr int ROOK_ORIGIN[5] = {0, H1, A1, H8, A8};  // by castle code
    auto touches_since_first = [&](int sq) {
        int n = 0;
        for (int i = first; i < g; ++i) {
            const Move& m = game_moves[i];
            if (m.from == 0) continue;  // a drop moves no counted piece
            n += (m.from == sq) + (m.target == sq) + (m.castled >= 1 && m.castled <= 4 && ROOK_ORIGIN[m.castled] == sq);
        }
        return n;
    };
    for (const Castling& c : CASTLINGS) {
        if (board[c.king_square] != c.king || board[c.rook_square] != c.rook) continue;  // no right either time
        const bool now = moved_count[c.king_square] == 0 && moved_count[c.rook_square] == 0;
        const bool then = moved_count[c.king_square] == touches_since_first(c.king_square) &&
                          moved_count[c.rook_square] == touches_since_first(c.rook_square);
        if (now != then) return false;
    }
    return true;
}

}  // namespace

bool think_step() {
    if (must_sit || game_result != RESULT_NONE) return false;
    if (game_record_full()) {
        // No move can be recorded any more: the engine stops playing.
        out("Game record full: no further moves are played.\n");
        return false;
    }
    // The fifty-move draw is claimed on the engine's own turn, in the
    // position the opponent's move left, and never along with a move: an
    // interface may take the opponent's reply before it reads a claim sent
    // after the engine's move, and judge it after a capture that has reset
    // the count. A mate on the hundredth ply still counts as a mate.
    if (fifty_counter >= 100 && board_game_result() == RESULT_NONE) {
        game_result = RESULT_FIFTY_MOVES;
        print_result_line(game_result);
        return false;
    }
    pondering = 0;
    decision_clock_start = process_clock_ms();
    const Move move = decide_move();
    decision_clock_end = process_clock_ms();
    ply = 0;
    // A decision that tells the partner it sits plays nothing, unless the
    // partner's "go" still grants moves (the count falls below 0 while the
    // engine plays freely, which grants none).
    if (must_sit && moves_until_sit <= 0) return false;
    if (game_over_before_move()) {
        print_result_line(game_result);
        return false;
    }
    // A decision that found nothing to play (its search was interrupted
    // before any move had a score) plays nothing; the loop reads input and
    // decides again.
    if (same_move(move, NO_MOVE)) return false;

    char text[MOVE_TEXT_SIZE];
    format_move_coord(move, text);
    const Move played[1] = {move};
    record_game_move(played, 0);
    forced_mate_seen = 0;
    --moves_until_sit;
    // The result is claimed only for the position the move left on the board.
    const int over = board_game_result();
    if (over != RESULT_NONE)
        game_result = over;
    else if (repetition_after_game_move() && repetition_is_claimable())
        game_result = RESULT_REPETITION;

    print_statistics();
    // The move and a claim after it go out in one write: an interface that
    // reads the move alone may take the opponent's reply before it reads
    // the claim, and then judge the claim in the wrong position.
    const char* move_format = xboard_mode ? "move %s\n%s" : "\n%s\n%s";
    out(move_format, text, game_result != RESULT_NONE ? result_line(game_result) : "");
    if (game_result == RESULT_NONE && xboard_mode && variant == VARIANT_BUGHOUSE) check_mate_threats(0);
    return true;
}

}  // namespace tarvo

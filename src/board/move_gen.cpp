// The move generator: piece moves through the piece list, castling, drops,
// and the forced-capture rule of suicide.
#include "board/move_gen.h"

#include <cstdint>

namespace tarvo {

namespace {

// What a target square holds, seen by the mover.
enum : uint8_t { BLOCKED = 0, FREE = 1, ENEMY = 2, ENEMY_KING = 3 };

// Sorts one board code into the four classes as the mover sees it. EMPTY has to be tested first,
// because 13 is not a piece code and would otherwise fall into BLOCKED with the frame. For White
// to move, code 3 gives BLOCKED, 4 gives ENEMY, and 6 gives ENEMY_KING, or plain ENEMY in suicide.
constexpr uint8_t target_class(int mover, bool suicide, int code) {
    if (code == EMPTY) return FREE;
    // WHITE is 1 and white codes are odd, so the low bit of a piece code equals its side. The
    // range test comes first because OFF_BOARD has the low bit of Black and would pass for an
    // enemy of White.
    if (!is_piece(code) || (code & 1) == mover) return BLOCKED;
    // In suicide kings are ordinary pieces and may be taken.
    if (!suicide && piece_kind(code) == piece_kind(WHITE_KING)) return ENEMY_KING;
    return ENEMY;
}

// Indexed by mover, then by suicide or not, then by board code 0 to 13, so one lookup replaces the
// tests of target_class.
struct ClassTable {
    uint8_t v[2][2][14];
};
constexpr ClassTable make_class_table() {
    ClassTable t{};
    for (int mover = 0; mover < 2; ++mover)
        for (int s = 0; s < 2; ++s)
            for (int code = 0; code < 14; ++code) t.v[mover][s][code] = target_class(mover, s, code);
    return t;
}
constexpr ClassTable TARGET_CLASS = make_class_table();

// Offsets on a board 12 squares wide: two ranks and one file make 23 or 25, one rank and two files
// make 10 or 14. The two-square frame catches every jump: from A1 (26) the lowest index read is 1,
// from H8 (117) the highest is 142.
constexpr int KNIGHT_STEPS[8] = {-25, -23, -14, -10, 10, 14, 23, 25};
constexpr int KING_STEPS[8] = {-13, -12, -11, -1, 1, 11, 12, 13};
constexpr int ROOK_LINES[4] = {-12, -1, 1, 12};
constexpr int BISHOP_LINES[4] = {-13, -11, 11, 13};

// Room one piece may need in the list: a queen has at most 27 moves.
constexpr int MAX_PIECE_MOVES = 28;
// Room one drop square may need: five kinds of piece.
constexpr int MAX_SQUARE_DROPS = 5;

}  // namespace

void generate_moves(Move* __restrict list) {
    const bool suicide = variant == VARIANT_SUICIDE;
    const bool promote_when_capturing_only = variant != VARIANT_SUICIDE && variant != VARIANT_LOSERS;
    const bool drops_allowed = variant == VARIANT_CRAZYHOUSE || variant == VARIANT_BUGHOUSE;
    const bool castling_allowed = !suicide || giveaway_rules == GIVEAWAY_RULES;
    const int side = side_to_move;
    // The row for this mover and rule set; from here on a board code alone is enough to classify a
    // target.
    const uint8_t* const cls = TARGET_CLASS.v[side][suicide];
    const int pieces = piece_count;

    king_capture_found = 0;
    // Suicide starts from a clean state. A capture_found of 1 left from an earlier call would end
    // the first pass at the first own piece, and the second pass would then list captures only,
    // even where none exists.
    if (suicide) {
        captures_only = 0;
        capture_found = 0;
    }

    int n;
    int found = capture_found;
    int king_capture = 0;

    // Runs once, except in suicide with a capture available, where it runs a second time.
    // Resetting n at the top of each pass discards the quiet moves the first pass had listed.
    for (;;) {
        const int caps_only = captures_only;
        n = 0;

        // Does no bounds check of its own; the tests of n before each piece and before each drop
        // square keep room for what follows.
        auto push = [&](int from, int to, int captured, int promoted, int castled, int ep) {
            Move& m = list[n++];
            m.from = from;
            m.target = to;
            m.captured = captured;
            m.promoted = promoted;
            m.castled = castled;
            m.ep = ep;
        };
        // Arrival on an occupied or frame square: a capture, nothing, or the
        // sight of the enemy king. Returns false when the generation must stop.
        auto land = [&](int from, int to) -> bool {
            const int code = board[to];
            switch (cls[code]) {
                case ENEMY:
                    push(from, to, code, 0, 0, 0);
                    found = 1;
                    return true;
                case ENEMY_KING:
                    king_capture = 1;
                    return false;
                default:
                    return true;
            }
        };
        auto step = [&](int from, int to) -> bool {
            if (board[to] != EMPTY) return land(from, to);
            if (!caps_only) push(from, to, EMPTY, 0, 0, 0);
            return true;
        };
        auto slide = [&](int from, int dir) -> bool {
            int to = from + dir;
            // Needs no edge test: frame squares hold OFF_BOARD, which is not EMPTY, so the ray
            // ends there and land finds it BLOCKED.
            while (board[to] == EMPTY) {
                if (!caps_only) push(from, to, EMPTY, 0, 0, 0);
                to += dir;
            }
            return land(from, to);
        };
        // Promotions in the order queen, rook, bishop, knight, and in suicide the king.
        auto promotions = [&](int from, int to, int captured) {
            const int colour_shift = side == WHITE ? 0 : 1;
            push(from, to, captured, WHITE_QUEEN + colour_shift, 0, 0);
            push(from, to, captured, WHITE_ROOK + colour_shift, 0, 0);
            push(from, to, captured, WHITE_BISHOP + colour_shift, 0, 0);
            push(from, to, captured, WHITE_KNIGHT + colour_shift, 0, 0);
            if (suicide) push(from, to, captured, WHITE_KING + colour_shift, 0, 0);
        };

        const int forward = side == WHITE ? 12 : -12;
        const int capture_first = side == WHITE ? 13 : -13;
        const int capture_second = side == WHITE ? 11 : -11;
        const int start_rank = side == WHITE ? 2 : 7;
        const int seventh_rank = side == WHITE ? 7 : 2;
        const int enemy_pawn = side == WHITE ? BLACK_PAWN : WHITE_PAWN;

        // Slots can have gaps, so met counts the occupied ones and the scan ends after the last
        // piece. With three pieces in slots 1, 4 and 9 it stops after slot 9.
        for (int s = 1, met = 0; met < pieces && s < PIECE_SLOTS; ++s) {
            const int from = piece_square[s];
            if (!from) continue;
            ++met;
            const int code = board[from];
            if ((code & 1) != side) continue;
            if (suicide && found != caps_only) break;  // a capture exists: only captures will do
            // 512 - 28 = 484: a piece started with at most 484 moves listed cannot take the list
            // past 512.
            if (n > MAX_MOVES - MAX_PIECE_MOVES) break;

            switch (piece_kind(code)) {
                case 1: {  // pawn
                    const int ahead = from + forward;
                    const bool on_seventh = rank_of[from] == seventh_rank;
                    if (board[ahead] == EMPTY) {
                        if (on_seventh) {
                            // Outside suicide and losers, a promotion by a plain advance is listed
                            // even when only captures are asked for.
                            if (promote_when_capturing_only || !caps_only) promotions(from, ahead, EMPTY);
                        } else if (!caps_only) {
                            push(from, ahead, EMPTY, 0, 0, 0);
                            // The square ahead is already known to be empty, so only the second
                            // one needs testing: from e2 (42) over 54 to 66.
                            if (rank_of[from] == start_rank && board[ahead + forward] == EMPTY)
                                push(from, ahead + forward, EMPTY, 0, 0, 0);
                        }
                    }
                    const int capture_offsets[2] = {capture_first, capture_second};
                    for (int offset : capture_offsets) {
                        const int to = from + offset;
                        const int victim = board[to];
                        const uint8_t c = cls[victim];
                        if (c == ENEMY) {
                            if (on_seventh)
                                promotions(from, to, victim);
                            else
                                push(from, to, victim, 0, 0, 0);
                            found = 1;
                        } else if (c == ENEMY_KING) {
                            king_capture = 1;
                            goto done;
                        }
                    }
                    // The target square is empty, so the capture loop above cannot find this move,
                    // and the victim has to be passed explicitly. A white pawn on e5 (78) with
                    // ep_square d6 (89) matches capture_second, 78 + 11.
                    if (ep_square) {
                        if (ep_square == from + capture_first) {
                            push(from, ep_square, enemy_pawn, 0, 0, 1);
                            found = 1;
                        } else if (ep_square == from + capture_second) {
                            push(from, ep_square, enemy_pawn, 0, 0, 1);
                            found = 1;
                        }
                    }
                    break;
                }
                case 2:  // knight
                    for (int d : KNIGHT_STEPS)
                        if (!step(from, from + d)) goto done;
                    break;
                case 3:  // king
                    for (int d : KING_STEPS)
                        if (!step(from, from + d)) goto done;
                    // Leaves the switch, not the piece loop. Castling is a quiet move, so a
                    // captures-only pass has no use for it.
                    if (caps_only || !castling_allowed) break;
                    if (side == WHITE) {
                        if (from != E1 || moved_count[E1]) break;
                        // A moved_count of 0 does not prove that a rook is there, since an emptied
                        // board has zero counts too, so the square itself is checked. Attacks on
                        // the king's path are not examined here.
                        if (!moved_count[H1] && board[H1] == WHITE_ROOK && board[F1] == EMPTY &&
                            board[G1] == EMPTY)
                            push(E1, G1, EMPTY, 0, CASTLE_WHITE_SHORT, 0);
                        // B1 must be empty as well: the king does not cross it, but the rook does.
                        if (!moved_count[A1] && board[A1] == WHITE_ROOK && board[B1] == EMPTY &&
                            board[C1] == EMPTY && board[D1] == EMPTY)
                            push(E1, C1, EMPTY, 0, CASTLE_WHITE_LONG, 0);
                    } else {
                        if (from != E8 || moved_count[E8]) break;
                        if (!moved_count[H8] && board[H8] == BLACK_ROOK && board[F8] == EMPTY &&
                            board[G8] == EMPTY)
                            push(E8, G8, EMPTY, 0, CASTLE_BLACK_SHORT, 0);
                        if (!moved_count[A8] && board[A8] == BLACK_ROOK && board[B8] == EMPTY &&
                            board[C8] == EMPTY && board[D8] == EMPTY)
                            push(E8, C8, EMPTY, 0, CASTLE_BLACK_LONG, 0);
                    }
                    break;
                case 4:  // rook
                    for (int d : ROOK_LINES)
                        if (!slide(from, d)) goto done;
                    break;
                case 5:  // queen
                    for (int d : KING_STEPS)
                        if (!slide(from, d)) goto done;
                    break;
                case 6:  // bishop
                    for (int d : BISHOP_LINES)
                        if (!slide(from, d)) goto done;
                    break;
                default: break;
            }
        }

        if (suicide) {
            // The first pass stops as soon as a capture is known; the second
            // pass lists captures only.
            if (found && !caps_only) {
                captures_only = 1;
                continue;
            }
            break;
        }

        // A drop needs a free slot among 1 to 63, so none is listed once 63 pieces stand on the
        // board.
        if (drops_allowed && !caps_only && piece_count < PIECE_SLOTS - 1) {
            const int* hand = holdings[side_index(side)];
            const int shift = side == WHITE ? 0 : 1;
            const int pawn = WHITE_PAWN + shift, knight = WHITE_KNIGHT + shift,
                      bishop = WHITE_BISHOP + shift, rook = WHITE_ROOK + shift,
                      queen = WHITE_QUEEN + shift;
            // The OR is zero only when all five counts are zero, which spares the scan of the
            // board for an empty hand.
            if (hand[pawn] | hand[knight] | hand[bishop] | hand[rook] | hand[queen]) {
                // The range from 26 to 117 also runs over frame squares between the ranks; they
                // are not EMPTY and are skipped.
                for (int to = A1; to <= H8; ++to) {
                    if (board[to] != EMPTY) continue;
                    if (n > MAX_MOVES - MAX_SQUARE_DROPS) break;
                    const int rank = rank_of[to];
                    // A from of 0 marks the move as a drop, and promoted carries the dropped
                    // piece. Pawns may not land on the first or last rank.
                    if (hand[pawn] && rank != 1 && rank != 8) push(0, to, EMPTY, pawn, 0, 0);
                    if (hand[knight]) push(0, to, EMPTY, knight, 0, 0);
                    if (hand[bishop]) push(0, to, EMPTY, bishop, 0, 0);
                    if (hand[rook]) push(0, to, EMPTY, rook, 0, 0);
                    if (hand[queen]) push(0, to, EMPTY, queen, 0, 0);
                }
            }
        }
        break;
    }

done:
    // Reached normally or by a jump on sight of the enemy king. After a jump the list is only
    // partial, so king_capture_found must be looked at before the moves are relied on.
    move_count = n;
    capture_found = found;
    king_capture_found = suicide ? 0 : king_capture;
}

}  // namespace tarvo

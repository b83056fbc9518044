// make_move and unmake_move. The common quiet move touches only a handful of
// variables; captures, promotions, en passant, castling and drops have their
// own branches.
#include "board/make_move.h"

namespace tarvo {

namespace {

// The piece a crazyhouse capture puts into the capturer's hand, by the code of
// the victim: the same kind in the capturer's colour, or a pawn when the
// victim had been promoted.
constexpr int HAND_PIECE_OF_CAPTURED[13] = {0, 2, 1, 4, 3, 0, 0, 8, 7, 10, 9, 12, 11};
// Both tables are indexed by piece code, where odd codes are white and even ones black. The kings'
// entries are 0, as a king never goes into a hand.
constexpr int HAND_PIECE_OF_PROMOTED[13] = {0, 2, 1, 2, 1, 0, 0, 2, 1, 2, 1, 2, 1};

// A captured white queen, code 9, gives 10, a black queen. If it had been promoted it gives 2, a
// black pawn.
inline int gained_piece(int victim, int victim_promoted) {
    return victim_promoted ? HAND_PIECE_OF_PROMOTED[victim] : HAND_PIECE_OF_CAPTURED[victim];
}

// A capture in crazyhouse or bughouse moves the gained piece's value into the
// capturer's hand; only crazyhouse puts the piece into holdings (in bughouse
// it goes to the partner, and the server tells what is in hand).
inline void add_to_hand(int piece, int index) {
    // hold_hash contains one key for each count reached: three pawns in hand are the keys for
    // counts 1, 2 and 3 combined. The count is therefore raised first and the key of the new count
    // added.
    if (variant == VARIANT_CRAZYHOUSE) {
        int count = ++holdings[index][piece];
        hold_hash ^= hash_keys[piece][count];
    }
    hand_value[index] += hand_piece_value[piece];
    // The gained piece enters material here, while the caller takes the victim out. A later drop
    // then has nothing to add.
    material += piece_value[piece];
}

// Mirror of add_to_hand: the key of the present count is removed before the count goes down.
// Swapping the two steps would remove the wrong key and leave hold_hash damaged.
inline void take_back_from_hand(int piece, int index) {
    if (variant == VARIANT_CRAZYHOUSE) {
        hold_hash ^= hash_keys[piece][holdings[index][piece]];
        --holdings[index][piece];
    }
    hand_value[index] -= hand_piece_value[piece];
    material -= piece_value[piece];
}

inline bool hands_in_play() { return variant == VARIANT_CRAZYHOUSE || variant == VARIANT_BUGHOUSE; }

// The entry for code 0 is only a filler, so that m.castled can be used as the index directly.
struct RookJump {
    int origin;
    int destination;
};
// Rook squares by castle code 1..4.
constexpr RookJump CASTLE_ROOK[5] = {{0, 0}, {H1, F1}, {A1, D1}, {H8, F8}, {A8, D8}};

// The record of m, made from the board before it.
void note_change(const Move& m) {
    // A move played from ply n is recorded in entry n + 1. Beyond the end of the array the move is
    // still made, just without a record.
    if (ply + 1 >= MAX_PLY + 2) return;
    BoardChange& c = board_changes[ply + 1];
    // The serial grows with every record, so a reader can tell that an entry has been overwritten
    // by another move at the same ply.
    c.serial = ++board_change_serial;
    c.removed_count = c.added_count = 0;
    c.hand_piece = 0;
    const int mover_index = side_index(side_to_move);
    if (m.from == 0) {
        c.added_piece[0] = m.promoted;
        c.added_square[0] = m.target;
        c.added_count = 1;
        c.hand_piece = m.promoted;
        // The holdings have not been changed yet, so the count after the drop is worked out here.
        // The same holds for the capture below.
        c.hand_count_after = holdings[mover_index][m.promoted] - 1;
        c.hand_step = -1;
        return;
    }
    const int moving = board[m.from];
    c.removed_piece[0] = moving;
    c.removed_square[0] = m.from;
    c.added_piece[0] = m.promoted ? m.promoted : moving;
    c.added_square[0] = m.target;
    c.removed_count = c.added_count = 1;
    // Ranks are 12 apart on the board array. A white pawn capturing en passant on e6 takes the
    // pawn on e5, at target - 12.
    const int victim_square = m.ep ? (side_to_move == WHITE ? m.target - 12 : m.target + 12) : m.target;
    const int victim = board[victim_square];
    if (is_piece(victim)) {
        c.removed_piece[1] = victim;
        c.removed_square[1] = victim_square;
        c.removed_count = 2;
        if (variant == VARIANT_CRAZYHOUSE) {
            // An en passant victim is a pawn and cannot have been promoted, so its slot flag need
            // not be read.
            const int gained = m.ep ? HAND_PIECE_OF_CAPTURED[victim]
                                    : gained_piece(victim, slot_promoted[square_slot[victim_square]]);
            c.hand_piece = gained;
            c.hand_count_after = holdings[mover_index][gained] + 1;
            c.hand_step = 1;
        }
    } else if (m.castled) {
        const RookJump jump = CASTLE_ROOK[m.castled];
        c.removed_piece[1] = c.added_piece[1] = board[jump.origin];
        c.removed_square[1] = jump.origin;
        c.added_square[1] = jump.destination;
        c.removed_count = c.added_count = 2;
    }
}

// Updates the slot tables only; the caller moves the piece on the board. Slot 0 in square_slot
// means that no piece stands there.
inline void move_slot(int from, int to) {
    int s = square_slot[from];
    piece_square[s] = to;
    square_slot[to] = s;
    square_slot[from] = 0;
}

}  // namespace

int board_change_tracking = 0;
// Entry n describes the move that led to ply n. unmake_move leaves the entries as they are, so one
// stays until another move is made from the same ply.
BoardChange board_changes[MAX_PLY + 2];
uint64_t board_change_serial = 0;

// Call it before ply is raised for the null move. The empty record replaces that of a move tried
// earlier from this ply, which would otherwise look like the current one.
void note_null_move() {
    if (!board_change_tracking || ply + 1 >= MAX_PLY + 2) return;
    BoardChange& c = board_changes[ply + 1];
    c.serial = ++board_change_serial;
    c.removed_count = c.added_count = 0;
    c.hand_piece = 0;
}

// Makes the move without testing whether it leaves the king attacked; callers ask move_was_legal
// afterwards. Each call must be undone by unmake_move with the same list entry, last made first.
void make_move(const Move* list, int i) {
    const Move& m = list[i];
    // Must come first, because note_change reads the board, the slots and the holdings as they are
    // before the move.
    if (board_change_tracking) note_change(m);
    UndoRecord& r = undo_stack[ply];
    const int from = m.from, to = m.target;
    const int mover_index = side_index(side_to_move);
    r.ep_before = ep_square;
    r.fifty_before = fifty_counter;
    // The right to capture en passant lasts for one move, so it is cleared for every move and set
    // again only by a double pawn step.
    ep_square = 0;

    if (from == 0) {
        // A drop: the piece moves from hand to board, so material is unchanged.
        const int p = m.promoted;
        ++fifty_counter;
        ++piece_count;
        int s = 1;
        while (s < PIECE_SLOTS - 1 && piece_square[s]) ++s;
        // A slot freed by a capture keeps its promoted flag. The old flag is saved, in the field
        // that captures use for the victim's, so that unmake_move can restore it before the
        // dropped piece's slot is freed again.
        r.captured_promoted = slot_promoted[s];
        piece_square[s] = to;
        square_slot[to] = s;
        slot_promoted[s] = 0;
        // The key of the count that is about to disappear is removed, so this line must stay
        // before the decrement.
        hold_hash ^= hash_keys[p][holdings[mover_index][p]];
        --holdings[mover_index][p];
        hand_value[mover_index] -= hand_piece_value[p];
        board[to] = p;
        hash ^= hash_keys[p][to];
        side_to_move ^= 1;
        ++ply;
        return;
    }

    const int moving = board[from];
    const int on_target = board[to];
    const bool pawn = piece_kind(moving) == piece_kind(WHITE_PAWN);
    fifty_counter = (pawn || on_target != EMPTY) ? 0 : fifty_counter + 1;

    // On an empty target v is 0, and slot 0 absorbs the writes below without a branch. Its
    // contents mean nothing, and searches through the slots start at 1. The slot must be read
    // before square_slot[to] is overwritten by the mover.
    const int v = square_slot[to];
    r.captured_slot = v;
    r.captured_promoted = slot_promoted[v];
    piece_square[v] = 0;
    const int s = square_slot[from];
    piece_square[s] = to;
    square_slot[to] = s;
    square_slot[from] = 0;

    if (on_target != EMPTY && !m.ep) {
        if (hands_in_play()) add_to_hand(gained_piece(on_target, r.captured_promoted), mover_index);
        --piece_count;
        material -= piece_value[on_target];
        hash ^= hash_keys[on_target][to];
    }

    if (m.promoted) {
        const int q = m.promoted;
        hash ^= hash_keys[moving][from] ^ hash_keys[q][to];
        board[to] = q;
        board[from] = EMPTY;
        // The flag belongs to the slot and not to the square, so it follows the piece on its later
        // moves.
        slot_promoted[s] = 1;
        material += piece_value[q] - piece_value[moving];
    } else if (m.ep) {
        const int e = side_to_move == WHITE ? to - 12 : to + 12;
        const int victim = board[e];
        hash ^= hash_keys[moving][from] ^ hash_keys[victim][e] ^ hash_keys[moving][to];
        board[to] = moving;
        board[from] = EMPTY;
        board[e] = EMPTY;
        ++moved_count[e];
        const int vs = square_slot[e];
        // Replaces the 0 stored above for the empty target square: here the victim's slot is found
        // on its own square.
        r.captured_slot = vs;
        piece_square[vs] = 0;
        square_slot[e] = 0;
        --piece_count;
        if (hands_in_play()) add_to_hand(HAND_PIECE_OF_CAPTURED[victim], mover_index);
        material -= piece_value[victim];
    } else {
        // hash covers only which piece stands on which square. The side to move, the en passant
        // square and the hands are not mixed into it here.
        hash ^= hash_keys[moving][from] ^ hash_keys[moving][to];
        board[to] = moving;
        board[from] = EMPTY;
        if (pawn) {
            // Two ranks are 24 apart, and the midpoint is the square passed over: e3 after e2-e4.
            // It is set whether or not an enemy pawn could capture there.
            if (to - from == 24 || from - to == 24) ep_square = (from + to) / 2;
        } else if (moving == WHITE_KING) {
            // Written for king moves only, and unmake_move reads it only when the piece it takes
            // back is a king.
            r.king_square_before = white_king_square;
            white_king_square = to;
        } else if (moving == BLACK_KING) {
            r.king_square_before = black_king_square;
            black_king_square = to;
        }
        if (m.castled) {
            // The king has already been moved by the common code above; only the rook is left to
            // move.
            const RookJump jump = CASTLE_ROOK[m.castled];
            const int rook = board[jump.origin];
            board[jump.origin] = EMPTY;
            board[jump.destination] = rook;
            move_slot(jump.origin, jump.destination);
            ++moved_count[jump.origin];
            ++moved_count[jump.destination];
            hash ^= hash_keys[rook][jump.origin] ^ hash_keys[rook][jump.destination];
            if (m.castled <= CASTLE_WHITE_LONG)
                white_castled = m.castled;
            else
                black_castled = m.castled;
        }
    }

    // These are counters and not flags, so that unmake_move can step them back exactly. Drops
    // return earlier and do not count, neither here nor when undone.
    ++moved_count[from];
    ++moved_count[to];
    side_to_move ^= 1;
    ++ply;
}

void unmake_move(const Move* list, int i) {
    const Move& m = list[i];
    // ply goes down first, since the record lies at the ply the move was made from. The side is
    // flipped back before mover_index is taken, so that it names the mover and not the opponent.
    --ply;
    const UndoRecord& r = undo_stack[ply];
    const int from = m.from, to = m.target;
    ep_square = r.ep_before;
    fifty_counter = r.fifty_before;
    side_to_move ^= 1;
    const int mover_index = side_index(side_to_move);

    if (from == 0) {
        const int p = m.promoted;
        const int s = square_slot[to];
        piece_square[s] = 0;
        slot_promoted[s] = r.captured_promoted;
        square_slot[to] = 0;
        --piece_count;
        // With two knights in hand the drop removed the key for 2 and left one. Here the count
        // returns to 2 first, and the same key goes back in.
        int count = ++holdings[mover_index][p];
        hold_hash ^= hash_keys[p][count];
        hand_value[mover_index] += hand_piece_value[p];
        board[to] = EMPTY;
        hash ^= hash_keys[p][to];
        return;
    }

    // After a promotion this is the new piece, not the pawn; the promotion branch below rebuilds
    // the pawn from the side to move.
    const int g = board[to];
    const int s = square_slot[to];
    piece_square[s] = from;
    square_slot[from] = s;

    if (m.ep) {
        const int e = side_to_move == WHITE ? to - 12 : to + 12;
        const int victim = m.captured;
        square_slot[to] = 0;
        const int vs = r.captured_slot;
        piece_square[vs] = e;
        square_slot[e] = vs;
        board[from] = g;
        board[to] = EMPTY;
        board[e] = victim;
        --moved_count[e];
        ++piece_count;
        if (hands_in_play()) take_back_from_hand(HAND_PIECE_OF_CAPTURED[victim], mover_index);
        material += piece_value[victim];
        hash ^= hash_keys[g][from] ^ hash_keys[victim][e] ^ hash_keys[g][to];
    } else {
        const int captured = m.captured;
        const int v = r.captured_slot;
        // For a quiet move v is 0, which marks the target square as empty again. For a capture the
        // victim gets its old slot back, together with its promoted flag.
        square_slot[to] = v;
        piece_square[v] = to;
        slot_promoted[v] = r.captured_promoted;
        if (captured != EMPTY) {
            // The saved flag has to select the same hand piece as when the move was made.
            // Otherwise a captured promoted queen would go in as a pawn and come out as a queen.
            if (hands_in_play()) take_back_from_hand(gained_piece(captured, r.captured_promoted), mover_index);
            ++piece_count;
            material += piece_value[captured];
            hash ^= hash_keys[captured][to];
        }
        if (m.promoted) {
            // Pawns never carry the promoted flag, so the mover's slot is cleared.
            const int pawn = side_to_move == WHITE ? WHITE_PAWN : BLACK_PAWN;
            board[from] = pawn;
            board[to] = captured;
            hash ^= hash_keys[pawn][from] ^ hash_keys[g][to];
            material += piece_value[pawn] - piece_value[g];
            slot_promoted[s] = 0;
        } else {
            board[from] = g;
            board[to] = captured;
            hash ^= hash_keys[g][to] ^ hash_keys[g][from];
            if (g == WHITE_KING)
                white_king_square = r.king_square_before;
            else if (g == BLACK_KING)
                black_king_square = r.king_square_before;
            if (m.castled) {
                const RookJump jump = CASTLE_ROOK[m.castled];
                const int rook = board[jump.destination];
                board[jump.destination] = EMPTY;
                board[jump.origin] = rook;
                // The slot table is changed apart from the board, so both must be put back, the
                // rook's slot as well as its square.
                move_slot(jump.destination, jump.origin);
                --moved_count[jump.origin];
                --moved_count[jump.destination];
                hash ^= hash_keys[rook][jump.origin] ^ hash_keys[rook][jump.destination];
                if (m.castled <= CASTLE_WHITE_LONG)
                    white_castled = 0;
                else
                    black_castled = 0;
            }
        }
    }

    --moved_count[from];
    --moved_count[to];
}

}  // namespace tarvo

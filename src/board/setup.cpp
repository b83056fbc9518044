// Position set-up: hash keys, new game, empty board, FEN and holdings text,
// and the piece-list and hash rebuilds that every set-up ends with.
#include "board/setup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "board/attacks.h"
#include "board/position.h"
#include "board/random.h"
#include "core/decision_state.h"
#include "core/interface_state.h"

namespace tarvo {

int book_ply;

namespace {

// Read from the top, the rows run from rank 1 to rank 8, so White stands above Black here. The
// zeros are the OFF_BOARD frame, two squares wide on each side; the first 7 sits at index 26,
// which is A1.
constexpr int START_BOARD[BOARD_SIZE] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 7, 3, 11, 9, 5, 11, 3, 7, 0, 0,
    0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0,
    0, 0, 13, 13, 13, 13, 13, 13, 13, 13, 0, 0,
    0, 0, 13, 13, 13, 13, 13, 13, 13, 13, 0, 0,
    0, 0, 13, 13, 13, 13, 13, 13, 13, 13, 0, 0,
    0, 0, 13, 13, 13, 13, 13, 13, 13, 13, 0, 0,
    0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0,
    0, 0, 8, 4, 12, 10, 6, 12, 4, 8, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// FEN names the eighth rank first, so entry 0 is A8 (110) and each later entry lies 12 lower, down
// to A1 (26).
constexpr int FEN_RANK_START[8] = {110, 98, 86, 74, 62, 50, 38, 26};

// Starting value of the board hash, that is, the hash of a board without pieces. HOLD_HASH_BASE
// does the same for empty hands, and parse_holdings and compute_hashes must both start from it to
// agree on equal hands.
constexpr uint32_t HASH_BASE = 0xDEADBEEFu;
constexpr uint32_t HOLD_HASH_BASE = 0xC0FFEE00u;

// The 0 for other characters doubles as the test for "no piece" in load_fen and fen_text_problem;
// no piece has that code.
int fen_piece_code(char c) {
    switch (c) {
        case 'P': return WHITE_PAWN;
        case 'N': return WHITE_KNIGHT;
        case 'B': return WHITE_BISHOP;
        case 'R': return WHITE_ROOK;
        case 'Q': return WHITE_QUEEN;
        case 'K': return WHITE_KING;
        case 'p': return BLACK_PAWN;
        case 'n': return BLACK_KNIGHT;
        case 'b': return BLACK_BISHOP;
        case 'r': return BLACK_ROOK;
        case 'q': return BLACK_QUEEN;
        case 'k': return BLACK_KING;
        default: return 0;
    }
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

const char* skip_spaces(const char* p) {
    while (*p == ' ') ++p;
    return p;
}

bool at_field_end(const char* p) { return *p == '\0' || *p == '\n' || *p == ' '; }

// A FEN en-passant square is kept only when the position behind it is one a
// double step can have left: otherwise an en-passant capture would take a
// pawn that is not there.
int checked_ep_square(const char* p) {
    if (p[0] < 'a' || p[0] > 'h' || p[1] < '1' || p[1] > '8') return 0;
    // Turns the two characters straight into a square: "e6" is 101 + 12 * 54 - 659 = 90, the same
    // as square_of(4, 5).
    int sq = p[0] + 12 * p[1] - 659;
    if (board[sq] != EMPTY) return 0;
    // White captures onto the sixth rank. For e6 (90) the black pawn must stand on e5 (78) and its
    // starting square e7 (102) must be empty. The black case mirrors this on rank 3.
    if (side_to_move == WHITE && rank_of[sq] == 6)
        return board[sq - 12] == BLACK_PAWN && board[sq + 12] == EMPTY ? sq : 0;
    if (side_to_move == BLACK && rank_of[sq] == 3)
        return board[sq + 12] == WHITE_PAWN && board[sq - 12] == EMPTY ? sq : 0;
    return 0;
}

// The right a castling letter names on the board: K, Q, k, q themselves,
// and a rook's file (A to H, a to h) the side of that rook when it stands on
// its start square; 0 for none.
char castling_right_of(char c) {
    switch (c) {
        case 'K': case 'Q': case 'k': case 'q': return c;
        case 'H': return board[H1] == WHITE_ROOK ? 'K' : 0;
        case 'A': return board[A1] == WHITE_ROOK ? 'Q' : 0;
        case 'h': return board[H8] == BLACK_ROOK ? 'k' : 0;
        case 'a': return board[A8] == BLACK_ROOK ? 'q' : 0;
        default: return 0;
    }
}

// Whether the field at p is a number of digits only.
bool field_is_number(const char* p) {
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
    return at_field_end(p);
}

// Why a castling field is malformed: "-" alone, or each right once, written
// as K, Q, k, q or as the files of the rooks (A to H, a to h).
const char* castling_field_problem(const char* p) {
    if (*p == '-') return at_field_end(p + 1) ? nullptr : "a castling field of - and more";
    unsigned seen = 0;
    for (; !at_field_end(p); ++p) {
        const char c = *p;
        int bit;
        if (c == 'K' || c == 'H') bit = 0;
        else if (c == 'Q' || c == 'A') bit = 1;
        else if (c == 'k' || c == 'h') bit = 2;
        else if (c == 'q' || c == 'a') bit = 3;
        else if (c >= 'B' && c <= 'G') bit = 4 + (c - 'B');
        else if (c >= 'b' && c <= 'g') bit = 10 + (c - 'b');
        else return "a castling field of other letters than KQkq or the files of the rooks";
        if (seen & (1u << bit)) return "a castling right named twice";
        seen |= 1u << bit;
    }
    return nullptr;
}

}  // namespace

void init_hash_keys() {
    // The fixed seed gives the same keys in each run. They are drawn row by row, so a change to
    // the table's size or to the order of the loops changes the keys.
    mt_seed(31657u);
    for (auto& row : hash_keys)
        for (auto& key : row) key = mt_draw();
    hash = HASH_BASE;
}

// Leaves variant and piece_value as they are, so the material of the new game is summed with
// whatever table was selected before the call.
void reset_game() {
    std::memcpy(board, START_BOARD, sizeof board);
    std::memset(moved_count, 0, sizeof moved_count);
    side_to_move = WHITE;
    ep_square = 0;
    white_castled = black_castled = 0;
    game_result = RESULT_NONE;
    captures_only = 0;
    material = 0;
    white_king_square = E1;
    black_king_square = E8;
    // This count only tells rebuild_piece_list how many old slots to look through for promoted
    // flags; the rebuild then counts the pieces itself.
    piece_count = 32;
    // Must come before the rebuild, which carries flags over by square: an old flag on d1 would
    // otherwise mark the new queen there as promoted.
    std::memset(slot_promoted, 0, sizeof slot_promoted);
    std::memset(holdings, 0, sizeof holdings);
    std::memset(assumed_in_hand, 0, sizeof assumed_in_hand);
    holdings_assumed = 0;
    hand_value[0] = hand_value[1] = 0;
    rebuild_piece_list();
    book_ply = 0;
    fifty_counter = 0;
    ply = 0;
    game_phase = PHASE_OPENING;
}

void set_empty_board() {
    // rank_of is 0 on the frame, so the same test lays out both the playing squares and the
    // border.
    for (int sq = 0; sq < BOARD_SIZE; ++sq) board[sq] = rank_of[sq] ? EMPTY : OFF_BOARD;
    std::memset(moved_count, 0, sizeof moved_count);
    ep_square = 0;
    piece_count = 0;
    material = 0;
    std::memset(slot_promoted, 0, sizeof slot_promoted);
    std::memset(holdings, 0, sizeof holdings);
    std::memset(assumed_in_hand, 0, sizeof assumed_in_hand);
    holdings_assumed = 0;
    hand_value[0] = hand_value[1] = 0;
    fifty_counter = 0;
    // With piece_count at 0 there are no old flags to carry, and the call is left to clear the
    // slot tables. The recorded king squares stay as they were; locate_kings finds them once kings
    // are placed.
    rebuild_piece_list();
}

// Takes the board as the truth and derives the list, the slot of each square and material from it.
// Slots are dealt out in rising square order from a1, without gaps, so a slot number held from
// before the call no longer names the same piece.
void rebuild_piece_list() {
    bool promoted_on[BOARD_SIZE] = {};
    // piece_count is the number of pieces, not the highest slot in use. With 3 pieces in slots 1,
    // 4 and 5 the scan passes the empty slots and stops after slot 5. The flags are moved from
    // slots to squares here because the numbering below starts afresh.
    for (int s = 1, met = 0; s < PIECE_SLOTS && met < piece_count; ++s) {
        if (piece_square[s] == 0) continue;
        ++met;
        if (slot_promoted[s]) promoted_on[piece_square[s]] = true;
    }
    std::memset(piece_square, 0, sizeof piece_square);
    std::memset(slot_promoted, 0, sizeof slot_promoted);
    piece_count = 0;
    material = 0;
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        square_slot[sq] = 0;
        if (!is_piece(board[sq])) continue;
        // Slots 1 to 63 are the whole supply, so on a board with 64 pieces the last one, on h8, is
        // removed. Taking it off the board keeps board and list in agreement.
        if (piece_count == PIECE_SLOTS - 1) {
            board[sq] = EMPTY;  // no slot left: the piece does not fit
            continue;
        }
        int s = ++piece_count;
        // Black values are negative, so the sum is White's material minus Black's.
        material += piece_value[board[sq]];
        piece_square[s] = sq;
        square_slot[sq] = s;
        slot_promoted[s] = promoted_on[sq];
    }
}

void locate_kings() {
    for (const auto& [king, square] : {std::pair<int, int*>{WHITE_KING, &white_king_square},
                                       std::pair<int, int*>{BLACK_KING, &black_king_square}}) {
        // A recorded square that still holds its king is kept, which matters in suicide, where
        // several may stand on the board. Otherwise the lowest square with such a king is taken,
        // and with none the old record stays.
        if (board[*square] == king) continue;
        for (int sq = 0; sq < BOARD_SIZE; ++sq)
            if (board[sq] == king) {
                *square = sq;
                break;
            }
    }
}

void compute_hashes() {
    hash = HASH_BASE;
    for (int sq = 0; sq < BOARD_SIZE; ++sq)
        if (is_piece(board[sq])) hash ^= hash_keys[board[sq]][sq];
    // The hands are part of the position: a set-up that keeps them (a
    // variant change, leaving edit mode) must not leave their keys out.
    hold_hash = HOLD_HASH_BASE;
    for (int group = 0; group < 2; ++group)
        for (int code = WHITE_PAWN; code <= BLACK_BISHOP; ++code)
            for (int n = 1; n <= holdings[group][code]; ++n) hold_hash ^= hash_keys[code][n];
}

void load_fen(const char* text) {
    // The promoted flags of the old position mean nothing for the new one; a
    // '~' after a piece letter marks that piece as promoted.
    bool promoted_on[BOARD_SIZE] = {};
    std::memset(slot_promoted, 0, sizeof slot_promoted);
    std::memset(board, 0, sizeof board);
    book_ply = 50;
    white_castled = black_castled = 0;
    // The hands of the old position are gone too; in the drop variants the
    // text may give new ones in brackets after the placement ("...R[Qn]").
    std::memset(holdings, 0, sizeof holdings);
    std::memset(assumed_in_hand, 0, sizeof assumed_in_hand);
    holdings_assumed = 0;
    hand_value[0] = hand_value[1] = 0;
    const bool drops = variant == VARIANT_CRAZYHOUSE || variant == VARIANT_BUGHOUSE;

    const char* p = skip_spaces(text);
    int rank = 0, file = 0;
    bool in_hand = false;
    for (; !at_field_end(p); ++p) {
        char c = *p;
        if (c == '[' || c == ']') {
            in_hand = c == '[';
            continue;
        }
        if (in_hand) {
            const int code = fen_piece_code(c);
            if (drops && code && piece_kind(code) != piece_kind(WHITE_KING)) {
                const int group = (code & 1) ? 0 : 1;
                if (holdings[group][code] < MAX_HAND_COUNT) ++holdings[group][code];
            }
            continue;
        }
        // Squares beyond the eighth file or the eighth rank are ignored, so
        // that malformed text never writes into the frame or past the board.
        bool inside = rank < 8;
        if (c >= '0' && c <= '9') {
            for (int d = c - '0'; d > 0; --d, ++file)
                if (inside && file < 8) board[FEN_RANK_START[rank] + file] = EMPTY;
        } else if (c == '/') {
            ++rank;
            file = 0;
        } else if (is_letter(c)) {
            int code = fen_piece_code(c);
            if (inside && file < 8 && code) {
                int sq = FEN_RANK_START[rank] + file;
                board[sq] = code;
                if (code == WHITE_KING) white_king_square = sq;
                if (code == BLACK_KING) black_king_square = sq;
            }
            ++file;
        } else if (c == '~' && inside && file >= 1 && file <= 8) {
            promoted_on[FEN_RANK_START[rank] + file - 1] = true;
        }
    }

    p = skip_spaces(p);
    side_to_move = *p == 'w' ? WHITE : BLACK;
    while (!at_field_end(p)) ++p;

    p = skip_spaces(p);
    constexpr int CASTLING_SQUARES[6] = {A1, E1, H1, A8, E8, H8};
    for (int sq : CASTLING_SQUARES) moved_count[sq] = 1;
    // Interfaces may name a right by the file of its rook ("HAha"): the file
    // of a rook on its start square names that rook's side.
    for (; !at_field_end(p); ++p) {
        switch (castling_right_of(*p)) {
            case 'K': moved_count[E1] = moved_count[H1] = 0; break;
            case 'Q': moved_count[A1] = moved_count[E1] = 0; break;
            case 'k': moved_count[E8] = moved_count[H8] = 0; break;
            case 'q': moved_count[A8] = moved_count[E8] = 0; break;
            default: break;
        }
    }

    p = skip_spaces(p);
    ep_square = (*p == '-' || at_field_end(p)) ? 0 : checked_ep_square(p);
    while (!at_field_end(p)) ++p;

    // The half-move clock starts the position's own fifty-move count; a
    // count beyond 100 says no more than 100 does.
    p = skip_spaces(p);
    int half_moves = 0;
    for (; *p >= '0' && *p <= '9'; ++p) half_moves = std::min(100, half_moves * 10 + (*p - '0'));
    fifty_counter = half_moves;

    rebuild_piece_list();
    for (int s = 1; s <= piece_count; ++s)
        if (promoted_on[piece_square[s]] && piece_kind(board[piece_square[s]]) != piece_kind(WHITE_PAWN))
            slot_promoted[s] = 1;
    compute_hashes();
}

char saved_holding_text[SAVED_HOLDING_TEXT_SIZE];
int assumed_in_hand[2][16];
int holdings_assumed;

namespace {

// Gives the hook below a function to point to from the start, so parse_holdings calls it without a
// null test; whoever replaces it must likewise store a real function.
void no_hook() {}

}  // namespace

void (*hands_replaced_hook)() = no_hook;

// Expects two bracketed groups, White's first, with letters in either case: "[NP] [q]" gives White
// a knight and a pawn and Black a queen. The old hands are dropped before reading, so text without
// brackets means empty hands.
void parse_holdings(const char* text) {
    std::memset(holdings, 0, sizeof holdings);
    std::memset(assumed_in_hand, 0, sizeof assumed_in_hand);
    hold_hash = HOLD_HASH_BASE;
    hand_value[0] = hand_value[1] = 0;
    // Called when the old hands are already cleared and the new ones not yet read, so a hook finds
    // both hands empty.
    hands_replaced_hook();

    const char* p = text;
    for (int group = 0; group < 2; ++group) {
        const int colour_offset = group;  // white codes are odd, black codes one higher
        while (*p && *p != '[') ++p;
        // A missing group leaves that hand empty and goes on to the bughouse step below, unlike a
        // bad character, which leaves the function at once.
        if (!*p) break;
        for (++p; *p != ']'; ++p) {
            int code;
            // Setting bit 0x20 turns a capital into its small letter. The terminator becomes a
            // space and falls into the default, which is what stops the loop when a closing
            // bracket is missing; pieces read up to then stay in the hands.
            switch (*p | 0x20) {
                case 'p': code = WHITE_PAWN; break;
                case 'n': code = WHITE_KNIGHT; break;
                case 'b': code = WHITE_BISHOP; break;
                case 'r': code = WHITE_ROOK; break;
                case 'q': code = WHITE_QUEEN; break;
                default: return;  // any other character ends the parse
            }
            code += colour_offset;
            int& count = holdings[group][code];
            if (count == MAX_HAND_COUNT) continue;  // more than a hand can hold
            ++count;
            // The key is that of the count after the increment, matching the keys 1 to count that
            // compute_hashes uses.
            hold_hash ^= hash_keys[code][count];
        }
        ++p;
    }

    // In bughouse the opponent may get any piece from its partner at any
    // time: the search assumes that it holds one of every kind it lacks. A
    // decision that finds the engine mated under that assumption parses the
    // saved text again without it.
    if (variant != VARIANT_BUGHOUSE || forced_mate_seen) return;
    // Reached only while the assumption is in force. Parsing saved_holding_text again with
    // forced_mate_seen set returns above, so the buffer is not copied onto itself.
    std::snprintf(saved_holding_text, sizeof saved_holding_text, "%s", text);
    holdings_assumed = 1;
    place_assumed_pieces(computer_side);
}

// First takes back the pieces an earlier call assumed, then assumes new ones for the current
// opponent. That makes it possible to call it again after the hands or the engine's side have
// changed without assumed pieces piling up.
void place_assumed_pieces(int engine_side) {
    for (int side = 0; side < 2; ++side) {
        for (int code = WHITE_PAWN; code <= BLACK_BISHOP; ++code) {
            if (!assumed_in_hand[side][code]) continue;
            assumed_in_hand[side][code] = 0;
            int& count = holdings[side][code];
            // Without this test the count would drop to -1 and a key that is not in the hash would
            // be XORed in.
            if (count == 0) continue;  // dropped since it was assumed
            // The reverse of adding: the key of the present count goes out before the count is
            // lowered.
            hold_hash ^= hash_keys[code][count];
            --count;
        }
    }
    if (variant != VARIANT_BUGHOUSE || forced_mate_seen) return;
    // The result serves both as hand index and as colour offset. With the engine White (1) it is
    // 1, so a knight gets code 3 + 1 = 4 in hand 1; with the engine Black it is 0.
    const int opponent = side_index(engine_side ^ 1);
    static constexpr int KINDS[5] = {WHITE_PAWN, WHITE_BISHOP, WHITE_KNIGHT, WHITE_ROOK, WHITE_QUEEN};
    for (int kind : KINDS) {
        const int code = kind + opponent;
        // A kind really held is neither increased nor flagged, so the next call does not take a
        // real piece away.
        if (holdings[opponent][code] != 0) continue;
        holdings[opponent][code] = 1;
        assumed_in_hand[opponent][code] = 1;
        hold_hash ^= hash_keys[code][1];
    }
}

// Copies derived data such as the piece list, material and both hashes as well, so restoring needs
// no rebuild. The undo stack, the game record, ply and game_result are not included, nor is
// saved_holding_text.
void save_position(PositionState& s) {
    std::memcpy(s.board_, board, sizeof board);
    std::memcpy(s.piece_square_, piece_square, sizeof piece_square);
    std::memcpy(s.square_slot_, square_slot, sizeof square_slot);
    std::memcpy(s.slot_promoted_, slot_promoted, sizeof slot_promoted);
    std::memcpy(s.moved_count_, moved_count, sizeof moved_count);
    std::memcpy(s.holdings_, holdings, sizeof holdings);
    std::memcpy(s.assumed_in_hand_, assumed_in_hand, sizeof assumed_in_hand);
    std::memcpy(s.hand_value_, hand_value, sizeof hand_value);
    std::memcpy(s.piece_value_, piece_value, sizeof piece_value);
    s.piece_count_ = piece_count;
    s.white_king_ = white_king_square;
    s.black_king_ = black_king_square;
    s.side_ = side_to_move;
    s.ep_ = ep_square;
    s.fifty_ = fifty_counter;
    s.white_castled_ = white_castled;
    s.black_castled_ = black_castled;
    s.material_ = material;
    s.captures_only_ = captures_only;
    s.giveaway_ = giveaway_rules;
    s.book_ply_ = book_ply;
    s.holdings_assumed_ = holdings_assumed;
    s.variant_ = variant;
    s.hash_ = hash;
    s.hold_hash_ = hold_hash;
}

// Mirrors save_position entry by entry; a value added to one must be added to the other.
// piece_value comes back together with variant, so select_piece_values need not run again.
void restore_position(const PositionState& s) {
    std::memcpy(board, s.board_, sizeof board);
    std::memcpy(piece_square, s.piece_square_, sizeof piece_square);
    std::memcpy(square_slot, s.square_slot_, sizeof square_slot);
    std::memcpy(slot_promoted, s.slot_promoted_, sizeof slot_promoted);
    std::memcpy(moved_count, s.moved_count_, sizeof moved_count);
    std::memcpy(holdings, s.holdings_, sizeof holdings);
    std::memcpy(assumed_in_hand, s.assumed_in_hand_, sizeof assumed_in_hand);
    std::memcpy(hand_value, s.hand_value_, sizeof hand_value);
    std::memcpy(piece_value, s.piece_value_, sizeof piece_value);
    piece_count = s.piece_count_;
    white_king_square = s.white_king_;
    black_king_square = s.black_king_;
    side_to_move = s.side_;
    ep_square = s.ep_;
    fifty_counter = s.fifty_;
    white_castled = s.white_castled_;
    black_castled = s.black_castled_;
    material = s.material_;
    captures_only = s.captures_only_;
    giveaway_rules = s.giveaway_;
    book_ply = s.book_ply_;
    holdings_assumed = s.holdings_assumed_;
    variant = s.variant_;
    hash = s.hash_;
    hold_hash = s.hold_hash_;
}

const char* fen_text_problem(const char* text, bool operations_follow) {
    const char* p = skip_spaces(text);
    int rank = 0, squares = 0;
    for (; !at_field_end(p) && *p != '['; ++p) {
        const char c = *p;
        if (c >= '1' && c <= '8' && p != text && p[-1] >= '1' && p[-1] <= '8') {
            return "two numbers of squares in a row";
        } else if (c == '/') {
            if (squares != 8) return squares < 8 ? "a rank of fewer than eight squares" : "a rank of more than eight squares";
            if (++rank == 8) return "more than eight ranks";
            squares = 0;
        } else if (c >= '1' && c <= '8') {
            squares += c - '0';
        } else if (fen_piece_code(c)) {
            ++squares;
        } else if (c == '~') {
            // marks the piece before it as promoted
            if (p == text || !fen_piece_code(p[-1])) return "a promotion mark without a piece";
        } else {
            return "a character that is no piece and no number of squares";
        }
        if (squares > 8) return "a rank of more than eight squares";
    }
    if (rank < 7) return "fewer than eight ranks";
    if (squares != 8) return squares < 8 ? "a rank of fewer than eight squares" : "a rank of more than eight squares";
    if (*p == '[') {
        while (*p && *p != ']' && *p != ' ' && *p != '\n') ++p;
        if (*p != ']') return "a hand without its closing bracket";
        ++p;
    }
    if (!at_field_end(p)) return "text after the placement";
    p = skip_spaces(p);
    if ((*p != 'w' && *p != 'b') || !at_field_end(p + 1)) return "no side to move, w or b";
    const char side = *p;
    // The fields after the side may be left out from the end; those given
    // must be well formed. An EPD line has operations after the en-passant
    // field instead of the counters.
    auto next_field = [&p]() {
        while (!at_field_end(p)) ++p;
        p = skip_spaces(p);
        return !at_field_end(p);
    };
    if (!next_field()) return nullptr;
    if (const char* problem = castling_field_problem(p)) return problem;
    if (!next_field()) return nullptr;
    if (*p != '-' || !at_field_end(p + 1)) {
        const char wanted_rank = side == 'w' ? '6' : '3';
        if (p[0] < 'a' || p[0] > 'h' || p[1] != wanted_rank || !at_field_end(p + 2))
            return side == 'w' ? "an en-passant field that is no square of the sixth rank"
                               : "an en-passant field that is no square of the third rank";
    }
    if (operations_follow || !next_field()) return nullptr;
    if (!field_is_number(p)) return "a half-move clock that is no number";
    if (!next_field()) return nullptr;
    if (!field_is_number(p)) return "a move number that is no number";
    if (next_field()) return "text after the move number";
    return nullptr;
}

bool is_start_position() {
    if (std::memcmp(board, START_BOARD, sizeof board) != 0 || side_to_move != WHITE || ep_square != 0 ||
        fifty_counter != 0)
        return false;
    for (const auto& hand : holdings)
        for (int count : hand)
            if (count != 0) return false;
    if (variant == VARIANT_SUICIDE && giveaway_rules != GIVEAWAY_RULES) return true;  // no castling to have
    for (int sq : {A1, E1, H1, A8, E8, H8})
        if (moved_count[sq] != 0) return false;
    return true;
}

// Judges the position already on the board, whereas fen_text_problem judges text. It relies on the
// recorded king squares being current.
const char* position_problem() {
    int kings[2] = {0, 0};
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        const int code = board[sq];
        if (!is_piece(code)) continue;
        // Tested inside the loop, before the variant is considered, so it holds in suicide as
        // well.
        if (piece_kind(code) == piece_kind(WHITE_PAWN) && (rank_of[sq] == 1 || rank_of[sq] == 8))
            return "a pawn on the first or last rank";
        if (piece_kind(code) == piece_kind(WHITE_KING)) ++kings[(code & 1) ? 0 : 1];
    }
    // In suicide a king is a piece like any other; everywhere else it is
    // royal: one a side, and the side that has just moved not left in check.
    if (variant == VARIANT_SUICIDE) return nullptr;
    if (kings[0] != 1 || kings[1] != 1) return "not exactly one king a side";
    // With White to move this is the black king: were it attacked, White could capture it at once.
    // The count above has made sure that there is exactly one such king.
    const int resting_king = side_to_move == WHITE ? black_king_square : white_king_square;
    if (is_attacked(resting_king, side_to_move)) return "the side not to move is in check";
    return nullptr;
}

}  // namespace tarvo

// Floor 1 (board/): may include core/.
// The one global position of the engine: squares, piece codes, the piece list,
// castling, en-passant and fifty-move state, hands, material, hash keys, the
// undo stack, the game record and the move generator's flags.
#pragma once

#include <cstdint>

namespace tarvo {

// Piece codes: odd codes are white, even codes black; EMPTY is odd and
// OFF_BOARD even, so every colour test first excludes 0 and 13.
enum : int {
    OFF_BOARD = 0,
    WHITE_PAWN = 1,
    BLACK_PAWN = 2,
    WHITE_KNIGHT = 3,
    BLACK_KNIGHT = 4,
    WHITE_KING = 5,
    BLACK_KING = 6,
    WHITE_ROOK = 7,
    BLACK_ROOK = 8,
    WHITE_QUEEN = 9,
    BLACK_QUEEN = 10,
    WHITE_BISHOP = 11,
    BLACK_BISHOP = 12,
    EMPTY = 13,
};

// Side codes. Tables indexed by side use the side index 1 - side (0 white).
enum : int { BLACK = 0, WHITE = 1 };

enum Variant : int {
    VARIANT_CRAZYHOUSE = 0,
    VARIANT_BUGHOUSE = 1,
    VARIANT_NORMAL = 2,
    VARIANT_SUICIDE = 3,
    VARIANT_LOSERS = 4,
};

enum : int {
    CASTLE_WHITE_SHORT = 1,
    CASTLE_WHITE_LONG = 2,
    CASTLE_BLACK_SHORT = 3,
    CASTLE_BLACK_LONG = 4,
};

enum : int {
    RESULT_NONE = 0,
    RESULT_DRAW = 1,
    RESULT_BLACK_MATES = 2,
    RESULT_WHITE_MATES = 3,
    RESULT_FIFTY_MOVES = 4,
    RESULT_REPETITION = 5,
};

enum : int { PHASE_OPENING = 0, PHASE_MIDDLEGAME = 1, PHASE_ENDGAME = 2 };

constexpr int MATE = 1000000;
constexpr int MATE_BOUND = 999500;

constexpr int BOARD_SIZE = 144;
constexpr int PIECE_SLOTS = 64;   // slots 1..63 hold pieces; slot 0 is never used
constexpr int MAX_PLY = 300;
constexpr int MAX_GAME_MOVES = 600;
// Capacity of every move list. The generator never writes more than this,
// whatever the position (see move_gen.h).
constexpr int MAX_MOVES = 512;
// Pieces of one kind a set-up may put into one hand; the hand hash keys are
// indexed by the count, so counts must stay well below the 144 key columns:
// captures can add at most 31 to a full hand.
constexpr int MAX_HAND_COUNT = 32;

constexpr int A1 = 26, B1 = 27, C1 = 28, D1 = 29, E1 = 30, F1 = 31, G1 = 32, H1 = 33;
constexpr int A8 = 110, B8 = 111, C8 = 112, D8 = 113, E8 = 114, F8 = 115, G8 = 116, H8 = 117;

// square = 26 + file + 12 * rank, files and ranks counted from 0.
constexpr int square_of(int file0, int rank0) { return 26 + file0 + 12 * rank0; }

struct Move {
    int from;       // 0 for a drop
    int target;
    int captured;   // EMPTY for quiet moves and drops; the taken pawn for en passant
    int promoted;   // promotion piece, or the dropped piece; 0 otherwise
    int castled;    // 0 or a CASTLE_ code
    int ep;         // 1 for an en-passant capture
};
constexpr Move NO_MOVE{0, 0, 0, 0, 0, 0};

inline bool same_move(const Move& a, const Move& b) {
    return a.from == b.from && a.target == b.target && a.captured == b.captured &&
           a.promoted == b.promoted && a.castled == b.castled && a.ep == b.ep;
}

struct UndoRecord {
    int captured_slot;
    int captured_promoted;
    int ep_before;
    int fifty_before;
    // The mover's king square before a king move. In suicide several kings
    // may stand on the board (promotions to king) or none, so the square a
    // king left is not always the square that was recorded.
    int king_square_before;
};

namespace detail {
constexpr bool on_board(int sq) {
    int f = sq % 12 - 2, r = sq / 12 - 2;
    return f >= 0 && f < 8 && r >= 0 && r < 8;
}
struct SquareTable {
    int v[BOARD_SIZE];
    constexpr int operator[](int sq) const { return v[sq]; }
};
constexpr SquareTable make_rank_of() {
    SquareTable t{};
    for (int sq = 0; sq < BOARD_SIZE; ++sq) t.v[sq] = on_board(sq) ? sq / 12 - 1 : 0;
    return t;
}
constexpr SquareTable make_file_of() {
    SquareTable t{};
    for (int sq = 0; sq < BOARD_SIZE; ++sq) t.v[sq] = on_board(sq) ? sq % 12 - 1 : 0;
    return t;
}
constexpr SquareTable make_diag_a1h8() {
    SquareTable t{};
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        if (!on_board(sq)) continue;
        int f = sq % 12 - 2, r = sq / 12 - 2;
        t.v[sq] = f >= r ? f - r + 1 : 8 + r - f;
    }
    return t;
}
constexpr SquareTable make_diag_a8h1() {
    SquareTable t{};
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        if (!on_board(sq)) continue;
        int u = sq % 12 - 2 + sq / 12 - 2;
        t.v[sq] = u >= 7 ? u - 6 : 15 - u;
    }
    return t;
}
}  // namespace detail

// Rank 1..8, file 1..8 (a = 1), and the numbers of the two diagonals through
// a square; 0 on every frame square.
inline constexpr detail::SquareTable rank_of = detail::make_rank_of();
inline constexpr detail::SquareTable file_of = detail::make_file_of();
inline constexpr detail::SquareTable diag_a1h8 = detail::make_diag_a1h8();
inline constexpr detail::SquareTable diag_a8h1 = detail::make_diag_a8h1();

// Capital letters for both colours (algebraic form).
inline constexpr char PIECE_LETTERS[] = "FPPNNKKRRQQBBE";
// Capitals for white, small letters for black (coordinate form of drops).
inline constexpr char PIECE_LETTERS_COLOURED[] = "FPpNnKkRrQqBbE";

constexpr bool is_piece(int code) { return code >= WHITE_PAWN && code <= BLACK_BISHOP; }
constexpr int side_index(int side) { return 1 - side; }
// 1 pawn, 2 knight, 3 king, 4 rook, 5 queen, 6 bishop.
constexpr int piece_kind(int code) { return (code + 1) >> 1; }

// The four constant value tables that selecting a variant copies into piece_value.
inline constexpr int NORMAL_PIECE_VALUES[17] = {0, 100, -100, 310, -310, 4000, -4000, 500, -500,
                                                 900, -900, 325, -325, 0, 0, 0, 0};
inline constexpr int CRAZYHOUSE_PIECE_VALUES[17] = {0, 100, -100, 210, -210, 4000, -4000, 250, -250,
                                                     450, -450, 230, -230, 0, 0, 0, 0};
inline constexpr int SUICIDE_PIECE_VALUES[17] = {0, 15, -15, 150, -150, 500, -500, 150, -150,
                                                  50, -50, 0, 0, 0, 0, 0, 0};
inline constexpr int LOSERS_PIECE_VALUES[17] = {0, 80, -80, 320, -320, 1000, -1000, 350, -350,
                                                 400, -400, 270, -270, 0, 0, 0, 0};
inline constexpr int DEFAULT_HAND_PIECE_VALUES[13] = {0, 100, -100, 210, -210, 0, 0,
                                                       250, -250, 450, -450, 230, -230};

// ---- the position ----
extern int board[BOARD_SIZE];
extern int piece_square[PIECE_SLOTS];
extern int square_slot[BOARD_SIZE];
extern int slot_promoted[PIECE_SLOTS];
extern int piece_count;
extern int white_king_square;
extern int black_king_square;
extern int side_to_move;
extern int ep_square;
extern int fifty_counter;
extern int moved_count[BOARD_SIZE];
extern int white_castled;
extern int black_castled;
extern int holdings[2][16];
extern int hand_value[2];
extern int material;
extern int piece_value[17];
extern int hand_piece_value[13];
extern Variant variant;
// Suicide's rules for a side without a move and for castling: 0 suicide
// (the fewer pieces win, castling never), GIVEAWAY_RULES (a side without a
// move wins, castling allowed), ANTICHESS_RULES (a side without a move
// wins, castling never).
extern int giveaway_rules;
constexpr int GIVEAWAY_RULES = 1;
constexpr int ANTICHESS_RULES = 2;

// ---- hashing ----
extern uint32_t hash_keys[17][BOARD_SIZE];
extern uint32_t hash;
extern uint32_t hold_hash;

// ---- undo stack: entry ply holds the record of the move made at that ply;
// one spare record sits below entry 0 for searches that look one ply back ----
extern UndoRecord undo_storage[MAX_PLY + 1];
inline constexpr UndoRecord* undo_stack = &undo_storage[1];
extern int ply;

// ---- game record ----
extern Move game_moves[MAX_GAME_MOVES];
extern UndoRecord game_undo[MAX_GAME_MOVES];
// Entry i is the hash before game move i; entries from game_ply on hold the
// hashes of the current search path.
extern uint32_t game_hashes[MAX_GAME_MOVES + MAX_PLY + 1];
extern int game_ply;

// ---- generator flags ----
extern int move_count;
extern int captures_only;
extern int king_capture_found;
extern int capture_found;

// ---- game state shared by several subsystems ----
extern int game_result;
extern int game_phase;

// Copies the value table of the given variant into piece_value.
void select_piece_values(Variant v);

}  // namespace tarvo

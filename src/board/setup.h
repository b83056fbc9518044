// Building a position from nothing: hash keys, the new-game position, the
// empty board, FEN and holdings text, and the piece-list and hash rebuilds.
#pragma once

#include "board/position.h"

namespace tarvo {

// Game moves played since the start position; the book is asked only below 40.
extern int book_ply;

// Seeds MT19937 with 31657, fills hash_keys row by row, sets hash to 0xDEADBEEF.
void init_hash_keys();
// The new-game position with cleared game state; callers follow it with compute_hashes.
void reset_game();
// Empty board and cleared counters; the caller places pieces, then calls
// rebuild_piece_list and compute_hashes.
void set_empty_board();
// Rebuilds piece_square, square_slot, piece_count and material from board, in
// square order and without holes, keeping the promoted flags. Pieces beyond the
// 63 slots are taken off the board, so that board and list always agree.
void rebuild_piece_list();
// Points each side's king square at a king of that side on the board when it
// no longer holds one (in suicide a king is taken or a pawn promotes to one;
// an edit covers or clears a king). A side without a king keeps its square.
void locate_kings();
// hash from board; hold_hash back to its base value.
void compute_hashes();
// Sets the position from FEN text (placement, side, castling, en passant).
void load_fen(const char* text);
constexpr int SAVED_HOLDING_TEXT_SIZE = 201;  // 200 characters and the terminator

// The last holdings text seen in bughouse.
extern char saved_holding_text[SAVED_HOLDING_TEXT_SIZE];
// 1 for each piece that parse_holdings put into the opponent's bughouse hand
// by assumption, beyond what the text gave it.
extern int assumed_in_hand[2][16];
// Bughouse: the last holdings text was taken with the assumed pieces (until
// a new game or set-up).
extern int holdings_assumed;

// Sets holdings and hold_hash from a text of two bracketed groups, white's
// first. In bughouse, unless forced_mate_seen is set, it saves the text and
// gives the engine's opponent one piece of each kind it lacks.
void parse_holdings(const char* text);
// Run by parse_holdings once the hands are replaced: the evaluation installs
// the clearing of its cache here, whose scores belong to the old hands.
// Until then it does nothing.
extern void (*hands_replaced_hook)();
// Everything that makes up the position (not the game record), for a command
// that must give it back as it was.
struct PositionState {
    int board_[BOARD_SIZE], piece_square_[PIECE_SLOTS], square_slot_[BOARD_SIZE], slot_promoted_[PIECE_SLOTS],
        moved_count_[BOARD_SIZE], holdings_[2][16], assumed_in_hand_[2][16], hand_value_[2], piece_value_[17];
    int piece_count_, white_king_, black_king_, side_, ep_, fifty_, white_castled_, black_castled_, material_,
        captures_only_, giveaway_, book_ply_, holdings_assumed_;
    Variant variant_;
    uint32_t hash_, hold_hash_;
};
void save_position(PositionState& state);
void restore_position(const PositionState& state);

// Why a FEN text is malformed, or nullptr when it is not: eight ranks of
// eight squares (a hand in brackets may follow) and a side to move ("w" or
// "b"), then, each optional from the end, a castling field, an en-passant
// square of the rank that a double step of the side not to move passes, a
// half-move clock and a move number, and nothing after them. With
// operations_follow (an EPD line) any text may follow the en-passant field.
const char* fen_text_problem(const char* text, bool operations_follow = false);
// Whether the position on the board is the variant's start position: the
// pieces of a new game, white to move, no en-passant square, empty hands,
// no half-move counted and, where the variant castles, every right.
bool is_start_position();
// Why the position on the board cannot be played in the variant (a pawn on
// the first or last rank; where kings are royal, not exactly one king a side
// or the side not to move in check), or nullptr when it can.
const char* position_problem();

// Bughouse: moves the pieces assumed in a hand to the side that does not
// play engine_side (the engine may have changed sides since the holdings
// came), or only takes them back when forced_mate_seen is set or the variant
// is not bughouse.
void place_assumed_pieces(int engine_side);

}  // namespace tarvo

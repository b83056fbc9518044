// Generation of the suicide endgame tables ("buildegtb"): the 21 two-piece
// blocks and the 126 three-piece tables, each by repeated passes over all its
// positions until a pass changes nothing.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "suicide_tables/egtb.h"

namespace tarvo {

constexpr int BUILD_TWO_PIECE_COUNT = 21;
constexpr int BUILD_THREE_PIECE_COUNT = 126;

namespace detail {
struct BuildOrder {
    int two[BUILD_TWO_PIECE_COUNT][2];
    int three[BUILD_THREE_PIECE_COUNT][3];
};
// The lists run knight, king, rook, queen, bishop; a pair is taken only in
// type order.
constexpr BuildOrder make_build_order() {
    constexpr int list[5] = {WHITE_KNIGHT, WHITE_KING, WHITE_ROOK, WHITE_QUEEN, WHITE_BISHOP};
    BuildOrder order{};
    int n2 = 0, n3 = 0;
    auto in_order = [](int x, int y) { return PAIR_INDEX[PIECE_TYPE[x]][PIECE_TYPE[y]] >= 0; };
    auto two = [&](int x, int y) {
        if (in_order(x, y)) order.two[n2][0] = x, order.two[n2][1] = y, ++n2;
    };
    auto three = [&](int s, int x, int y) {
        if (in_order(x, y)) order.three[n3][0] = s, order.three[n3][1] = x, order.three[n3][2] = y, ++n3;
    };
    for (int x : list)
        for (int y : list) two(x, y);
    for (int y : list) two(WHITE_PAWN, y);
    two(WHITE_PAWN, WHITE_PAWN);
    for (int s : list)
        for (int x : list)
            for (int y : list) three(s, x, y);
    for (int x : list)
        for (int y : list) three(WHITE_PAWN, x, y);
    for (int s : list)
        for (int y : list) three(s, WHITE_PAWN, y);
    for (int y : list) three(WHITE_PAWN, WHITE_PAWN, y);
    for (int s : list) three(s, WHITE_PAWN, WHITE_PAWN);
    three(WHITE_PAWN, WHITE_PAWN, WHITE_PAWN);
    return order;
}
}  // namespace detail

// The order of the build (white codes): the two-piece pairs (first, second)
// and the three-piece tables (single, pair first, pair second). Every table a
// move can lead into, after a capture or a promotion, comes earlier.
inline constexpr detail::BuildOrder BUILD_ORDER = detail::make_build_order();

// The whole build in dependency order, with progress lines; writes
// "stb/2pieces.bin" and the three-piece files (creating "stb" when missing)
// and leaves the board empty. Allocates the table memory when start-up could
// not; without it prints "Not enough memory to build the endgame tables.\n"
// and does nothing else. Builds under suicide rules (no castling) whatever
// giveaway_rules says, and gives back giveaway_rules and ply afterwards.
void egtb_build();

// Fills block `block` (PAIR_INDEX of the two types) of two_piece_tables with
// the first piece (made white) against the second (made black), the pair
// taken in type order. Prints one dot per pass and a newline. Moves into other
// blocks read their values from two_piece_tables, which must be allocated
// (nothing is done otherwise).
void build_two_piece(int first, int second, int block);
// Fills the 262144-byte table of the single piece (made white) against the
// pair (made black, taken in type order); build_key and build_table point at
// it during the call and are given back afterwards. Moves into other tables
// read two_piece_tables and the finished three-piece files. Prints one dot
// per pass and a newline.
void build_three_piece(int single, int first, int second, int8_t* table);

// The same two builds done literally: every pass recomputes every position
// from its moves through tb_child_value and the probe. Slow; they define what
// the fast builds above must produce byte for byte (values, dots, warnings),
// and the fast builds fall back on them when their memory cannot be had or a
// three-piece file they need is short.
void build_two_piece_reference(int first, int second, int block);
void build_three_piece_reference(int single, int first, int second, int8_t* table);

// Called right after a move was made: the value of the new position for the
// side that made the move, or TB_UNKNOWN. Prints "Warning: near zero
// values!\n" when the table value it reads is within 9 of zero.
int tb_child_value();

// Writes two_piece_tables to "stb/2pieces.bin"; 1 on success, 0 when the file
// cannot be opened or written.
int write_two_piece_file();

}  // namespace tarvo

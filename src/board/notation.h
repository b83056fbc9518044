// The two text forms of a move: coordinate (the wire form) and algebraic.
#pragma once

#include "board/position.h"

namespace tarvo {

// Longest text of either form plus the terminator (exd8=Q#).
constexpr int MOVE_TEXT_SIZE = 8;

// e2e4, e7e8q, N@f3 / n@f3, castling as the king's move. Reads only the move.
void format_move_coord(const Move& move, char* text);
// The UCI form of a move: the coordinate text, with a drop's piece letter in
// upper case for either side (P@e4), as variant interfaces write drops.
void format_move_uci(const Move& move, char* text);
// e4, exd5, e8=Q, Nbd2, R1a3, O-O, N@f3, with "+" or "#", or "illg" for a move
// that leaves the mover's king attacked. Call it on the position before the
// move; it makes and unmakes the move itself and leaves the position as it was.
void format_move_san(const Move& move, char* text);

}  // namespace tarvo

// The king-attack tables of the crazyhouse evaluation, which the
// configuration file may replace: king proximity by piece kind and distance,
// the king-zone table, and the precomputed proximity grid.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace tarvo {

// Rows of proximity_table and proximity_grid.
enum : int { PROXIMITY_PAWN = 0, PROXIMITY_BISHOP, PROXIMITY_KNIGHT, PROXIMITY_ROOK, PROXIMITY_QUEEN };

// Bonus by king distance 0..11 (only 1..7 occur between a piece and a king).
extern int proximity_table[5][12];
// By the opponent's material in hand in hundreds (0..14) and the number of
// attacked squares around the king (0..8).
extern int king_safety_table[15][9];
// proximity_grid[row][a][b]: low byte of proximity_table[row][king_distance(a, b)].
extern uint8_t proximity_grid[5][BOARD_SIZE][BOARD_SIZE];

// Fills proximity_grid from proximity_table.
void build_proximity_grid();

}  // namespace tarvo

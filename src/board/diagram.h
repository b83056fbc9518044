// The text diagram of the board.
#pragma once

#include <cstdio>

namespace tarvo {

// Writes the diagram; an odd orientation puts white at the bottom, an even one
// black.
void print_board(std::FILE* stream, int orientation);

}  // namespace tarvo

// The board diagram: two-character cells, black pieces starred.
#include "board/diagram.h"

#include "board/position.h"

namespace tarvo {

namespace {
// Indexed by board code: odd codes 1 to 11 are white, even codes 2 to 12 black and 13 is the empty
// square, so any change in the numbering of the codes must be repeated here.
constexpr const char* CELLS[14] = {"", " P", "*P", " N", "*N", " K", "*K", " R",
                                   "*R", " Q", "*Q", " B", "*B", "  "};
constexpr const char* SEPARATOR = "+----+----+----+----+----+----+----+----+";
}  // namespace

void print_board(std::FILE* stream, int orientation) {
    const bool white_bottom = orientation & 1;
    std::fprintf(stream, "  %s\n", SEPARATOR);
    for (int row = 0; row < 8; ++row) {
        // Rows print from the top: with white at the bottom, row 0 and column 0 is a8, otherwise
        // it is h1.
        const int rank0 = white_bottom ? 7 - row : row;
        std::fprintf(stream, "%d |", rank0 + 1);
        for (int col = 0; col < 8; ++col) {
            const int file0 = white_bottom ? col : 7 - col;
            const int code = board[square_of(file0, rank0)];
            if (code == OFF_BOARD) continue;  // frame squares print nothing
            // A code out of range prints as entry 0, the empty string, instead of reading past the
            // table.
            std::fprintf(stream, " %s |", CELLS[code >= 0 && code <= EMPTY ? code : 0]);
        }
        std::fprintf(stream, "\n  %s\n", SEPARATOR);
    }
    std::fprintf(stream, white_bottom ? "\n     a    b    c    d    e    f    g    h\n\n"
                                      : "\n     h    g    f    e    d    c    b    a\n\n");
}

}  // namespace tarvo

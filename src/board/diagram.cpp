// The board diagram: two-character cells, black pieces starred.
#include "board/diagram.h"

#include <string>

#include "board/position.h"
#include "core/output.h"

namespace tarvo {

namespace {
// Indexed by board code: odd codes 1 to 11 are white, even codes 2 to 12 black and 13 is the empty
// square, so any change in the numbering of the codes must be repeated here.
constexpr const char* CELLS[14] = {"", " P", "*P", " N", "*N", " K", "*K", " R",
                                   "*R", " Q", "*Q", " B", "*B", "  "};
constexpr const char* SEPARATOR = "+----+----+----+----+----+----+----+----+";
}  // namespace

// The diagram is made whole and then written: to standard output through
// out(), whose rules (the UCI mute, comments under xboard) hold for it too.
void print_board(std::FILE* stream, int orientation) {
    const bool white_bottom = orientation & 1;
    std::string text = std::string("  ") + SEPARATOR + "\n";
    for (int row = 0; row < 8; ++row) {
        const int rank0 = white_bottom ? 7 - row : row;
        text += static_cast<char>('1' + rank0);
        text += " |";
        for (int col = 0; col < 8; ++col) {
            const int file0 = white_bottom ? col : 7 - col;
            const int code = board[square_of(file0, rank0)];
            if (code == OFF_BOARD) continue;  // frame squares print nothing
            text += std::string(" ") + CELLS[code >= 0 && code <= EMPTY ? code : 0] + " |";
        }
        text += std::string("\n  ") + SEPARATOR + "\n";
    }
    text += white_bottom ? "\n     a    b    c    d    e    f    g    h\n\n" : "\n     h    g    f    e    d    c    b    a\n\n";
    if (stream == stdout)
        out("%s", text.c_str());
    else
        std::fputs(text.c_str(), stream);
}

}  // namespace tarvo

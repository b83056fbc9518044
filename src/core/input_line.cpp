// One line of input and its reader.
#include "core/input_line.h"

#include "core/platform.h"

namespace tarvo {

char input_line[INPUT_LINE_SIZE];

int read_line_into(char* buffer, int size) {
    int length = 0, kept = 0;
    int c = read_input_char();
    if (c < 0) return -1;
    for (; c >= 0 && c != '\n'; c = read_input_char()) {
        if (kept < size - 1) buffer[kept++] = static_cast<char>(c);
        if (length < size) ++length;  // enough to tell that the line was cut
    }
    if (kept > 0 && buffer[kept - 1] == '\r') --kept;
    buffer[kept] = '\0';
    return length == size ? size : kept;
}

bool read_input_line() { return read_line_into(input_line, INPUT_LINE_SIZE) >= 0; }

}  // namespace tarvo

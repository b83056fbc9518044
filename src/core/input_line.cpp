// One line of input and its reader.
#include "core/input_line.h"

#include "core/platform.h"

namespace tarvo {

char input_line[INPUT_LINE_SIZE];

bool read_input_line() {
    int length = 0;
    int c = read_input_char();
    if (c < 0) return false;
    for (; c >= 0 && c != '\n'; c = read_input_char())
        if (length < INPUT_LINE_SIZE - 1) input_line[length++] = static_cast<char>(c);
    if (length > 0 && input_line[length - 1] == '\r') --length;
    input_line[length] = '\0';
    return true;
}

}  // namespace tarvo

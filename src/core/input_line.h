// One line of input: the buffer that the commands read and its reader.
#pragma once

namespace tarvo {

constexpr int INPUT_LINE_SIZE = 256;  // 255 characters and the terminator

extern char input_line[INPUT_LINE_SIZE];

// Reads one input line into input_line: up to a newline or end of input, at
// most 255 characters kept, the newline (and a carriage return before it) not
// stored. Returns false at end of input when nothing was read.
bool read_input_line();

}  // namespace tarvo

// One line of input: the buffer that the commands read and its reader.
#pragma once

namespace tarvo {

constexpr int INPUT_LINE_SIZE = 256;  // 255 characters and the terminator

extern char input_line[INPUT_LINE_SIZE];

// Reads one input line into input_line: up to a newline or end of input, at
// most 255 characters kept, the newline (and a carriage return before it) not
// stored. Returns false at end of input when nothing was read.
bool read_input_line();
// Reads one line into buffer in the same way, keeping at most size - 1
// characters. Returns -1 at end of input when nothing was read, else the
// number of characters kept, or size when characters were dropped.
int read_line_into(char* buffer, int size);

}  // namespace tarvo

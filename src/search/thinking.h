// Input polling during a search and the thinking output: the thinking line,
// the analysis status line and the table continuation of a variation.
#pragma once

namespace tarvo {

constexpr int THINKING_TEXT_SIZE = 256;

// Non-blocking test for input under xboard (always 0 at the console). A
// pending "?" is consumed and means "move now"; "." prints the status line
// and the search goes on; any other character is given back for the command
// loop and stops the search, except in crazyhouse and bughouse while the
// engine thinks on its own time.
int input_pending();
// The stat01 line of the analysis "." command.
void print_search_status();
// One thinking line: depth, score, centiseconds, nodes, the principal
// variation in algebraic text and its continuation from the tables.
void print_thinking(int score);
// Appends to text (of size bytes) up to levels - 1 moves from the tables,
// each as "<move> ", and stops at a move that does not fit.
void append_hash_line(int levels, char* text, int size);

}  // namespace tarvo

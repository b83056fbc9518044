// Input polling during a search and the thinking output: the thinking line,
// the analysis status line and the table continuation of a variation.
#pragma once

#include "board/position.h"

namespace tarvo {

constexpr int THINKING_TEXT_SIZE = 256;

// Non-blocking test for input under xboard (always 0 at the console). A
// pending "?" is consumed and means "move now"; "." prints the status line
// and the search goes on; any other character is given back for the command
// loop and stops the search, except in crazyhouse and bughouse while the
// engine thinks on its own time.
int input_pending();
// A protocol front end with its own input lines polls them here instead
// (null: the xboard and console polling above).
extern int (*input_pending_hook)();
// The stat01 line of the analysis "." command.
void print_search_status();
// One thinking line: depth, score, centiseconds, nodes, the principal
// variation in algebraic text and its continuation from the tables. The
// score is printed times thinking_sign; under xboard a mate in N moves is
// 100000 + N (and -100000 - N for being mated), as interfaces read it.
void print_thinking(int score);
// The moves to the mate that a score stands for: N when the side it speaks
// for mates in N moves, -N when it is mated in N, 0 for a score that is no
// mate.
int mate_in_moves(int score);
// 1 while the thinking lines speak for the side to move at the root, -1
// while the engine ponders on the opponent's move: the protocol wants the
// engine's own view of the position.
extern int thinking_sign;
// A protocol front end with its own thinking line prints it here instead
// (null: the line above).
extern void (*thinking_hook)(int score);
// Appends to text (of size bytes) up to levels - 1 moves from the tables,
// each as "<move> ", and stops at a move that does not fit.
void append_hash_line(int levels, char* text, int size);
// Whether a principal-variation move already stands on the board: its
// origin is empty, or for a drop its target is occupied (the root search
// prints while its root move is made).
bool move_stands_on_board(const Move& m);
// The move that the transposition tables (tt_table1, else tt_table2) keep
// for the position on the board, or NO_MOVE; its legality is not tested.
// Counts tt_probes and tt_hits.
Move table_move();

}  // namespace tarvo

// Top floor (interface/): may include every folder.
// Start-up, the main loop with its decision point, typed-move recognition,
// result lines and shutdown.
#pragma once

#include "board/position.h"
#include "board/setup.h"

namespace tarvo {

// ---- command-loop state ----
extern int show_board;
extern int force_mode;
extern int edit_mode;
extern int edit_color;  // 0 white, 1 black
extern int auto_play;
extern int fritz_mode;
extern int ponder_enabled;
extern int perft_depth;

// The command line: "--style classic" or "--style strong" chooses the
// playing style, "--datadir DIR" the data folder (core/data_files.h);
// "--help" and "--version" print their text. Returns the status to exit
// with at once (0 after --help or --version; 2, after a line on standard
// error, for an argument it does not know or a bad value), or -1 to start.
int read_arguments(int argc, char** argv);
// Runs the engine: start-up, then the loop until "quit" or end of input.
[[noreturn]] void run_engine();
// The start-up of run_engine: configuration and tables, book, learn files,
// the banner and the start position.
void start_engine();
// One pass of the loop up to the line it carries out: the decision point
// (the engine plays when it is to move), then the prompt, or under xboard
// pondering, and the next line read into input_line (in auto play the last
// line stays, to be carried out again). Returns false at the end of input.
bool next_loop_line();
// Carries out one line: a typed move (outside edit mode) or a command.
void dispatch_line(char* line);
// The decision point: true when the engine is to move now (not in edit or
// force mode, and its side is to move or it plays both sides).
bool engine_to_move();
// Whether the first characters of line make it a move attempt: letter, digit,
// letter, digit, or letter, '@', letter, digit.
bool looks_like_move(const char* line);
// Recognises line as a move of the position and plays it as a game move; prints
// "Illegal move: %s\n" when no legal move has that coordinate text.
// Returns true when the move was played.
bool play_typed_move(const char* line);
// The result line of a game_result code, with its newline.
const char* result_line(int result);
// Prints the result line of game_result.
void print_result_line(int result);
// Closes what is open and ends the process with status 0.
[[noreturn]] void shutdown_engine();

}  // namespace tarvo

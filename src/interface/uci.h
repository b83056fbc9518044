// The UCI protocol: when the first command is "uci", the engine speaks it
// for the rest of the process, with none of the console and xboard texts.
#pragma once

namespace tarvo {

// Whether a line is the command "uci" (blanks around it allowed).
bool is_uci_command(const char* line);
// Answers the "uci" just read and carries out UCI commands until "quit" or
// the end of input, then shuts the engine down.
[[noreturn]] void run_uci();

}  // namespace tarvo

// The UCI protocol: when the first command is "uci", the engine speaks it
// for the rest of the process, with none of the console and xboard texts.
#pragma once

namespace tarvo {

// Whether a line is the command "uci" (blanks around it allowed).
bool is_uci_command(const char* line);
// Takes up UCI after its first "uci": answers it, carries out the commands
// that follow until "quit" or the end of input, and returns (the process
// still speaks UCI: the console and xboard texts stay muted).
void uci_session();
// uci_session, then the engine's shutdown.
[[noreturn]] void run_uci();

}  // namespace tarvo

// The command set of the console and the xboard protocol.
#pragma once

namespace tarvo {

// Looks up one input line that is not a typed move (lower-cased first unless
// it contains "setboard") and carries the command out. Lines that match no
// command get "Illegal move: %s\n" at the console and nothing under xboard.
void dispatch_command(char* line);

}  // namespace tarvo

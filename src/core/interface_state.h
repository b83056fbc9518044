// The interface state that every floor reads: which side the engine plays
// and the protocol it speaks. The interface sets both.
#pragma once

namespace tarvo {

extern int computer_side;  // the colour the engine plays (board/position.h's BLACK or WHITE)
extern int xboard_mode;    // 0 console, 1 after "xboard", 2 after "protover"
// 1 once the first command was "uci": the engine speaks UCI for the rest of
// the process (xboard_mode stays 0).
extern int uci_mode;
// 1 once an xboard interface has said that it is connected to a chess server
// ("ics" with a host name): only then do lines for the server ("tellics ...")
// go out under xboard.
extern int ics_connected;

}  // namespace tarvo

// The interface state that every floor reads.
#include "core/interface_state.h"

namespace tarvo {

int computer_side = 0;  // black (BLACK is 0) until start-up sets it
int xboard_mode = 0;
int ics_connected = 0;
int uci_mode = 0;

}  // namespace tarvo

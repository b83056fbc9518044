// Bughouse partner state read by the main loop, the driver and the clock.
#pragma once

namespace tarvo {

extern int must_sit;           // the partner told the engine not to move
extern int moves_until_sit;
extern int told_trade_freely;  // the partner has been told trades are fine
extern int partner_dead;       // the partner is mated and cannot be helped
extern int partner_must_sit;

}  // namespace tarvo

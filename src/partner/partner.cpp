// Bughouse partner state.
#include "partner/partner.h"

namespace tarvo {

int must_sit = 0;
int moves_until_sit = 1;
int told_trade_freely = 1;
int partner_dead = 0;
int partner_must_sit = 0;

}  // namespace tarvo

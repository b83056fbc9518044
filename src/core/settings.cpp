// The settings of "tarvo.rc" at their defaults, until the reader sets them.
#include "core/settings.h"

namespace tarvo {

int tt_size = 300000;
int ecache_size = 200000;
int pn_max_nodes = 200000;
float eval_scale = 1.0f;
int zh_hand_scaling = 1;
int razor_drops_on = 1;
int drop_attack_pruning_on = 0;
int result_learning_on = 0;
int razoring_on = 1;
int single_reply_ext_on = 0;
int recapture_ext_on = 0;
int zh_shelter_terms = 1;
int zh_king_zone_term = 0;

int play_style = STYLE_CLASSIC;

}  // namespace tarvo

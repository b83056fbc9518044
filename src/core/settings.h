// The settings of "tarvo.rc" (or their defaults) that the evaluation, the
// searches and the tables read, which the configuration reader sets, and the
// playing style that the user chooses.
#pragma once

namespace tarvo {

extern int tt_size;                 // entries of each transposition table and of the quiescence table
extern int ecache_size;             // entries of the evaluation cache
extern int pn_max_nodes;            // node budget of the proof-number searches
extern float eval_scale;            // factor for the configured king tables
extern int zh_hand_scaling;         // crazyhouse table bonuses shrink with material in hand
extern int razor_drops_on;          // quiet drops searched one ply shallower
extern int drop_attack_pruning_on;  // drops at depth 1 pruned by attacker count
extern int result_learning_on;      // "result" passes the outcome to book learning
extern int razoring_on;             // razoring and futility pruning
extern int single_reply_ext_on;     // single-reply extension
extern int recapture_ext_on;        // recapture extension
extern int zh_shelter_terms;        // crazyhouse king-shelter and development terms
extern int zh_king_zone_term;       // crazyhouse king-zone term

// The playing style: the specified engine, or the strong style beside it.
enum : int { STYLE_CLASSIC = 0, STYLE_STRONG = 1 };
extern int play_style;

}  // namespace tarvo

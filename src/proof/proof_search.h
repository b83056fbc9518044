// Floor 4 (proof/): may include core/, board/, eval/, suicide_tables/, search/
// and partner/.
// Proof-number search: a best-first search that proves or disproves a forced
// win for one side (the attacker), used before and after the alpha-beta search
// in suicide and losers and by the "prove" command.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace tarvo {

constexpr int PN_INFINITY = 100000000;
constexpr int PN_DRAW_NUMBER = 50000;

// One searched position. Children are cut from the node store.
struct PnNode {
    uint8_t value;         // 0 disproved, 1 proved, 2 undecided, 3 drawn
    uint16_t child_count;  // legal moves; drops can give more than 255
    uint8_t expanded;
    uint8_t evaluated;
    int proof;
    int disproof;
    PnNode** children;
    PnNode* parent;
    Move move;  // from the parent; all zero at the root
};

extern Move pn_move;        // proven move, or the replacement of a refuted one
extern int pn_solved;       // the root was proven
extern int pn_refuted;      // the checked move was refuted
extern int pn_time_limit;   // centiseconds for a proof search
extern int pn_defender;     // the side whose win is not being proven
extern int forced_win_announced;
extern int pn_nodes, pn_generated, pn_iterations, pn_max_ply, pn_solved_stores;

// Before the alpha-beta search: tries to prove a win for the side to move,
// marks refuted root moves in root_excluded and proposes pn_move.
void pn_root_search();
// After it: plays m and tries to prove a win for the opponent; when that
// succeeds sets pn_refuted and returns pn_move, else returns m.
Move pn_check_move(const Move& m);
// The "prove" command: prints the verdict for the side to move.
void prove_position();

}  // namespace tarvo

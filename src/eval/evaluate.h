// Floor 2 (eval/): may include core/ and board/.
// The evaluation front: dispatch by variant and game phase, the evaluation
// cache shared by all six evaluators, and the hand piece values.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace tarvo {

struct ECacheEntry {
    uint32_t hash;
    uint32_t hold_hash;
    int32_t score;  // white's point of view
};

// Reset values of hand_piece_value, by piece code.
inline constexpr int HAND_PIECE_VALUE_DEFAULT[13] = {0, 100, -100, 210, -210, 0, 0,
                                                      250, -250, 450, -450, 230, -230};

// The cache: ecache_size entries (configuration), allocated at start-up.
extern ECacheEntry* ecache;
extern uint32_t ecache_probes;
extern uint32_t ecache_hits;

// Static score of the position from the side to move's point of view.
int evaluate();

// Counts a probe; when the entry at hash mod ecache_size has both keys of the
// position, counts a hit, sets *found = 1 and *score = the stored white view.
// Otherwise leaves both untouched (callers preset *found = 0).
void ecache_probe(int* score, int* found);
// Overwrites the entry of the position with its white-view score.
void ecache_store(int score);
// Empties the cache: no later probe hits an entry written before.
void ecache_clear();
// Copies HAND_PIECE_VALUE_DEFAULT into hand_piece_value.
void reset_hand_piece_values();

// A white-view score as seen by the side to move.
inline int side_to_move_view(int white_view) { return side_to_move == WHITE ? white_view : -white_view; }

}  // namespace tarvo

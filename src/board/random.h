// The MT19937 generator behind the hash keys, in the form whose seeding
// multiplies by 69069. It serves nothing but init_hash_keys.
#pragma once

#include <cstdint>

namespace tarvo {

constexpr int MT_STATE_WORDS = 624;

// Seeds the state: word 0 = seed | 1, word k = 69069 * word k-1; the first
// draw after seeding regenerates the whole state.
void mt_seed(uint32_t seed);
// Next tempered 32-bit number; seeds with 4357 when never seeded.
uint32_t mt_draw();
// The raw state words (read by the tests that compare the twist with the
// standard library's engine).
const uint32_t* mt_state();

}  // namespace tarvo

// MT19937 with 69069 seeding.
#include "board/random.h"

namespace tarvo {

namespace {
uint32_t mt_words[MT_STATE_WORDS];
int mt_next = MT_STATE_WORDS + 1;  // > MT_STATE_WORDS: never seeded

// Works in place and in rising order: from k = 227 on, the word 397 places ahead wraps round to
// one already renewed in this pass (k = 227 reads the new word 0). Another order would give
// another sequence.
void mt_twist() {
    constexpr uint32_t UPPER = 0x80000000u, LOWER = 0x7FFFFFFFu, MATRIX = 0x9908B0DFu;
    for (int k = 0; k < MT_STATE_WORDS; ++k) {
        uint32_t y = (mt_words[k] & UPPER) | (mt_words[(k + 1) % MT_STATE_WORDS] & LOWER);
        mt_words[k] = mt_words[(k + 397) % MT_STATE_WORDS] ^ (y >> 1) ^ ((y & 1u) ? MATRIX : 0u);
    }
    mt_next = 0;
}
}  // namespace

void mt_seed(uint32_t seed) {
    // The forced low bit keeps every word odd, hence nonzero, through the multiplications; seeds 4
    // and 5 therefore give the same state.
    mt_words[0] = seed | 1u;
    for (int k = 1; k < MT_STATE_WORDS; ++k) mt_words[k] = 69069u * mt_words[k - 1];
    mt_next = MT_STATE_WORDS;
}

uint32_t mt_draw() {
    // Seeding sets mt_next to MT_STATE_WORDS, so the next test then twists; the two tests must
    // stay in this order.
    if (mt_next > MT_STATE_WORDS) mt_seed(4357u);
    if (mt_next == MT_STATE_WORDS) mt_twist();
    uint32_t y = mt_words[mt_next++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

const uint32_t* mt_state() { return mt_words; }

}  // namespace tarvo

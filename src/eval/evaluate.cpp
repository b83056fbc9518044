// Evaluation dispatch, the evaluation cache and the hand piece values.
#include "eval/evaluate.h"

#include <cstring>

#include "board/setup.h"
#include "core/settings.h"
#include "eval/eval_crazyhouse.h"
#include "eval/eval_normal.h"
#include "eval/eval_suicide_losers.h"
#include "eval/network.h"
#include "eval/strong_eval.h"
#include "eval/strong_eval_crazyhouse.h"
#include "eval/strong_eval_losers.h"
#include "eval/strong_eval_suicide.h"

namespace tarvo {

// Scores a position by handing it to one evaluator, and keeps a cache of finished scores beside
// that choice. In the strong style an active network comes first and the variant's strong
// evaluator second; other styles go by variant, and the normal game also by phase. The dispatch
// itself never touches the cache, which ecache_probe and ecache_store index by the same position
// hash.
ECacheEntry* ecache;
uint32_t ecache_probes;
uint32_t ecache_hits;

namespace {

// Set-up tells the evaluation when a holdings text replaces the hands.
struct InstallHandsHook {
    InstallHandsHook() { hands_replaced_hook = ecache_clear; }
} install_hands_hook;

}  // namespace

int evaluate() {
    if (play_style == STYLE_STRONG) {
        if (network_active()) return network_evaluate();
        switch (variant) {
            case VARIANT_NORMAL: return strong_eval_normal();
            case VARIANT_SUICIDE: return strong_eval_suicide();
            case VARIANT_LOSERS: return strong_eval_losers();
            // Crazyhouse and bughouse both end here.
            default: return strong_eval_crazyhouse();
        }
    }
    switch (variant) {
        case VARIANT_NORMAL:
            if (game_phase == PHASE_OPENING) return eval_opening();
            if (game_phase == PHASE_ENDGAME) return eval_endgame();
            return eval_middlegame();
        case VARIANT_SUICIDE: return eval_suicide();
        case VARIANT_LOSERS: return eval_losers();
        default: return eval_crazyhouse();
    }
}

void ecache_probe(int* score, int* found) {
    ++ecache_probes;
    // The slot is a plain remainder, so hash 1003 with 1000 entries lands in entry 3, and
    // positions sharing it overwrite each other. The cache must be allocated and ecache_size
    // nonzero.
    const ECacheEntry& e = ecache[hash % static_cast<uint32_t>(ecache_size)];
    if (e.hash == hash && e.hold_hash == hold_hash) {
        ++ecache_hits;
        *found = 1;
        *score = e.score;
    }
}

void ecache_store(int score) {
    ECacheEntry& e = ecache[hash % static_cast<uint32_t>(ecache_size)];
    e.hash = hash;
    e.hold_hash = hold_hash;
    e.score = score;
}

void ecache_clear() {
    // The null test lets the hands hook fire before the cache is allocated.
    if (ecache) std::memset(ecache, 0, static_cast<size_t>(ecache_size) * sizeof(ECacheEntry));
}

void reset_hand_piece_values() {
    std::memcpy(hand_piece_value, HAND_PIECE_VALUE_DEFAULT, sizeof hand_piece_value);
}

}  // namespace tarvo

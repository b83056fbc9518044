// The strong style's evaluation network: the file format and its loader, the
// accumulators that the moves' board-change records update, and the forward
// pass, with vector instructions where the processor has them and a plain
// fallback that gives the same numbers.
//
// Inputs are the pieces on their squares seen from each side (and in the drop
// variants the pieces in hand, as "at least n of a kind"), one hidden layer
// of NETWORK_HIDDEN per side, clipped to 0..NETWORK_QA, and one output.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/position.h"

namespace tarvo {

constexpr int NETWORK_BOARD_INPUTS = 768;
constexpr int NETWORK_HAND_DEPTH = 16;  // hand counts beyond this add nothing
constexpr int NETWORK_INPUTS = NETWORK_BOARD_INPUTS + 2 * 5 * NETWORK_HAND_DEPTH;
constexpr int NETWORK_HIDDEN = 256;
constexpr int NETWORK_QA = 255;  // the hidden layer's unit
constexpr int NETWORK_QB = 64;   // the output weights' unit
constexpr int NETWORK_SCALE = 400;
constexpr uint32_t NETWORK_FORMAT_VERSION = 1;
// The loader refuses larger weights: with them the int16 accumulators of a
// full board and hands could overflow.
constexpr int NETWORK_FEATURE_LIMIT = 500;
constexpr int NETWORK_OUTPUT_LIMIT = 1024;
// The network's scores stay well inside the range of ordinary scores.
constexpr int NETWORK_SCORE_LIMIT = 20000;

struct Network {
    alignas(64) int16_t feature_weights[NETWORK_INPUTS * NETWORK_HIDDEN];  // input-major
    alignas(64) int16_t feature_bias[NETWORK_HIDDEN];
    alignas(64) int16_t output_weights[2 * NETWORK_HIDDEN];  // the side to move's half first
    int32_t output_bias;
};

// Size of a network file: header, weights and the closing checksum.
constexpr size_t NETWORK_FILE_SIZE = 8 + 4 * 4 + sizeof(int16_t) * (NETWORK_INPUTS * NETWORK_HIDDEN + NETWORK_HIDDEN +
                                                                    2 * NETWORK_HIDDEN) +
                                     4 + 8;

// Whether the strong style uses a network where one is loaded (on by
// default; "--network none", the options and the console's command turn it off).
extern int network_enabled;
// Whether the vector code is used (on where the processor has it).
extern int network_simd;

// Reads a network from the bytes of a file into net: nullptr when they are
// one, else the reason why not. *variant_code receives the variant the file
// was made for.
const char* parse_network(const unsigned char* data, size_t size, Network& net, int* variant_code);
// Loads the network file at path for its variant, replacing the one in use,
// and turns the networks on: nullptr. A file that cannot be used gives the
// reason, and the networks are turned off (the hand-written evaluations
// score) until a file loads or they are turned on again.
const char* load_network_file(const char* path);
// Loads the networks built into the binary (once, at start-up).
void load_built_in_networks();
// The name of the network of the variant in use ("" when none).
const char* network_name(Variant v);
// The bytes of the network file built into the binary for a variant code,
// nullptr when there is none; and that file's name.
const unsigned char* built_in_network(int variant_code, size_t* size);
const char* built_in_network_name(int variant_code);
// Forgets the network of a variant (tests).
void unload_network(Variant v);

// Whether the position's evaluation comes from a network: the strong style,
// network_enabled, and a network for the variant.
bool network_active();

// The side-to-move score in centipawns. Uses the accumulators of the search
// path where board_changes connect them to the current position, and
// computes them afresh otherwise.
int network_evaluate();
// A search begins at the current ply: the accumulators are computed afresh
// there and the board-change records are kept from now on.
void network_new_search();
// The same score computed from the board alone without vector code: the
// reference the incremental and vector paths must agree with.
int network_evaluate_reference();

}  // namespace tarvo

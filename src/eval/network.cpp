// The evaluation network: loader, accumulators and forward pass.
#include "eval/network.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "board/make_move.h"
#include "core/interface_state.h"
#include "core/output.h"
#include "core/settings.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Only compiles the vector code in; whether it runs is decided at run time through network_simd.
#define TARVO_NETWORK_AVX2 1
#endif

namespace tarvo {

// Scores positions with a small neural network whose hidden layer is kept per ply and updated from
// the moves' board-change records. Files and built-in data both pass through parse_network and
// install, which fill one slot per variant. network_new_search computes the root accumulator and
// starts a new epoch; network_evaluate then reuses the accumulator at the current ply, derives it
// from a lower one, or recomputes it from the board. The epoch and the record serials decide which
// stored accumulators still count. The plain and the vector code must give equal sums, because
// either may serve the same search.
int network_enabled = 1;
int network_simd = 0;

namespace {

constexpr char MAGIC[8] = {'T', 'A', 'R', 'V', 'O', 'N', 'E', 'T'};
constexpr int SLOTS = 5;  // by variant code; bughouse uses crazyhouse's

// Indexed by slot_of; an empty pointer means that the variant has no network.
std::unique_ptr<Network> networks[SLOTS];
std::string names[SLOTS];
bool built_in_loaded = false;

int slot_of(int v) { return v == VARIANT_BUGHOUSE ? VARIANT_CRAZYHOUSE : v; }

// The first use loads the built-in networks, so callers need no set-up step. The result is null
// for a variant without a network.
const Network* current_network() {
    if (!built_in_loaded) load_built_in_networks();
    return networks[slot_of(variant)].get();
}

// Network piece kinds: pawn, knight, bishop, rook, queen, king, by piece_kind.
constexpr int KIND_OF[7] = {0, 0, 1, 5, 3, 4, 2};

// Maps a1 to 0, h1 to 7 and h8 to 63.
inline int square64_of(int sq) { return (rank_of[sq] - 1) * 8 + file_of[sq] - 1; }

// Perspective 0 is white's, 1 black's; black sees the board with its ranks turned.
inline int board_feature(int perspective, int code, int sq) {
    // rel is 0 for the perspective's own pieces and 1 for the other side's, so both sides share
    // one set of weights.
    const int rel = ((code & 1) == WHITE) == (perspective == 0) ? 0 : 1;
    // XOR with 56 flips the rank bits and keeps the file: e2 is 12, and 12 ^ 56 = 52, which is e7.
    // The largest feature, an enemy king on the last square, is (6 + 5) * 64 + 63 = 767.
    const int s = perspective ? square64_of(sq) ^ 56 : square64_of(sq);
    return (rel * 6 + KIND_OF[piece_kind(code)]) * 64 + s;
}

// The feature of having at least n (1..NETWORK_HAND_DEPTH) pieces of a kind in hand.
inline int hand_feature(int perspective, int code, int n) {
    const int rel = ((code & 1) == WHITE) == (perspective == 0) ? 0 : 1;
    // Five kinds per side suffice because the king, kind 5, is never in hand. The last index is
    // 768 + (5 + 4) * 16 + 16 - 1 = 927, one below NETWORK_INPUTS.
    return NETWORK_BOARD_INPUTS + (rel * 5 + KIND_OF[piece_kind(code)]) * NETWORK_HAND_DEPTH + n - 1;
}

// The hidden layer before clipping, from both perspectives. The serial and epoch show that it
// belongs to the current path; hash, hold and side show that it matches the position on the board.
// The alignment is required by the aligned vector loads and stores.
struct Accumulator {
    alignas(64) int16_t v[2][NETWORK_HIDDEN];
    uint64_t serial;  // of the board change that reached its ply
    uint64_t epoch;   // of the search it was computed in
    uint32_t hash, hold;
    int side;
};

Accumulator stack[MAX_PLY + 2];
// Starts at 1 so that the zero-initialised stack entries, with epoch 0, never look current.
uint64_t epoch = 1;
uint64_t epoch_first_serial = 0;
// The search's root: its ply, and the game ply and hash of its position,
// which the game record keeps as long as the game stays there.
int base_ply = 0;
// No game ply is -1, so nothing matches a root before the first search sets one.
int base_game_ply = -1;
uint32_t base_hash = 0;

// Adds or takes away feature columns: out = in + sum of add - sum of sub.
void update_plain(const int16_t* in, int16_t* out, const Network& n, const int* add, int adds, const int* sub,
                  int subs) {
    // Each element is read before it is written, so in and out may be the same array, as refresh
    // relies on.
    for (int i = 0; i < NETWORK_HIDDEN; ++i) {
        int16_t x = in[i];
        for (int k = 0; k < adds; ++k) x = static_cast<int16_t>(x + n.feature_weights[add[k] * NETWORK_HIDDEN + i]);
        for (int k = 0; k < subs; ++k) x = static_cast<int16_t>(x - n.feature_weights[sub[k] * NETWORK_HIDDEN + i]);
        out[i] = x;
    }
}

int32_t output_plain(const int16_t* us, const int16_t* them, const Network& n) {
    int32_t sum = 0;
    for (int i = 0; i < NETWORK_HIDDEN; ++i) {
        // Clipping to 0..255 bounds each product by 255 * 1024 = 261120; 512 of them stay near 134
        // million, well within int32.
        const int a = us[i] < 0 ? 0 : us[i] > NETWORK_QA ? NETWORK_QA : us[i];
        const int b = them[i] < 0 ? 0 : them[i] > NETWORK_QA ? NETWORK_QA : them[i];
        sum += a * n.output_weights[i] + b * n.output_weights[NETWORK_HIDDEN + i];
    }
    return sum;
}

#ifdef TARVO_NETWORK_AVX2
__attribute__((target("avx2"))) void update_avx2(const int16_t* in, int16_t* out, const Network& n, const int* add,
                                                 int adds, const int* sub, int subs) {
    // Sixteen int16 values fill one 32-byte register. A column takes 512 bytes, so every column of
    // the aligned weight array starts on an aligned address.
    for (int i = 0; i < NETWORK_HIDDEN; i += 16) {
        __m256i x = _mm256_load_si256(reinterpret_cast<const __m256i*>(in + i));
        for (int k = 0; k < adds; ++k)
            x = _mm256_add_epi16(
                x, _mm256_load_si256(reinterpret_cast<const __m256i*>(&n.feature_weights[add[k] * NETWORK_HIDDEN + i])));
        for (int k = 0; k < subs; ++k)
            x = _mm256_sub_epi16(
                x, _mm256_load_si256(reinterpret_cast<const __m256i*>(&n.feature_weights[sub[k] * NETWORK_HIDDEN + i])));
        _mm256_store_si256(reinterpret_cast<__m256i*>(out + i), x);
    }
}

__attribute__((target("avx2"))) int32_t output_avx2(const int16_t* us, const int16_t* them, const Network& n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi16(NETWORK_QA);
    __m256i sum = _mm256_setzero_si256();
    for (int half = 0; half < 2; ++half) {
        const int16_t* a = half ? them : us;
        const int16_t* w = n.output_weights + half * NETWORK_HIDDEN;
        for (int i = 0; i < NETWORK_HIDDEN; i += 16) {
            __m256i x = _mm256_load_si256(reinterpret_cast<const __m256i*>(a + i));
            x = _mm256_min_epi16(_mm256_max_epi16(x, zero), top);
            // madd multiplies the int16 pairs and adds neighbours into int32 lanes. Clipped inputs
            // and limited weights keep such a pair within 522240, so nothing is lost against the
            // plain code.
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(x, _mm256_load_si256(reinterpret_cast<const __m256i*>(w + i))));
        }
    }
    // Folds eight lanes into one: the upper 128 bits onto the lower, then the 64-bit halves, then
    // the last two lanes.
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    return _mm_cvtsi128_si32(s);
}
#endif

inline void update(const int16_t* in, int16_t* out, const Network& n, const int* add, int adds, const int* sub,
                   int subs) {
#ifdef TARVO_NETWORK_AVX2
    if (network_simd) return update_avx2(in, out, n, add, adds, sub, subs);
#endif
    update_plain(in, out, n, add, adds, sub, subs);
}

inline int32_t output_sum(const int16_t* us, const int16_t* them, const Network& n) {
#ifdef TARVO_NETWORK_AVX2
    if (network_simd) return output_avx2(us, them, n);
#endif
    return output_plain(us, them, n);
}

int score_of(int32_t sum, const Network& n) {
    // The product needs 64 bits, since a sum of 134 million times 400 exceeds int32. The divisor
    // is 255 * 64 = 16320, so a biased sum of 16320 gives 400; the division rounds toward zero.
    const int64_t cp = (static_cast<int64_t>(sum) + n.output_bias) * NETWORK_SCALE / (NETWORK_QA * NETWORK_QB);
    return static_cast<int>(cp > NETWORK_SCORE_LIMIT ? NETWORK_SCORE_LIMIT : cp < -NETWORK_SCORE_LIMIT ? -NETWORK_SCORE_LIMIT : cp);
}

// Elsewhere the hand inputs stay off, both in a fresh computation and in an update, so the two
// agree.
inline bool hands_counted() { return variant == VARIANT_CRAZYHOUSE || variant == VARIANT_BUGHOUSE; }

// The active features of a perspective, from the board and the hands.
int active_features(int perspective, int* features) {
    int count = 0;
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f) {
            const int sq = square_of(f, r);
            if (is_piece(board[sq])) features[count++] = board_feature(perspective, board[sq], sq);
        }
    if (hands_counted())
        for (int code = WHITE_PAWN; code <= BLACK_BISHOP; ++code) {
            // Kind 3 is the king, which has no hand feature.
            if (piece_kind(code) == 3) continue;
            const int held = holdings[side_index(code & 1)][code];
            // Three pawns in hand switch on features 1, 2 and 3, so a change of one piece switches
            // a single feature. Counts above 16 look the same as 16.
            for (int j = 1; j <= held && j <= NETWORK_HAND_DEPTH; ++j) features[count++] = hand_feature(perspective, code, j);
        }
    return count;
}

// Stamps the accumulator with the current position, so it may only be called once the values
// describe the board as it stands.
void mark(Accumulator& a, int at) {
    a.serial = board_changes[at].serial;
    a.epoch = epoch;
    a.hash = hash;
    a.hold = hold_hash;
    a.side = side_to_move;
}

void refresh(Accumulator& a, const Network& n, int at) {
    // Room for 64 squares and every hand feature, 224 in all.
    int features[64 + 2 * 5 * NETWORK_HAND_DEPTH];
    for (int p = 0; p < 2; ++p) {
        const int count = active_features(p, features);
        // Columns in groups, so that the vector code reads the bias once.
        update(n.feature_bias, a.v[p], n, features, count < 16 ? count : 16, nullptr, 0);
        // Continues in place from the first group: 40 features go in as 16, 16 and 8.
        for (int k = 16; k < count; k += 16)
            update(a.v[p], a.v[p], n, features + k, count - k < 16 ? count - k : 16, nullptr, 0);
    }
    // The values come from the board itself, so the stamp is right whatever path led here.
    mark(a, at);
}

// child = parent changed by the record c.
void apply_change(const Accumulator& parent, Accumulator& child, const BoardChange& c, const Network& n) {
    for (int p = 0; p < 2; ++p) {
        int add[3], sub[3];
        int adds = 0, subs = 0;
        for (int k = 0; k < c.added_count; ++k) add[adds++] = board_feature(p, c.added_piece[k], c.added_square[k]);
        for (int k = 0; k < c.removed_count; ++k) sub[subs++] = board_feature(p, c.removed_piece[k], c.removed_square[k]);
        if (c.hand_piece && hands_counted()) {
            // Picks the threshold that was crossed. Going from 2 to 3 adds feature 3; going from 3
            // to 2 leaves a count of 2 and removes feature 2 + 1 = 3. Beyond 16 no feature
            // changes.
            const int n_feature = c.hand_step > 0 ? c.hand_count_after : c.hand_count_after + 1;
            if (n_feature >= 1 && n_feature <= NETWORK_HAND_DEPTH) {
                if (c.hand_step > 0)
                    add[adds++] = hand_feature(p, c.hand_piece, n_feature);
                else
                    sub[subs++] = hand_feature(p, c.hand_piece, n_feature);
            }
        }
        update(parent.v[p], child.v[p], n, add, adds, sub, subs);
    }
}

// Whether the accumulator at ply r was made in this search for the move
// that now stands at that ply.
inline bool current_at(int r) { return stack[r].epoch == epoch && stack[r].serial == board_changes[r].serial; }

// Assembles the bytes lowest first, so the result depends neither on the machine's byte order nor
// on alignment.
uint32_t read_u32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// In UCI mode the text goes out as an info string, which keeps it valid within the protocol.
void say(const char* format, const char* a, const char* b) {
    char text[600];
    std::snprintf(text, sizeof text, format, a, b);
    if (uci_mode)
        out_uci("info string %s\n", text);
    else
        out("%s\n", text);
}

}  // namespace

const char* parse_network(const unsigned char* data, size_t size, Network& net, int* variant_code) {
    if (size < 8 || std::memcmp(data, MAGIC, 8) != 0) return "not a network file";
    // The exact size is settled before any field is read, so all the reads below stay inside the
    // data.
    if (size != NETWORK_FILE_SIZE) return "the file has the wrong size";
    if (read_u32(data + 8) != NETWORK_FORMAT_VERSION) return "unknown format version";
    const uint32_t v = read_u32(data + 12);
    // Bughouse is refused as a file's variant because it has no slot of its own and plays with
    // crazyhouse's network.
    if (v >= SLOTS || v == VARIANT_BUGHOUSE) return "unknown variant";
    if (read_u32(data + 16) != NETWORK_INPUTS || read_u32(data + 20) != NETWORK_HIDDEN) return "the layers have other sizes";
    uint64_t h = 14695981039346656037ull;
    // 64-bit FNV-1a over everything except the closing 8 bytes, which hold the expected value,
    // lowest byte first.
    for (size_t i = 0; i + 8 < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    uint64_t stored = 0;
    for (int i = 7; i >= 0; --i) stored = stored << 8 | data[size - 8 + i];
    if (h != stored) return "the checksum does not match: the file is damaged";
    // Skips the 8 magic bytes and four 4-byte header fields. The reads that follow must keep the
    // file's order, as next16 simply moves p along.
    const unsigned char* p = data + 24;
    auto next16 = [&p]() {
        const int16_t x = static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
        p += 2;
        return x;
    };
    for (int16_t& w : net.feature_weights) w = next16();
    for (int16_t& w : net.feature_bias) w = next16();
    for (int16_t& w : net.output_weights) w = next16();
    net.output_bias = static_cast<int32_t>(read_u32(p));
    // The ranges are checked after net is filled, so a refusal leaves net overwritten;
    // *variant_code is set only on success. At the limit, 64 active columns and the bias reach 65
    // * 500 = 32500, just under the int16 maximum of 32767.
    for (int16_t w : net.feature_weights)
        if (w > NETWORK_FEATURE_LIMIT || w < -NETWORK_FEATURE_LIMIT) return "a weight is out of range";
    for (int16_t w : net.feature_bias)
        if (w > NETWORK_FEATURE_LIMIT || w < -NETWORK_FEATURE_LIMIT) return "a weight is out of range";
    for (int16_t w : net.output_weights)
        if (w > NETWORK_OUTPUT_LIMIT || w < -NETWORK_OUTPUT_LIMIT) return "a weight is out of range";
    *variant_code = static_cast<int>(v);
    return nullptr;
}

namespace {

const char* install(const unsigned char* data, size_t size, const char* name) {
    // Parsing goes into a fresh object, so a refused file leaves the slot's present network
    // untouched.
    auto net = std::make_unique<Network>();
    int v = 0;
    const char* problem = parse_network(data, size, *net, &v);
    if (problem) return problem;
    networks[v] = std::move(net);
    names[v] = name;
    ++epoch;  // accumulators of the old network are stale
    return nullptr;
}

}  // namespace

const char* load_network_file(const char* path) {
    // The built-in networks go in first; loaded later on first use, they would replace the network
    // from this file.
    if (!built_in_loaded) load_built_in_networks();
    const char* problem = "the file cannot be read";
    if (std::FILE* f = std::fopen(path, "rb")) {
        // Asks for one byte more than a valid file has, so that an overlong file shows up as a
        // wrong size instead of being cut to fit.
        std::unique_ptr<unsigned char[]> data(new unsigned char[NETWORK_FILE_SIZE + 1]);
        const size_t size = std::fread(data.get(), 1, NETWORK_FILE_SIZE + 1, f);
        std::fclose(f);
        problem = install(data.get(), size, path);
    }
    // A failure turns off the networks of all variants but unloads none of them.
    network_enabled = problem ? 0 : 1;
    return problem;
}

void load_built_in_networks() {
    // Set before the work, so the loading is not started again even if a network turns out
    // unusable.
    built_in_loaded = true;
#ifdef TARVO_NETWORK_AVX2
    network_simd = __builtin_cpu_supports("avx2") ? 1 : 0;
#endif
    for (int v = 0; v < SLOTS; ++v) {
        size_t size = 0;
        const unsigned char* data = built_in_network(v, &size);
        // A variant without built-in data keeps an empty slot and brings no message.
        if (!data) continue;
        if (const char* problem = install(data, size, built_in_network_name(v)))
            say("The built-in network %s cannot be used: %s", built_in_network_name(v), problem);
    }
}

const char* network_name(Variant v) {
    if (!built_in_loaded) load_built_in_networks();
    // The pointer refers to the slot's own string and holds only until that name is changed by a
    // load or an unload.
    return names[slot_of(v)].c_str();
}

void unload_network(Variant v) {
    // With the slot empty, network_active turns false for this variant and evaluate falls back on
    // the hand-written evaluators.
    networks[slot_of(v)].reset();
    names[slot_of(v)].clear();
}

// The order matters: the built-in networks are loaded on demand only when the style and the switch
// call for one.
bool network_active() { return play_style == STYLE_STRONG && network_enabled && current_network() != nullptr; }

void network_new_search() {
    const Network* n = network_active() ? current_network() : nullptr;
    // Without a network the moves need not keep records, so tracking is switched off as well.
    board_change_tracking = n != nullptr;
    if (!n || ply < 0 || ply > MAX_PLY) return;
    ++epoch;
    // Records with a lower serial were made before this search and may not extend the root
    // accumulator.
    epoch_first_serial = board_change_serial + 1;
    base_ply = ply;
    base_game_ply = game_ply;
    base_hash = game_hashes[game_ply];
    refresh(stack[ply], *n, ply);
}

int network_evaluate() {
    const Network* n = current_network();
    if (!n) return 0;
    const int q = ply < 0 ? 0 : ply > MAX_PLY ? MAX_PLY : ply;
    Accumulator& a = stack[q];
    // The serial check alone is not enough. An accumulator filled in passing has a current serial
    // and epoch, but its hash, hold and side may be left from an earlier use.
    const bool ready =
        current_at(q) && a.hash == hash && a.hold == hold_hash && a.side == side_to_move;
    if (!ready) {
        // The nearest accumulator of the search path below, reached from it
        // by records made in this search, one after the other.
        int r = q;
        // Records can lead here only from the root, so the ply must lie above it and the game must
        // still stand at the position the search began from.
        bool chained = board_change_tracking && q > base_ply && game_ply == base_game_ply &&
                       game_hashes[game_ply] == base_hash;
        if (chained) {
            // Walks down to the nearest usable accumulator, stopping at the root at the latest.
            r = q - 1;
            while (r > base_ply && !current_at(r)) --r;
            // A record older than the one below it belongs to a move since
            // taken back, and one from before the search to another path.
            chained = current_at(r) && board_changes[r + 1].serial >= epoch_first_serial;
            // Serials must rise with every ply. The root's own record is left out of the
            // comparison, since the epoch_first_serial test already covers the step above it.
            for (int k = r + 1; chained && k <= q; ++k)
                if (k - 1 > base_ply) chained = board_changes[k].serial > board_changes[k - 1].serial;
        }
        if (chained) {
            // With a usable accumulator at ply 4 and the position at ply 7, records 5, 6 and 7 are
            // applied in turn. The plies between are stored too, so sibling moves can start from
            // them.
            for (int k = r + 1; k <= q; ++k) {
                apply_change(stack[k - 1], stack[k], board_changes[k], *n);
                stack[k].serial = board_changes[k].serial;
                stack[k].epoch = epoch;
            }
            // Only the last accumulator matches the board, so only it receives the hash, hold and
            // side.
            mark(a, q);
        } else {
            refresh(a, *n, q);
        }
    }
    const int us = side_to_move == WHITE ? 0 : 1;
    // The side to move goes first, matching the order of the output weights, so the score is
    // already from its point of view.
    return score_of(output_sum(a.v[us], a.v[1 - us], *n), *n);
}

int network_evaluate_reference() {
    const Network* n = current_network();
    if (!n) return 0;
    int features[64 + 2 * 5 * NETWORK_HAND_DEPTH];
    // Sums in int32 cannot wrap as the int16 accumulators could, so an overflow there would show
    // as a difference between the two scores.
    int32_t acc[2][NETWORK_HIDDEN];
    for (int p = 0; p < 2; ++p) {
        const int count = active_features(p, features);
        for (int i = 0; i < NETWORK_HIDDEN; ++i) {
            int32_t x = n->feature_bias[i];
            for (int k = 0; k < count; ++k) x += n->feature_weights[features[k] * NETWORK_HIDDEN + i];
            acc[p][i] = x;
        }
    }
    const int us = side_to_move == WHITE ? 0 : 1;
    int64_t sum = 0;
    for (int i = 0; i < NETWORK_HIDDEN; ++i) {
        const int32_t a = acc[us][i] < 0 ? 0 : acc[us][i] > NETWORK_QA ? NETWORK_QA : acc[us][i];
        const int32_t b = acc[1 - us][i] < 0 ? 0 : acc[1 - us][i] > NETWORK_QA ? NETWORK_QA : acc[1 - us][i];
        sum += a * n->output_weights[i] + b * n->output_weights[NETWORK_HIDDEN + i];
    }
    // Shares score_of with the fast path, so bias, scaling and limits cannot differ and a mismatch
    // points to the sums.
    return score_of(static_cast<int32_t>(sum), *n);
}

}  // namespace tarvo

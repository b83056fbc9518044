// Fuzz target: a learn file from the input, opened with the others, loaded
// into the second transposition table, then used by a short decision (which
// loads it again and learns its own result) and written by learn_position.
// The decision must play a legal move, and a file the engine writes must
// keep its header within the ring.
//
// Input: one byte choosing the variant (its distance from '0' mod 5:
// normal, crazyhouse, bughouse, suicide, losers), one choosing the position
// (mod 2: the start position, or an open game), then the learn file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "board/position.h"
#include "board/setup.h"
#include "book/learning.h"
#include "control/clock.h"
#include "control/driver.h"
#include "control/game_record.h"
#include "core/decision_state.h"
#include "fuzz_support.h"
#include "search/root_search.h"

using namespace tarvo;

namespace {

constexpr Variant VARIANTS[5] = {VARIANT_NORMAL, VARIANT_CRAZYHOUSE, VARIANT_BUGHOUSE, VARIANT_SUICIDE,
                                 VARIANT_LOSERS};
constexpr const char* OPEN_GAME = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -";

// The learn file a variant reads.
const char* learn_file_name(Variant v) {
    switch (v) {
        case VARIANT_CRAZYHOUSE:
        case VARIANT_BUGHOUSE: return "bug.lrn";
        case VARIANT_SUICIDE: return "suicide.lrn";
        case VARIANT_LOSERS: return "losers.lrn";
        default: return "standard.lrn";
    }
}

uint32_t get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// After learn_position a file the engine did not open for writing (left
// alone as damaged, or read-only) is byte for byte the one written from the
// input; any other is that file or one with a header within the ring and no
// record past it.
void check_learn_file(const char* name, bool writable, const uint8_t* written, size_t written_size) {
    std::FILE* file = std::fopen(name, "rb");
    if (!file) fuzz::fail("the learn file has gone");
    std::vector<unsigned char> bytes;
    for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(file);
    if (bytes.size() == written_size && std::equal(bytes.begin(), bytes.end(), written)) return;
    if (!writable) fuzz::fail("a learn file the engine left alone has changed");
    if (bytes.size() < LEARN_HEADER_SIZE) fuzz::fail("a written learn file without its header");
    const uint32_t count = get32(bytes.data()), slot = get32(bytes.data() + 4);
    if (count > LEARN_CAPACITY) fuzz::fail("a record count beyond the ring");
    if (slot > LEARN_CAPACITY) fuzz::fail("a last slot beyond the ring");
    if (bytes.size() > LEARN_HEADER_SIZE + static_cast<size_t>(LEARN_RECORD_SIZE) * LEARN_CAPACITY)
        fuzz::fail("a learn file longer than its ring");
}

void decide_and_check() {
    max_depth = fuzz::FUZZ_MAX_DEPTH;
    fixed_move_time = 2 * fuzz::FUZZ_MOVE_TIME_CS;  // over the time below which nothing is loaded
    const Move move = decide_move();
    ply = 0;
    if (move.target != 0 && !fuzz::is_legal_move(move)) fuzz::fail("the decision chose an illegal move");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_engine_quietly(argc, argv);
    fuzz::save_engine_state();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InPrivateFolder here;
    if (size < 2) return 0;
    fuzz::restore_engine_state();
    const Variant v = VARIANTS[static_cast<uint8_t>(data[0] - '0') % 5];
    variant = v;
    select_piece_values(v);
    if (data[1] % 2) {
        set_up_position(OPEN_GAME);
    } else {
        reset_game();
        compute_hashes();
        clear_game_record();
    }
    book_ply = 50;  // no book move: the decision searches

    close_learn_files();
    fuzz::write_file(learn_file_name(v), data + 2, size - 2);
    open_learn_files();
    const int file_index = v == VARIANT_NORMAL ? 0 : v == VARIANT_SUICIDE ? 2 : v == VARIANT_LOSERS ? 3 : 1;
    const bool writable = learn_files[file_index] && learn_file_writable[file_index];
    load_learned();
    decide_and_check();
    learn_position(root_score, root_best_index < 0 ? 0 : root_best_index, completed_depth);
    check_learn_file(learn_file_name(v), writable, data + 2, size - 2);
    load_learned();
    decide_and_check();
    return 0;
}

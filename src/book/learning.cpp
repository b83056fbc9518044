// The learn files: an 8-byte header (record count, slot last written) and a
// ring of 20-byte little-endian records.
#include "book/learning.h"

#include <cstdint>

#include "board/position.h"
#include "config/config.h"
#include "interface/output.h"
#include "search/tt.h"

namespace tarvo {

std::FILE* learn_files[4];

namespace {

struct LearnFile {
    const char* name;
    const char* word;  // in the start-up messages
};
constexpr LearnFile LEARN_FILES[4] = {
    {"standard.lrn", "standard"}, {"bug.lrn", "crazyhouse"}, {"suicide.lrn", "suicide"}, {"losers.lrn", "losers"}};

std::FILE* variant_file() {
    switch (variant) {
        case VARIANT_CRAZYHOUSE:
        case VARIANT_BUGHOUSE: return learn_files[1];
        case VARIANT_SUICIDE: return learn_files[2];
        case VARIANT_LOSERS: return learn_files[3];
        default: return learn_files[0];
    }
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// A header word, 0 when it cannot be read; kept inside 0..LEARN_CAPACITY so
// that a damaged header can never send a record past the ring.
int read_header_word(std::FILE* file, long offset) {
    uint8_t bytes[4];
    if (std::fseek(file, offset, SEEK_SET) != 0 || std::fread(bytes, 1, 4, file) != 4) return 0;
    const int32_t v = static_cast<int32_t>(get32(bytes));
    return v < 0 ? 0 : v > LEARN_CAPACITY ? LEARN_CAPACITY : v;
}

}  // namespace

void open_learn_files() {
    for (int i = 0; i < 4; ++i) {
        learn_files[i] = std::fopen(LEARN_FILES[i].name, "rb+");
        if (learn_files[i]) continue;
        out("No %s learn file.\n", LEARN_FILES[i].word);
        std::FILE* created = std::fopen(LEARN_FILES[i].name, "wb+");
        if (!created) {
            out("Error creating %s learn file.\n", LEARN_FILES[i].word);
            continue;
        }
        std::fclose(created);
        learn_files[i] = std::fopen(LEARN_FILES[i].name, "rb+");
        if (!learn_files[i]) out("Error creating %s learn file.\n", LEARN_FILES[i].word);
    }
}

void close_learn_files() {
    for (auto& file : learn_files) {
        if (file) std::fclose(file);
        file = nullptr;
    }
}

void learn_position(int score, int move_index, int depth) {
    out("Learning score: %d  best: %d  depth:%d  hash: %X\n", score, move_index, depth, hash);
    std::FILE* file = variant_file();
    if (!file) return;
    int count = read_header_word(file, 0);
    int slot = read_header_word(file, 4);
    if (count < LEARN_CAPACITY) ++count;
    slot = slot >= LEARN_CAPACITY ? 1 : slot + 1;
    uint8_t header[LEARN_HEADER_SIZE];
    put32(header, static_cast<uint32_t>(count));
    put32(header + 4, static_cast<uint32_t>(slot));
    uint8_t record[LEARN_RECORD_SIZE] = {};
    // Depth in bits 0-6 (deeper searches are kept at the largest depth the
    // field holds), bit 7 for black to move.
    const int kept_depth = depth < 0 ? 0 : depth > 127 ? 127 : depth;
    record[0] = static_cast<uint8_t>(kept_depth | (side_to_move == BLACK ? 128 : 0));
    record[4] = static_cast<uint8_t>(move_index & 255);
    put32(record + 8, hash);
    put32(record + 12, hold_hash);
    put32(record + 16, static_cast<uint32_t>(score));
    if (std::fseek(file, 0, SEEK_SET) == 0) std::fwrite(header, 1, sizeof header, file);
    if (std::fseek(file, LEARN_HEADER_SIZE + static_cast<long>(LEARN_RECORD_SIZE) * (slot - 1), SEEK_SET) == 0)
        std::fwrite(record, 1, sizeof record, file);
    std::fflush(file);
}

void load_learned() {
    std::FILE* file = variant_file();
    if (!file || !tt_table2 || tt_size <= 0) return;
    const int count = read_header_word(file, 0);
    if (std::fseek(file, LEARN_HEADER_SIZE, SEEK_SET) != 0) return;
    const int bound = (variant == VARIANT_SUICIDE || variant == VARIANT_LOSERS) ? BOUND_UPPER : BOUND_EXACT;
    for (int r = 0; r < count; ++r) {
        uint8_t record[LEARN_RECORD_SIZE];
        if (std::fread(record, 1, sizeof record, file) != sizeof record) break;  // the rest is missing
        // A root score lies strictly inside the mate scores: a mate comes at
        // ply 2 at the earliest. Anything beyond is no searched score, and
        // read back it would pass for a mate next to the root.
        const int32_t score = static_cast<int32_t>(get32(record + 16));
        if (score > MATE - 2 || score < 2 - MATE) continue;
        const uint32_t key = get32(record + 8);
        TTEntry& e = tt_table2[key % static_cast<uint32_t>(tt_size)];
        const int depth7 = record[0] & 127;
        e.depth = static_cast<int8_t>(depth7 >= 64 ? depth7 - 128 : depth7);
        e.move_index = record[4];
        e.hash = key;
        e.hold_hash = get32(record + 12);
        e.score = score;
        e.flags = static_cast<uint8_t>((record[0] >> 7) | (bound << 2));
    }
}

}  // namespace tarvo

// The learn files: an 8-byte header (record count, slot last written) and a
// ring of 20-byte little-endian records. Which files are written, read or
// left alone is said in learning.h.
#include "book/learning.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstring>

#include "board/position.h"
#include "core/data_files.h"
#include "core/output.h"
#include "core/platform.h"
#include "core/settings.h"
#include "search/tt.h"

namespace tarvo {

std::FILE* learn_files[4];
int learn_file_writable[4];
int learning_enabled = 1;

namespace {

struct LearnFile {
    const char* name;
    const char* word;  // in the start-up messages
};
constexpr LearnFile LEARN_FILES[4] = {
    {"standard.lrn", "standard"}, {"bug.lrn", "crazyhouse"}, {"suicide.lrn", "suicide"}, {"losers.lrn", "losers"}};

// The files' paths in learn_folder (their bare names in the working folder).
char learn_paths[4][DATA_PATH_SIZE];

// Room for the reason in a message.
constexpr size_t REASON_SIZE = 160;

// Records are read in blocks of this many (the streams are unbuffered).
constexpr int BLOCK_RECORDS = 512;
uint8_t record_block[BLOCK_RECORDS * LEARN_RECORD_SIZE];

int variant_file_index() {
    switch (variant) {
        case VARIANT_CRAZYHOUSE:
        case VARIANT_BUGHOUSE: return 1;
        case VARIANT_SUICIDE: return 2;
        case VARIANT_LOSERS: return 3;
        default: return 0;
    }
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// A sound file as its header and length describe it.
struct LearnHeader {
    int64_t size;     // bytes
    int64_t records;  // whole records after the header
    int count;        // records counted by the header
    int slot;         // slot last written, 0 for none
    uint8_t bytes[LEARN_HEADER_SIZE];  // the header as read (0 in an empty file)
};

// Checks the open file against the rules of learning.h. True for a sound
// file, with its header in h; otherwise false, and why completes the line
// "Learn file NAME ...".
bool check_learn_file(std::FILE* file, LearnHeader& h, char* why) {
    h = LearnHeader{};
    h.size = regular_file_size(file);
    if (h.size < 0) {
        std::snprintf(why, REASON_SIZE, "is not a regular file");
        return false;
    }
    if (h.size == 0) return true;  // a new file
    if (h.size < LEARN_HEADER_SIZE) {
        std::snprintf(why, REASON_SIZE, "is damaged (%" PRId64 " bytes, too short for its %d-byte header)", h.size,
                      LEARN_HEADER_SIZE);
        return false;
    }
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(h.bytes, 1, LEARN_HEADER_SIZE, file) != LEARN_HEADER_SIZE) {
        if (std::ferror(file))
            std::snprintf(why, REASON_SIZE, "cannot be read (%s)", last_error_text());
        else
            std::snprintf(why, REASON_SIZE, "is damaged (its header is cut short)");
        std::clearerr(file);
        return false;
    }
    const int32_t count = static_cast<int32_t>(get32(h.bytes));
    const int32_t slot = static_cast<int32_t>(get32(h.bytes + 4));
    const int64_t body = h.size - LEARN_HEADER_SIZE;
    h.records = body / LEARN_RECORD_SIZE;
    if (count < 0 || count > LEARN_CAPACITY)
        std::snprintf(why, REASON_SIZE, "is damaged (header counts %d records, the ring holds %d)", count,
                      LEARN_CAPACITY);
    else if (slot < 0 || slot > LEARN_CAPACITY)
        std::snprintf(why, REASON_SIZE, "is damaged (header's last slot is %d, the ring has %d)", slot,
                      LEARN_CAPACITY);
    else if (body % LEARN_RECORD_SIZE != 0)
        std::snprintf(why, REASON_SIZE, "is damaged (%" PRId64 " bytes are no %d-byte header and whole %d-byte records)",
                      h.size, LEARN_HEADER_SIZE, LEARN_RECORD_SIZE);
    else if (h.records > LEARN_CAPACITY)
        std::snprintf(why, REASON_SIZE, "is damaged (%" PRId64 " records, more than the ring of %d)", h.records,
                      LEARN_CAPACITY);
    else if (h.records < count)
        std::snprintf(why, REASON_SIZE, "is damaged (header counts %d records, the file holds %" PRId64 ")", count,
                      h.records);
    else if (count < LEARN_CAPACITY ? slot != count : slot == 0)
        // The ring fills slots 1, 2, ... in turn, so until it is full the
        // last slot is the count; once full it is any slot.
        std::snprintf(why, REASON_SIZE, "is damaged (header's last slot %d does not go with its %d records)", slot,
                      count);
    else {
        h.count = count;
        h.slot = slot;
        return true;
    }
    return false;
}

// The depth of a record: bits 0-6 of its first byte as a signed 7-bit number
// (the file layout), so that 64..127 read as -64..-1.
int record_depth(uint8_t first) {
    const int d = first & 127;
    return d >= 64 ? d - 128 : d;
}

// The one check of what a record gives the search, for the records loaded
// and for those about to be written. True when the search can use it;
// otherwise false, with the reason in why (when why is not null).
// - The score is a root score, which lies strictly inside the mate scores: a
//   mate comes at ply 2 at the earliest. Anything beyond is no searched
//   score; read back it would pass for a mate next to the root, and near the
//   ends of the int range it would overflow the driver's windows.
// - The depth is that of a root search, 1..LEARN_MAX_DEPTH. 0 is no search,
//   and a negative depth (64..127 in the field) is of no use to the search.
// The move index and the side bit can take any value (255 is no move); the
// reserved bytes are not looked at, since writers were only asked to clear
// them; the bound kind is not in the record but the variant's.
bool usable_record(int depth, int64_t score, char* why) {
    if (score > MATE - 2 || score < 2 - MATE) {
        if (why) std::snprintf(why, REASON_SIZE, "score %" PRId64 " lies beyond the mate range", score);
        return false;
    }
    if (depth < 1 || depth > LEARN_MAX_DEPTH) {
        if (why) std::snprintf(why, REASON_SIZE, "depth %d is no depth of a search", depth);
        return false;
    }
    return true;
}

// Reads up to n records from slot first (1..) into record_block; returns the
// number read whole.
int read_records(std::FILE* file, int first, int n) {
    if (std::fseek(file, LEARN_HEADER_SIZE + static_cast<long>(LEARN_RECORD_SIZE) * (first - 1), SEEK_SET) != 0)
        return 0;
    const int got = static_cast<int>(std::fread(record_block, LEARN_RECORD_SIZE, static_cast<size_t>(n), file));
    std::clearerr(file);
    return got;
}

bool write_at(std::FILE* file, long offset, const uint8_t* data, size_t length) {
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fwrite(data, 1, length, file) == length &&
           std::fflush(file) == 0;
}

// A file that is not sound is closed and never touched again in this run.
void leave_alone(int i, const char* why) {
    out("Learn file %s %s; it is left alone and nothing is learnt into it.\n", learn_paths[i], why);
    if (learn_files[i]) std::fclose(learn_files[i]);
    learn_files[i] = nullptr;
    learn_file_writable[i] = 0;
}

// After a failed write nothing more is written; a file put back as it was is
// still read, one that could not be is closed.
void stop_learning(int i, const char* reason, bool restored) {
    if (restored) {
        out("Learn file %s could not be written (%s); it is left as it was and nothing more is learnt into it.\n",
            learn_paths[i], reason);
        learn_file_writable[i] = 0;
        return;
    }
    out("Learn file %s could not be written (%s) nor put back as it was; nothing more is read from it or learnt "
        "into it.\n",
        learn_paths[i], reason);
    std::fclose(learn_files[i]);
    learn_files[i] = nullptr;
    learn_file_writable[i] = 0;
}

// At start-up: one line when records of a sound file cannot be used.
void report_unusable_records(int i, const LearnHeader& h) {
    int unusable = 0, first_slot = 0;
    char first_why[REASON_SIZE] = "";
    for (int done = 0; done < h.count;) {
        const int n = read_records(learn_files[i], done + 1, std::min(BLOCK_RECORDS, h.count - done));
        if (n <= 0) break;
        for (int k = 0; k < n; ++k) {
            const uint8_t* record = record_block + LEARN_RECORD_SIZE * k;
            char why[REASON_SIZE];
            if (usable_record(record_depth(record[0]), static_cast<int32_t>(get32(record + 16)), why)) continue;
            if (unusable++ == 0) {
                first_slot = done + k + 1;
                std::memcpy(first_why, why, sizeof first_why);
            }
        }
        done += n;
    }
    if (unusable == 1)
        out("Learn file %s has 1 record that cannot be used (slot %d: %s); it is skipped.\n", learn_paths[i],
            first_slot, first_why);
    else if (unusable > 1)
        out("Learn file %s has %d records that cannot be used (the first, slot %d: %s); they are skipped.\n",
            learn_paths[i], unusable, first_slot, first_why);
}

}  // namespace

void open_learn_files() {
    for (int i = 0; i < 4; ++i) {
        learn_files[i] = nullptr;
        learn_file_writable[i] = 0;
        char* const name = learn_paths[i];
        if (!join_path(name, learn_folder, LEARN_FILES[i].name)) {
            out("The path of the %s learn file is too long; nothing is learnt into it.\n", LEARN_FILES[i].word);
            continue;
        }
        char reason[REASON_SIZE] = "";  // why a file that is there cannot be written
        std::FILE* file = std::fopen(name, "rb+");
        if (!file && last_error_was_missing_file()) {
            out("No %s learn file.\n", LEARN_FILES[i].word);
            // "x": made only while still missing, so that no file of the
            // user's is ever emptied.
            std::FILE* created = std::fopen(name, "wbx");
            if (created) {
                std::fclose(created);
                file = std::fopen(name, "rb+");
            }
            if (!file) {
                out("Error creating %s learn file.\n", LEARN_FILES[i].word);
                continue;
            }
        } else if (!file) {
            // There, but not to be written: it is read at most.
            std::snprintf(reason, sizeof reason, "%s", last_error_text());
            file = std::fopen(name, "rb");
            if (!file) {
                out("Learn file %s cannot be read or written (%s); it is left alone and nothing is learnt into it.\n",
                    name, reason);
                continue;
            }
            if (regular_file_size(file) < 0) {  // a folder, for one
                std::fclose(file);
                out("Learn file %s cannot be written (%s); it is left alone and nothing is learnt into it.\n", name,
                    reason);
                continue;
            }
        }
        // Unbuffered, so that a write either reaches the file or fails at
        // once, with nothing left in a buffer to be written later.
        std::setvbuf(file, nullptr, _IONBF, 0);
        learn_files[i] = file;
        learn_file_writable[i] = reason[0] == '\0' ? 1 : 0;
        LearnHeader h;
        char why[REASON_SIZE];
        if (!check_learn_file(file, h, why)) {
            leave_alone(i, why);
            continue;
        }
        if (!learn_file_writable[i])
            out("Learn file %s cannot be written (%s); it is only read, and nothing is learnt into it.\n", name,
                reason);
        report_unusable_records(i, h);
    }
}

void close_learn_files() {
    for (int i = 0; i < 4; ++i) {
        if (learn_files[i]) std::fclose(learn_files[i]);
        learn_files[i] = nullptr;
        learn_file_writable[i] = 0;
    }
}

void learn_position(int score, int move_index, int depth) {
    if (!learning_enabled) return;
    out("Learning score: %d  best: %d  depth:%d  hash: %X\n", score, move_index, depth, hash);
    const int i = variant_file_index();
    std::FILE* file = learn_files[i];
    if (!file || !learn_file_writable[i]) return;
    // Deeper searches are kept at the deepest the field reads back.
    const int kept_depth = depth > LEARN_MAX_DEPTH ? LEARN_MAX_DEPTH : depth;
    char why[REASON_SIZE];
    if (!usable_record(kept_depth, score, why)) {
        out("Not learnt: %s.\n", why);
        return;
    }
    LearnHeader h;
    if (!check_learn_file(file, h, why)) {  // changed since start-up
        leave_alone(i, why);
        return;
    }
    const int count = h.count < LEARN_CAPACITY ? h.count + 1 : LEARN_CAPACITY;
    const int slot = h.slot >= LEARN_CAPACITY ? 1 : h.slot + 1;
    uint8_t header[LEARN_HEADER_SIZE];
    put32(header, static_cast<uint32_t>(count));
    put32(header + 4, static_cast<uint32_t>(slot));
    uint8_t record[LEARN_RECORD_SIZE] = {};
    record[0] = static_cast<uint8_t>(kept_depth | (side_to_move == BLACK ? 128 : 0));
    // An index the byte cannot hold is written as no move, not cut to another move's.
    record[4] = static_cast<uint8_t>(move_index >= 0 && move_index < 255 ? move_index : 255);
    put32(record + 8, hash);
    put32(record + 12, hold_hash);
    put32(record + 16, static_cast<uint32_t>(score));

    // The slot is 1..50000 and at most one past the records there, so the
    // record lands inside the ring and leaves no gap. It is written before
    // the header: a write that stops in between leaves the old header over
    // one record more, still a sound file.
    const long offset = LEARN_HEADER_SIZE + static_cast<long>(LEARN_RECORD_SIZE) * (slot - 1);
    const bool in_place = offset + LEARN_RECORD_SIZE <= h.size;
    uint8_t old_record[LEARN_RECORD_SIZE];
    char reason[REASON_SIZE];
    if (in_place && (std::fseek(file, offset, SEEK_SET) != 0 ||
                     std::fread(old_record, 1, sizeof old_record, file) != sizeof old_record)) {
        std::snprintf(reason, sizeof reason, "%s", std::ferror(file) ? last_error_text() : "cut short");
        std::clearerr(file);
        stop_learning(i, reason, true);  // nothing written yet
        return;
    }
    const bool record_written = write_at(file, offset, record, sizeof record);
    if (record_written && write_at(file, 0, header, sizeof header)) return;

    // Undo: the old header (when the header write failed) and the old record,
    // or the old length when the record was appended.
    std::snprintf(reason, sizeof reason, "%s", last_error_text());
    std::clearerr(file);
    bool restored = true;
    if (record_written && h.size >= LEARN_HEADER_SIZE) restored = write_at(file, 0, h.bytes, sizeof h.bytes);
    if (in_place)
        restored = write_at(file, offset, old_record, sizeof old_record) && restored;
    else
        restored = truncate_file(file, h.size) && restored;
    std::clearerr(file);
    stop_learning(i, reason, restored);
}

void load_learned() {
    if (!learning_enabled) return;
    const int i = variant_file_index();
    std::FILE* file = learn_files[i];
    if (!file || !tt_table2 || tt_size <= 0) return;
    LearnHeader h;
    char why[REASON_SIZE];
    if (!check_learn_file(file, h, why)) {  // changed since start-up
        leave_alone(i, why);
        return;
    }
    const int bound = (variant == VARIANT_SUICIDE || variant == VARIANT_LOSERS) ? BOUND_UPPER : BOUND_EXACT;
    for (int done = 0; done < h.count;) {
        const int n = read_records(file, done + 1, std::min(BLOCK_RECORDS, h.count - done));
        if (n <= 0) break;  // the rest cannot be read
        for (int k = 0; k < n; ++k) {
            const uint8_t* record = record_block + LEARN_RECORD_SIZE * k;
            const int depth = record_depth(record[0]);
            const int32_t score = static_cast<int32_t>(get32(record + 16));
            if (!usable_record(depth, score, nullptr)) continue;
            const uint32_t key = get32(record + 8);
            TTEntry& e = tt_table2[key % static_cast<uint32_t>(tt_size)];
            e.depth = static_cast<int8_t>(depth);
            e.move_index = record[4] == 255 ? NO_MOVE_INDEX : record[4];
            e.hash = key;
            e.hold_hash = get32(record + 12);
            e.score = score;
            e.flags = static_cast<uint8_t>((record[0] >> 7) | (bound << 2));
        }
        done += n;
    }
}

}  // namespace tarvo

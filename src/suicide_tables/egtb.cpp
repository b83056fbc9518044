// Suicide endgame tables: the table memory, the probe with its symmetries and
// its cache of three-piece tables, and the table files.
#include "suicide_tables/egtb.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/position.h"
#include "core/data_files.h"
#include "core/output.h"

namespace tarvo {

int egtb_available = 0;
uint32_t egtb_probes;
uint32_t egtb_hits;

int8_t* two_piece_tables = nullptr;
int8_t* three_piece_cache = nullptr;
CacheSlot cache_slots[CACHE_SLOTS];
int cache_stamp = 0;
int build_key = -1;
int8_t* build_table = nullptr;
uint8_t three_piece_refused[THREE_PIECE_KEYS];

namespace {

constexpr const char* TWO_PIECE_FILE = "stb/2pieces.bin";

// The largest win is 126 (the side to move wins at once), so no table holds
// the byte 127; a file of other content shows it almost at once.
constexpr int8_t NO_RESULT_BYTE = 127;

bool holds_only_results(const int8_t* table, int size) {
    return std::memchr(table, static_cast<unsigned char>(NO_RESULT_BYTE), static_cast<size_t>(size)) == nullptr;
}

void empty_cache() {
    for (CacheSlot& slot : cache_slots) slot = {-1, 0};
    cache_stamp = 0;
    std::memset(three_piece_refused, 0, sizeof three_piece_refused);
}

// Offset of a one-against-one position: first and second piece with their
// table squares, t = 1 when the first piece's side is to move.
int two_piece_offset(int first, int first_sq, int second, int second_sq, int t) {
    int k = PAIR_INDEX[PIECE_TYPE[first]][PIECE_TYPE[second]];
    if (k < 0) {
        // The block is kept with the lower type first: exchange the roles.
        // When the new first piece is a pawn it must move up the board as
        // white pawns do in the table, so the board is turned round.
        int code = first, sq = first_sq;
        first = second, first_sq = second_sq;
        second = code, second_sq = sq;
        t = 1 - t;
        if (PIECE_TYPE[first] == TYPE_PAWN) {
            first_sq = ROTATE180[first_sq];
            second_sq = ROTATE180[second_sq];
        }
        k = PAIR_INDEX[PIECE_TYPE[first]][PIECE_TYPE[second]];
    }
    int h = HALF_INDEX[first_sq];
    if (h < 0) {
        // Only files a-d are stored for the first piece: mirror the board.
        first_sq = MIRROR_FILE[first_sq];
        second_sq = MIRROR_FILE[second_sq];
        h = HALF_INDEX[first_sq];
    }
    return k * TWO_PIECE_BLOCK_SIZE + t * 2048 + h * 64 + second_sq;
}

// Offset of a one-against-two position (squares already turned when the
// colours were exchanged); the pair goes into type order.
int three_piece_offset(int single, int single_sq, int first, int first_sq, int second, int second_sq,
                       int t, int* table_key, int* pieces) {
    if (PAIR_INDEX[PIECE_TYPE[first]][PIECE_TYPE[second]] < 0) {
        int code = first, sq = first_sq;
        first = second, first_sq = second_sq;
        second = code, second_sq = sq;
    }
    int h = HALF_INDEX[single_sq];
    if (h < 0) {
        single_sq = MIRROR_FILE[single_sq];
        first_sq = MIRROR_FILE[first_sq];
        second_sq = MIRROR_FILE[second_sq];
        h = HALF_INDEX[single_sq];
    }
    *table_key = PIECE_TYPE[single] * 64 + PIECE_TYPE[first] * 8 + PIECE_TYPE[second];
    pieces[0] = single;
    pieces[1] = first;
    pieces[2] = second;
    return t * 131072 + h * 4096 + first_sq * 64 + second_sq;
}

// Reads the open two-piece file (at path) into two_piece_tables; false, with a line
// that says why, unless it holds exactly the tables.
bool read_two_piece_file(FILE* file, const char* path) {
    const size_t got = std::fread(two_piece_tables, 1, TWO_PIECE_TABLES_SIZE, file);
    if (std::ferror(file)) {
        out("Error reading %s\n", path);
        return false;
    }
    if (got != static_cast<size_t>(TWO_PIECE_TABLES_SIZE)) {
        out("%s is shorter than the tables (86016 bytes) and is not used.\n", path);
        return false;
    }
    if (std::fgetc(file) != EOF) {
        out("%s is longer than the tables (86016 bytes) and is not used.\n", path);
        return false;
    }
    if (!holds_only_results(two_piece_tables, TWO_PIECE_TABLES_SIZE)) {
        out("%s holds bytes that are no table results and is not used.\n", path);
        return false;
    }
    return true;
}

}  // namespace

int egtb_allocate() {
    if (!two_piece_tables) {
        two_piece_tables = static_cast<int8_t*>(std::malloc(TWO_PIECE_TABLES_SIZE));
        if (two_piece_tables) std::memset(two_piece_tables, TB_UNKNOWN, TWO_PIECE_TABLES_SIZE);
    }
    if (!three_piece_cache) {
        three_piece_cache = static_cast<int8_t*>(std::malloc(THREE_PIECE_CACHE_SIZE));
        empty_cache();
    }
    return two_piece_tables && three_piece_cache;
}

void egtb_free() {
    std::free(two_piece_tables);
    std::free(three_piece_cache);
    two_piece_tables = nullptr;
    three_piece_cache = nullptr;
    empty_cache();
}

char table_folder[DATA_PATH_SIZE] = "";

namespace {

// A table file: name is its path under the data folders ("stb/..."); in the
// folder the interface named, the file is looked for without "stb/".
FILE* open_table_file(const char* name, char* path) {
    if (table_folder[0]) {
        const char* bare = std::strncmp(name, "stb/", 4) == 0 ? name + 4 : name;
        if (join_path(path, table_folder, bare))
            if (FILE* file = std::fopen(path, "rb")) return file;
    }
    return open_data_file(name, "rb", path);
}

}  // namespace

bool set_table_folder(const char* folder) {
    if (!set_folder(table_folder, folder)) return false;
    egtb_available = egtb_load();
    return true;
}

int egtb_load() {
    if (!egtb_allocate()) return 0;
    empty_cache();
    build_key = -1;
    char path[DATA_PATH_SIZE];
    FILE* file = open_table_file(TWO_PIECE_FILE, path);
    if (!file) return 0;
    const bool sound = read_two_piece_file(file, path);
    std::fclose(file);
    if (!sound) {
        // Taken for a missing file: nothing of it is trusted, and the memory
        // stays for a build.
        std::memset(two_piece_tables, TB_UNKNOWN, TWO_PIECE_TABLES_SIZE);
        return 0;
    }
    out("Two-piece suicide endgame tables preloaded (using %d kB of memory)\n", TWO_PIECE_TABLES_SIZE / 1024);
    out("Three-piece suicide endgame table cache %d kB\n", THREE_PIECE_CACHE_SIZE / 1024);
    return 1;
}

int egtb_locate(int count, const int* codes, const int* squares, int white_to_move, int* table_key,
                int* pieces) {
    int white_code[2] = {0, 0}, white_sq[2] = {0, 0}, black_code[2] = {0, 0}, black_sq[2] = {0, 0};
    int cw = 0, cb = 0;
    for (int j = 0; j < count; ++j) {
        if (codes[j] & 1) {
            // W1 is the first white piece met, W2 any later one.
            const int w = cw ? 1 : 0;
            white_code[w] = codes[j], white_sq[w] = squares[j];
            ++cw;
        } else {
            const int b = cb ? 1 : 0;
            black_code[b] = codes[j], black_sq[b] = squares[j];
            ++cb;
        }
    }
    const int s = white_to_move ? 1 : 0;
    if (cw == 1 && cb == 1) {
        *table_key = -1;
        return two_piece_offset(white_code[0], white_sq[0], black_code[0], black_sq[0], s);
    }
    if (cw == 1 && cb == 2)
        return three_piece_offset(white_code[0], white_sq[0], black_code[0], black_sq[0], black_code[1],
                                  black_sq[1], s, table_key, pieces);
    if (cw == 2 && cb == 1) {
        // Colours exchanged: black's single piece plays the role of white's.
        // Pawns then run the other way, so the board is turned round.
        int single_sq = black_sq[0], first_sq = white_sq[0], second_sq = white_sq[1];
        if (PIECE_TYPE[black_code[0]] == TYPE_PAWN || PIECE_TYPE[white_code[0]] == TYPE_PAWN ||
            PIECE_TYPE[white_code[1]] == TYPE_PAWN) {
            single_sq = ROTATE180[single_sq];
            first_sq = ROTATE180[first_sq];
            second_sq = ROTATE180[second_sq];
        }
        return three_piece_offset(black_code[0], single_sq, white_code[0], first_sq, white_code[1], second_sq,
                                  1 - s, table_key, pieces);
    }
    return -1;
}

const int8_t* three_piece_table(int key, const int* pieces) {
    if (key == build_key && build_table) return build_table;
    if (!three_piece_cache) return nullptr;
    ++cache_stamp;
    for (CacheSlot& slot : cache_slots)
        if (slot.key == key) {
            slot.stamp = cache_stamp;
            return three_piece_cache + (&slot - cache_slots) * THREE_PIECE_TABLE_SIZE;
        }
    // A file refused once is not read again: it would only be refused again,
    // with its message, at every probe of the combination.
    if (three_piece_refused[key]) return nullptr;
    // A miss: the least recently used slot (the first of equals) takes the file.
    int victim = 0;
    for (int j = 1; j < CACHE_SLOTS; ++j)
        if (cache_slots[j].stamp < cache_slots[victim].stamp) victim = j;
    int8_t* table = three_piece_cache + victim * THREE_PIECE_TABLE_SIZE;
    const int read = read_three_piece_file(pieces[0], pieces[1], pieces[2], table);
    if (read != 1) {
        // Left empty; a missing file is looked for again at the next look-up.
        cache_slots[victim].key = -1;
        if (read < 0) three_piece_refused[key] = 1;
        return nullptr;
    }
    cache_slots[victim] = {key, cache_stamp};
    return table;
}

int egtb_probe(int white_to_move) {
    // The scan meets the pieces in table-square order; four pieces are enough
    // to tell that no table covers the position.
    int codes[4], squares[4], count = 0;
    for (int n = 0; n < 64; ++n) {
        const int code = board[SQUARE64[n]];
        if (!is_piece(code)) continue;
        if (count == 4) return TB_UNKNOWN;
        codes[count] = code;
        squares[count] = n;
        ++count;
    }
    int key, pieces[3];
    const int offset = egtb_locate(count, codes, squares, white_to_move, &key, pieces);
    if (offset < 0) return TB_UNKNOWN;
    if (key < 0) return two_piece_tables ? two_piece_tables[offset] : TB_UNKNOWN;
    const int8_t* table = three_piece_table(key, pieces);
    return table ? table[offset] : TB_UNKNOWN;
}

void three_piece_file_name(int single, int first, int second, char* name) {
    std::memcpy(name, "stb/xxx.bin", 12);
    name[4] = PIECE_LETTERS[single];
    name[5] = PIECE_LETTERS[first];
    name[6] = PIECE_LETTERS[second];
}

int read_three_piece_file(int single, int first, int second, int8_t* dest) {
    char table_name[12], name[DATA_PATH_SIZE];
    three_piece_file_name(single, first, second, table_name);
    FILE* file = open_table_file(table_name, name);
    if (!file) return 0;
    for (int block = 0; block < THREE_PIECE_TABLE_SIZE / THREE_PIECE_FILE_BLOCK; ++block) {
        if (std::fread(dest + block * THREE_PIECE_FILE_BLOCK, 1, THREE_PIECE_FILE_BLOCK, file) !=
            static_cast<size_t>(THREE_PIECE_FILE_BLOCK)) {
            out("Error reading %s\n", name);
            std::fclose(file);
            return -1;
        }
    }
    const bool longer = std::fgetc(file) != EOF;
    std::fclose(file);
    if (longer) {
        out("%s is longer than a table (262144 bytes) and is not used.\n", name);
        return -1;
    }
    if (!holds_only_results(dest, THREE_PIECE_TABLE_SIZE)) {
        out("%s holds bytes that are no table results and is not used.\n", name);
        return -1;
    }
    return 1;
}

int write_three_piece_file(int single, int first, int second, const int8_t* src) {
    char name[12];
    three_piece_file_name(single, first, second, name);
    FILE* file = std::fopen(name, "wb");
    if (!file) return 0;
    for (int block = 0; block < THREE_PIECE_TABLE_SIZE / THREE_PIECE_FILE_BLOCK; ++block) {
        if (std::fwrite(src + block * THREE_PIECE_FILE_BLOCK, 1, THREE_PIECE_FILE_BLOCK, file) !=
            static_cast<size_t>(THREE_PIECE_FILE_BLOCK)) {
            out("Error writing %s\n", name);
            std::fclose(file);
            return 0;
        }
    }
    // The last blocks reach the disk only when the stream is closed.
    if (std::fclose(file) != 0) {
        out("Error writing %s\n", name);
        return 0;
    }
    // The file is new: whatever was refused under its name may be read now.
    three_piece_refused[PIECE_TYPE[single] * 64 + PIECE_TYPE[first] * 8 + PIECE_TYPE[second]] = 0;
    return 1;
}

}  // namespace tarvo

// The table generator: the literal passes, and the fast build that gives the
// same bytes and output from successor lists worked out once per table.
#include "suicide_tables/tb_build.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/make_move.h"
#include "board/move_gen.h"
#include "board/position.h"
#include "board/setup.h"
#include "core/data_files.h"
#include "core/output.h"
#include "core/platform.h"
#include "suicide_tables/egtb.h"

namespace tarvo {

namespace {

constexpr const char* TWO_PIECE_FILE = "stb/2pieces.bin";
constexpr int WIN_NOW = 126;
constexpr int LOST = -127;
// Child values this close to zero mean a win or loss so long that the
// magnitudes are about to run out.
constexpr int NEAR_ZERO = 9;

int as_white(int code) { return (code & 1) ? code : code - 1; }
int as_black(int code) { return (code & 1) ? code + 1 : code; }
int three_piece_key(int single, int first, int second) {
    return PIECE_TYPE[single] * 64 + PIECE_TYPE[first] * 8 + PIECE_TYPE[second];
}
// Tables keep the pair's piece of lower type first.
void order_pair(int* first, int* second) {
    if (PAIR_INDEX[PIECE_TYPE[*first]][PIECE_TYPE[*second]] < 0) {
        const int code = *first;
        *first = *second;
        *second = code;
    }
}
int table_square(int sq) { return sq % 12 - 2 + 8 * (sq / 12 - 2); }

// Calls visit(offset, side to move, squares) for every position of a table
// in the order of the passes: side to move black then white, then the
// squares of the pieces in order (codes[0] is the first or single piece).
// Positions are skipped unless the first piece stands on files a-d, the
// squares differ and pawns stand on ranks 2-7.
template <typename Visit>
void for_each_position(int count, const int* codes, Visit visit) {
    auto pawn_ok = [&](int j, int n) { return PIECE_TYPE[codes[j]] != TYPE_PAWN || (n >= 8 && n <= 55); };
    int n[3] = {0, 0, 0};
    for (int t = 0; t < 2; ++t)
        for (n[0] = 0; n[0] < 64; ++n[0]) {
            if (HALF_INDEX[n[0]] < 0 || !pawn_ok(0, n[0])) continue;
            for (n[1] = 0; n[1] < 64; ++n[1]) {
                if (n[1] == n[0] || !pawn_ok(1, n[1])) continue;
                if (count == 2) {
                    visit(t * 2048 + HALF_INDEX[n[0]] * 64 + n[1], t, n);
                    continue;
                }
                for (n[2] = 0; n[2] < 64; ++n[2]) {
                    if (n[2] == n[0] || n[2] == n[1] || !pawn_ok(2, n[2])) continue;
                    visit(t * 131072 + HALF_INDEX[n[0]] * 4096 + n[1] * 64 + n[2], t, n);
                }
            }
        }
}

// Pieces go into slots 1.. of an empty board in the order given.
void place_pieces(int count, const int* codes, const int* n, int side) {
    for (int j = 0; j < count; ++j) {
        const int sq = SQUARE64[n[j]];
        board[sq] = codes[j];
        piece_square[j + 1] = sq;
        square_slot[sq] = j + 1;
        slot_promoted[j + 1] = 0;
    }
    piece_count = count;
    ep_square = 0;
    side_to_move = side;
}

void remove_pieces(int count, const int* n) {
    for (int j = 0; j < count; ++j) {
        const int sq = SQUARE64[n[j]];
        board[sq] = EMPTY;
        square_slot[sq] = 0;
        piece_square[j + 1] = 0;
    }
    piece_count = 0;
}

// Steps 1 and 2 of tb_child_value: 1 with *result when the game is over after
// the move (a side without pieces has won; a side to move without a move wins
// with fewer pieces, loses with more, draws with as many), else 0.
int game_over_value(int* result) {
    int white = 0, black = 0;
    for (int s = 1, met = 0; met < piece_count && s < PIECE_SLOTS; ++s) {
        const int sq = piece_square[s];
        if (!sq) continue;
        ++met;
        if (board[sq] & 1)
            ++white;
        else
            ++black;
    }
    const int mover = side_to_move ^ 1;
    if (white == 0 || black == 0) {
        const int empty_side = white == 0 ? WHITE : BLACK;
        *result = empty_side == mover ? WIN_NOW : LOST;
        return 1;
    }
    Move list[MAX_MOVES];
    generate_moves(list);
    if (move_count == 0) {
        const int to_move = side_to_move == WHITE ? white : black;
        const int moved = side_to_move == WHITE ? black : white;
        *result = to_move < moved ? LOST : to_move > moved ? WIN_NOW : 0;
        return 1;
    }
    return 0;
}

// A child's table value seen by the side that moved into it: a win for the
// side to move there is a loss one ply further off, and the other way round.
int mover_value(int v) { return v > 0 ? 1 - v : -v - 1; }

int near_zero(int v) { return v != 0 && v >= -NEAR_ZERO && v <= NEAR_ZERO; }

// Only a win, or a loss with every successor known, is final enough to store;
// a draw shows as the -128 that is left at the end.
int worth_storing(int best, int undetermined) {
    return best > 0 || (best < 0 && best != TB_UNKNOWN && !undetermined);
}

// The best child value over the n moves of list (in suicide every generated
// move is legal: kings are ordinary pieces); *undetermined tells whether a
// child gave TB_UNKNOWN.
int position_value(const Move* list, int n, int* undetermined) {
    int best = TB_UNKNOWN;
    *undetermined = 0;
    for (int i = 0; i < n; ++i) {
        make_move(list, i);
        const int r = tb_child_value();
        unmake_move(list, i);
        if (r == TB_UNKNOWN)
            *undetermined = 1;
        else if (r > best)
            best = r;
    }
    return best;
}

void replace_unknown_by_draw(int8_t* table, int size) {
    for (int j = 0; j < size; ++j)
        if (table[j] == TB_UNKNOWN) table[j] = 0;
}

// ---- the fast build ----

// A growing array of entry numbers.
struct EntryList {
    uint32_t* data = nullptr;
    size_t size = 0, capacity = 0;
    bool push(uint32_t x) {
        if (size == capacity) {
            const size_t grown = capacity ? capacity * 2 : 1 << 16;
            void* p = std::realloc(data, grown * sizeof *data);
            if (!p) return false;
            data = static_cast<uint32_t*>(p);
            capacity = grown;
        }
        data[size++] = x;
        return true;
    }
};

// A successor in the table being built whose own position may have no move;
// known only once every position of the table has been generated.
constexpr uint32_t QUIET_CHILD = 0x80000000u;

// A finished three-piece table some promotions lead into, read once from its
// file. missing: the file could not be opened (the probe then gives -128).
struct ForeignTable {
    int key;
    int missing;
    int8_t* data;
};
constexpr int MAX_FOREIGN = 16;

// Everything the passes of one table need: per position the successors that
// are constants (folded into best, undetermined and warning count) and the
// list of successors inside the table itself, with the reverse lists so that
// a changed entry marks the positions that read it.
struct FastBuild {
    int size = 0;
    int two_piece = 0;
    int8_t* values = nullptr;  // the table being built
    uint8_t* valid = nullptr;
    uint8_t* no_move = nullptr;
    int8_t* const_best = nullptr;
    uint8_t* const_undetermined = nullptr;
    uint16_t* const_warnings = nullptr;
    uint16_t* warnings = nullptr;  // near-zero reads at the last evaluation
    uint32_t* child_start = nullptr;
    EntryList children;
    uint32_t* parent_start = nullptr;
    uint32_t* parents = nullptr;
    uint64_t* dirty = nullptr;
    ForeignTable foreign[MAX_FOREIGN];
    int foreign_count = 0;

    int capacity = 0;  // entries the arrays hold
    uint32_t* fill = nullptr;
    size_t parents_capacity = 0;

    // Ready for a table of `entries` positions built into table; the arrays
    // are kept from one table to the next. False when memory is short.
    bool prepare(int entries, int is_two_piece, int8_t* table) {
        if (entries > capacity) {
            release();
            const size_t n = static_cast<size_t>(entries);
            valid = static_cast<uint8_t*>(std::malloc(n));
            no_move = static_cast<uint8_t*>(std::malloc(n));
            const_best = static_cast<int8_t*>(std::malloc(n));
            const_undetermined = static_cast<uint8_t*>(std::malloc(n));
            const_warnings = static_cast<uint16_t*>(std::malloc(n * sizeof(uint16_t)));
            warnings = static_cast<uint16_t*>(std::malloc(n * sizeof(uint16_t)));
            child_start = static_cast<uint32_t*>(std::malloc((n + 1) * sizeof(uint32_t)));
            parent_start = static_cast<uint32_t*>(std::malloc((n + 1) * sizeof(uint32_t)));
            fill = static_cast<uint32_t*>(std::malloc((n + 1) * sizeof(uint32_t)));
            dirty = static_cast<uint64_t*>(std::malloc(n / 64 * sizeof(uint64_t)));
            if (!valid || !no_move || !const_best || !const_undetermined || !const_warnings || !warnings ||
                !child_start || !parent_start || !fill || !dirty) {
                release();
                return false;
            }
            capacity = entries;
        }
        const size_t n = static_cast<size_t>(entries);
        size = entries;
        two_piece = is_two_piece;
        values = table;
        std::memset(valid, 0, n);
        std::memset(no_move, 0, n);
        std::memset(const_best, TB_UNKNOWN, n);
        std::memset(const_undetermined, 0, n);
        std::memset(const_warnings, 0, n * sizeof(uint16_t));
        std::memset(warnings, 0, n * sizeof(uint16_t));
        std::memset(child_start, 0, (n + 1) * sizeof(uint32_t));
        std::memset(parent_start, 0, (n + 1) * sizeof(uint32_t));
        std::memset(dirty, 0, n / 64 * sizeof(uint64_t));
        children.size = 0;
        forget_foreign();
        return true;
    }
    // The finished tables are read again for each table: their files may
    // have changed in between.
    void forget_foreign() {
        for (int j = 0; j < foreign_count; ++j) std::free(foreign[j].data);
        foreign_count = 0;
    }
    void release() {
        std::free(valid);
        std::free(no_move);
        std::free(const_best);
        std::free(const_undetermined);
        std::free(const_warnings);
        std::free(warnings);
        std::free(child_start);
        std::free(parent_start);
        std::free(fill);
        std::free(dirty);
        std::free(parents);
        std::free(children.data);
        valid = no_move = const_undetermined = nullptr;
        const_best = nullptr;
        const_warnings = warnings = nullptr;
        child_start = parent_start = fill = parents = nullptr;
        dirty = nullptr;
        children = EntryList{};
        capacity = 0;
        parents_capacity = 0;
        forget_foreign();
    }
    ~FastBuild() { release(); }

    // A constant successor value r (already seen from the mover) of position p.
    void add_constant(int p, int r) {
        if (r == TB_UNKNOWN)
            const_undetermined[p] = 1;
        else if (r > const_best[p])
            const_best[p] = static_cast<int8_t>(r);
    }
    // A successor whose table value v is final.
    void add_constant_probe(int p, int v) {
        if (v == TB_UNKNOWN) {
            const_undetermined[p] = 1;
            return;
        }
        if (near_zero(v)) ++const_warnings[p];
        add_constant(p, v == 0 ? 0 : mover_value(v));
    }

    // The table of key, read silently from its file at first need. Null when
    // the file is missing (*missing = 1) or short (*missing = 0): the probe
    // would print an error at every read of a short file, which only the
    // literal passes reproduce.
    const int8_t* foreign_table(int key, const int* pieces, int* missing) {
        for (int j = 0; j < foreign_count; ++j)
            if (foreign[j].key == key) {
                *missing = foreign[j].missing;
                return foreign[j].data;
            }
        if (foreign_count == MAX_FOREIGN) return *missing = 0, nullptr;
        int8_t* data = static_cast<int8_t*>(std::malloc(THREE_PIECE_TABLE_SIZE));
        if (!data) return *missing = 0, nullptr;
        char name[12], path[DATA_PATH_SIZE];
        three_piece_file_name(pieces[0], pieces[1], pieces[2], name);
        FILE* file = open_data_file(name, "rb", path);
        if (!file) {
            std::free(data);
            foreign[foreign_count++] = {key, 1, nullptr};
            return *missing = 1, nullptr;
        }
        const size_t got = std::fread(data, 1, THREE_PIECE_TABLE_SIZE, file);
        std::fclose(file);
        if (got != static_cast<size_t>(THREE_PIECE_TABLE_SIZE)) {
            std::free(data);
            return *missing = 0, nullptr;
        }
        foreign[foreign_count++] = {key, 0, data};
        return *missing = 0, data;
    }
};

// The fast build's working memory (tens of megabytes for a three-piece
// table), kept while a build runs and given back at its end.
FastBuild workspace;

// The pieces of the board in table-square order, for egtb_locate.
int board_pieces(int* codes, int* squares) {
    int count = 0;
    for (int s = 1, met = 0; met < piece_count && s < PIECE_SLOTS; ++s) {
        const int sq = piece_square[s];
        if (!sq) continue;
        ++met;
        int j = count++;
        const int n = table_square(sq);
        for (; j > 0 && squares[j - 1] > n; --j) {
            squares[j] = squares[j - 1];
            codes[j] = codes[j - 1];
        }
        squares[j] = n;
        codes[j] = board[sq];
    }
    return count;
}

// The entry of the table being built (codes as in for_each_position) for its
// pieces on the table squares n with side to move t, as egtb_locate finds it
// with the pieces' colours and types unchanged: a pair of equal types is
// taken in square order, then the board is mirrored when the first or single
// piece stands on files e-h.
int own_entry(int count, const int* codes, int* n, int t) {
    if (count == 3 && PIECE_TYPE[codes[1]] == PIECE_TYPE[codes[2]] && n[1] > n[2]) {
        const int lower = n[2];
        n[2] = n[1];
        n[1] = lower;
    }
    if (HALF_INDEX[n[0]] < 0)
        for (int j = 0; j < count; ++j) n[j] = MIRROR_FILE[n[j]];
    if (count == 2) return t * 2048 + HALF_INDEX[n[0]] * 64 + n[1];
    return t * 131072 + HALF_INDEX[n[0]] * 4096 + n[1] * 64 + n[2];
}

// Works out the successors of every position. base is where the table being
// built starts in the space egtb_locate points into (the block's offset in
// two_piece_tables, or 0 for the three-piece table of own_key). Returns false
// when memory runs out or a needed file is short.
bool collect_successors(FastBuild& fb, int count, const int* codes, int base, int own_key) {
    Move list[MAX_MOVES];
    bool ok = true;
    uint32_t next_child = 0;
    int started = 0;  // child_start is filled up to here
    // Pair pieces of one type: squares (x, y) and (y, x) are the same
    // position, and the second one met copies the successors of the first.
    const bool twins = count == 3 && codes[1] == codes[2];
    for_each_position(count, codes, [&](int p, int t, const int* n) {
        if (!ok) return;
        fb.valid[p] = 1;
        while (started <= p) fb.child_start[started++] = next_child;
        if (twins && n[1] > n[2]) {
            const int twin = (p & ~4095) + n[2] * 64 + n[1];
            fb.no_move[p] = fb.no_move[twin];
            fb.const_best[p] = fb.const_best[twin];
            fb.const_undetermined[p] = fb.const_undetermined[twin];
            fb.const_warnings[p] = fb.const_warnings[twin];
            for (uint32_t j = fb.child_start[twin]; j < fb.child_start[twin + 1] && ok; ++j)
                ok = fb.children.push(fb.children.data[j]);
            next_child += fb.child_start[twin + 1] - fb.child_start[twin];
            return;
        }
        place_pieces(count, codes, n, t);
        generate_moves(list);
        const int moves = move_count;
        fb.no_move[p] = moves == 0;
        for (int i = 0; i < moves && ok; ++i) {
            const Move& m = list[i];
            const bool pawn = PIECE_TYPE[board[m.from]] == TYPE_PAWN;
            const bool double_step = pawn && (m.target - m.from == 24 || m.from - m.target == 24);
            if (m.captured == EMPTY && !m.promoted && !m.castled && !double_step) {
                // A plain move stays in this table, and the position it leads
                // to is one of the table's own: whether it has a move is known
                // once all of them are generated. No need to make the move.
                int child_n[3] = {n[0], n[1], n[2]};
                const int j = m.from == SQUARE64[n[0]] ? 0 : m.from == SQUARE64[n[1]] ? 1 : 2;
                child_n[j] = table_square(m.target);
                ok = fb.children.push(static_cast<uint32_t>(own_entry(count, codes, child_n, t ^ 1)) |
                                      QUIET_CHILD);
                ++next_child;
                continue;
            }
            make_move(list, i);
            int result;
            if (game_over_value(&result)) {
                fb.add_constant(p, result);
            } else {
                int child_codes[3], child_n[3], key, pieces[3];
                const int pieces_left = board_pieces(child_codes, child_n);
                const int offset = egtb_locate(pieces_left, child_codes, child_n, side_to_move == WHITE, &key, pieces);
                if (offset < 0) {
                    fb.add_constant_probe(p, TB_UNKNOWN);
                } else if (key == own_key && offset >= base && offset < base + fb.size) {
                    ok = fb.children.push(static_cast<uint32_t>(offset - base));
                    ++next_child;
                } else if (key < 0) {
                    fb.add_constant_probe(p, two_piece_tables[offset]);
                } else {
                    int missing;
                    const int8_t* table = fb.foreign_table(key, pieces, &missing);
                    if (table)
                        fb.add_constant_probe(p, table[offset]);
                    else if (missing)
                        fb.add_constant_probe(p, TB_UNKNOWN);
                    else
                        ok = false;
                }
            }
            unmake_move(list, i);
        }
        remove_pieces(count, n);
    });
    while (started <= fb.size) fb.child_start[started++] = next_child;
    return ok;
}

// Settles the plain successors (constant when their position has no move),
// drops them from the lists, and builds the reverse lists.
bool link_successors(FastBuild& fb, int count) {
    uint32_t kept = 0;
    for (int p = 0; p < fb.size; ++p) {
        const uint32_t begin = fb.child_start[p], end = fb.child_start[p + 1];
        fb.child_start[p] = kept;
        // After a plain move the piece counts are those of p, with the other
        // side to move: one against one draws; in one against two the side
        // without a move wins when it is the single piece.
        const int mover_white = count == 3 && p >= 131072;
        const int ended = count == 2 ? 0 : mover_white ? WIN_NOW : LOST;
        for (uint32_t j = begin; j < end; ++j) {
            uint32_t c = fb.children.data[j];
            if (c & QUIET_CHILD) {
                c &= ~QUIET_CHILD;
                if (fb.no_move[c]) {
                    fb.add_constant(p, ended);
                    continue;
                }
            }
            fb.children.data[kept++] = c;
            ++fb.parent_start[c + 1];
        }
    }
    fb.child_start[fb.size] = kept;
    for (int c = 0; c < fb.size; ++c) fb.parent_start[c + 1] += fb.parent_start[c];
    if (kept > fb.parents_capacity) {
        std::free(fb.parents);
        fb.parents = static_cast<uint32_t*>(std::malloc(kept * sizeof(uint32_t)));
        fb.parents_capacity = fb.parents ? kept : 0;
        if (!fb.parents) return false;
    }
    uint32_t* fill = fb.fill;
    std::memcpy(fill, fb.parent_start, (fb.size + 1) * sizeof(uint32_t));
    for (int p = 0; p < fb.size; ++p)
        for (uint32_t j = fb.child_start[p]; j < fb.child_start[p + 1]; ++j)
            fb.parents[fill[fb.children.data[j]]++] = static_cast<uint32_t>(p);
    return true;
}

// The passes. A position whose successors have not changed since it was last
// evaluated would give the same result again, so only marked positions are
// evaluated, in pass order; the warnings a pass prints are those every
// position it visits would print, counted from the last evaluations.
void run_passes(FastBuild& fb, int count) {
    int8_t* values = fb.values;
    for (int p = 0; p < fb.size; ++p)
        if (fb.valid[p]) fb.dirty[p >> 6] |= 1ull << (p & 63);
    const int words = fb.size / 64;
    const int half = fb.size / 2;
    // Warnings of the positions a pass visits: in two-piece tables only those
    // still unknown are visited.
    long visited_warnings = 0;
    for (;;) {
        int changed = 0;
        long stored_warnings = 0;  // of two-piece positions stored in this pass
        for (int w = 0; w < words; ++w) {
            uint64_t done = 0;
            for (;;) {
                const uint64_t bits = fb.dirty[w] & ~done;
                if (!bits) break;
                const int b = __builtin_ctzll(bits);
                done |= (b == 63) ? ~0ull : ((2ull << b) - 1);
                fb.dirty[w] &= ~(1ull << b);
                const int p = w * 64 + b;
                if (fb.two_piece && values[p] != TB_UNKNOWN) continue;  // not visited any more
                int value, store, warn;
                if (fb.no_move[p]) {
                    value = count == 2 ? 0 : p >= half ? WIN_NOW : LOST;
                    store = 1;
                    warn = 0;
                } else {
                    int best = fb.const_best[p], undetermined = fb.const_undetermined[p];
                    warn = fb.const_warnings[p];
                    for (uint32_t j = fb.child_start[p]; j < fb.child_start[p + 1]; ++j) {
                        const int v = values[fb.children.data[j]];
                        if (v == TB_UNKNOWN) {
                            undetermined = 1;
                            continue;
                        }
                        int r = 0;
                        if (v != 0) {
                            if (near_zero(v)) ++warn;
                            r = mover_value(v);
                        }
                        if (r > best) best = r;
                    }
                    value = best;
                    store = worth_storing(best, undetermined);
                }
                visited_warnings += warn - fb.warnings[p];
                fb.warnings[p] = static_cast<uint16_t>(warn);
                if (!store || values[p] == value) continue;
                values[p] = static_cast<int8_t>(value);
                changed = 1;
                if (fb.two_piece) {
                    stored_warnings += warn;
                    visited_warnings -= warn;
                }
                for (uint32_t j = fb.parent_start[p]; j < fb.parent_start[p + 1]; ++j) {
                    const uint32_t q = fb.parents[j];
                    fb.dirty[q >> 6] |= 1ull << (q & 63);
                }
            }
        }
        for (long j = visited_warnings + stored_warnings; j > 0; --j) out("Warning: near zero values!\n");
        out(".");
        if (!changed) break;
    }
}

// The fast build of one table into values; false (with nothing printed and
// the board empty) when it cannot be done this way.
bool fast_build(int count, const int* codes, int8_t* values, int base, int own_key) {
    FastBuild& fb = workspace;
    const int entries = count == 2 ? TWO_PIECE_BLOCK_SIZE : THREE_PIECE_TABLE_SIZE;
    if (!fb.prepare(entries, count == 2, values)) return false;
    if (!collect_successors(fb, count, codes, base, own_key)) return false;
    if (!link_successors(fb, count)) return false;
    std::memset(values, TB_UNKNOWN, static_cast<size_t>(entries));
    run_passes(fb, count);
    return true;
}

}  // namespace

int tb_child_value() {
    int result;
    if (game_over_value(&result)) return result;
    const int v = egtb_probe(side_to_move == WHITE);
    if (v == TB_UNKNOWN) return TB_UNKNOWN;
    if (v == 0) return 0;
    if (near_zero(v)) out("Warning: near zero values!\n");
    return mover_value(v);
}

void build_two_piece_reference(int first, int second, int block) {
    if (!two_piece_tables) return;
    order_pair(&first, &second);
    ply = 1;
    set_empty_board();
    int8_t* table = two_piece_tables + block * TWO_PIECE_BLOCK_SIZE;
    std::memset(table, TB_UNKNOWN, TWO_PIECE_BLOCK_SIZE);
    const int codes[2] = {as_white(first), as_black(second)};
    Move list[MAX_MOVES];
    for (;;) {
        int changed = 0;
        for_each_position(2, codes, [&](int p, int t, const int* n) {
            // Known entries of a two-piece table are not visited again.
            if (table[p] != TB_UNKNOWN) return;
            place_pieces(2, codes, n, t);
            generate_moves(list);
            if (move_count == 0) {
                table[p] = 0;  // one piece each: a side without a move draws
                changed = 1;
            } else {
                int undetermined;
                const int best = position_value(list, move_count, &undetermined);
                if (worth_storing(best, undetermined) && table[p] != best) {
                    table[p] = static_cast<int8_t>(best);
                    changed = 1;
                }
            }
            remove_pieces(2, n);
        });
        out(".");
        if (!changed) break;
    }
    out("\n");
    replace_unknown_by_draw(table, TWO_PIECE_BLOCK_SIZE);
}

namespace {

// While a three-piece table is built, the probe finds that table's own
// entries in its buffer; the key and buffer before it come back afterwards.
// The board starts empty, at ply 1.
struct TableUnderBuild {
    TableUnderBuild(int key, int8_t* table) : saved_key(build_key), saved_table(build_table) {
        build_key = key;
        build_table = table;
        ply = 1;
        set_empty_board();
    }
    ~TableUnderBuild() {
        build_key = saved_key;
        build_table = saved_table;
    }
    TableUnderBuild(const TableUnderBuild&) = delete;
    TableUnderBuild& operator=(const TableUnderBuild&) = delete;
    const int saved_key;
    int8_t* const saved_table;
};

}  // namespace

void build_three_piece_reference(int single, int first, int second, int8_t* table) {
    order_pair(&first, &second);
    const TableUnderBuild building(three_piece_key(single, first, second), table);
    std::memset(table, TB_UNKNOWN, THREE_PIECE_TABLE_SIZE);
    const int codes[3] = {as_white(single), as_black(first), as_black(second)};
    Move list[MAX_MOVES];
    for (;;) {
        int changed = 0;
        for_each_position(3, codes, [&](int p, int t, const int* n) {
            place_pieces(3, codes, n, t);
            generate_moves(list);
            int value, store;
            if (move_count == 0) {
                value = t == WHITE ? WIN_NOW : LOST;  // the side without a move wins with fewer pieces
                store = 1;
            } else {
                int undetermined;
                value = position_value(list, move_count, &undetermined);
                store = worth_storing(value, undetermined);
            }
            if (store && table[p] != value) {
                table[p] = static_cast<int8_t>(value);
                changed = 1;
            }
            remove_pieces(3, n);
        });
        out(".");
        if (!changed) break;
    }
    out("\n");
    replace_unknown_by_draw(table, THREE_PIECE_TABLE_SIZE);
}

void build_two_piece(int first, int second, int block) {
    if (!two_piece_tables) return;
    order_pair(&first, &second);
    ply = 1;
    set_empty_board();
    const int codes[2] = {as_white(first), as_black(second)};
    int8_t* table = two_piece_tables + block * TWO_PIECE_BLOCK_SIZE;
    // The fast build takes the pair's moves to stay in the block it fills,
    // which holds only for the pair's own block.
    if (block != PAIR_INDEX[PIECE_TYPE[first]][PIECE_TYPE[second]] ||
        !fast_build(2, codes, table, block * TWO_PIECE_BLOCK_SIZE, -1)) {
        build_two_piece_reference(first, second, block);
        return;
    }
    out("\n");
    replace_unknown_by_draw(table, TWO_PIECE_BLOCK_SIZE);
}

void build_three_piece(int single, int first, int second, int8_t* table) {
    order_pair(&first, &second);
    {
        const TableUnderBuild building(three_piece_key(single, first, second), table);
        const int codes[3] = {as_white(single), as_black(first), as_black(second)};
        if (fast_build(3, codes, table, 0, build_key)) {
            out("\n");
            replace_unknown_by_draw(table, THREE_PIECE_TABLE_SIZE);
            return;
        }
    }
    build_three_piece_reference(single, first, second, table);
}

int write_two_piece_file() {
    FILE* file = std::fopen(TWO_PIECE_FILE, "wb");
    if (!file) return 0;
    const size_t put = two_piece_tables ? std::fwrite(two_piece_tables, 1, TWO_PIECE_TABLES_SIZE, file) : 0;
    const int closed = std::fclose(file) == 0;
    return put == static_cast<size_t>(TWO_PIECE_TABLES_SIZE) && closed;
}

void egtb_build() {
    // Start-up may have failed to get the table memory; the build needs it
    // (the tables it makes are also used in play), so it asks once more.
    if (!egtb_allocate()) {
        out("Not enough memory to build the endgame tables.\n");
        return;
    }
    // The tables know neither castling rights nor the variant's name: they
    // are built under suicide rules even after "giveaway".
    const int saved_giveaway = giveaway_rules, saved_ply = ply;
    giveaway_rules = 0;

    out("Two-piece tables:\n");
    for (const auto& pair : BUILD_ORDER.two) {
        const int first = pair[0], second = pair[1];
        out("Generating %c vs %c ", PIECE_LETTERS[first], PIECE_LETTERS[second]);
        build_two_piece(first, second, PAIR_INDEX[PIECE_TYPE[first]][PIECE_TYPE[second]]);
    }

    make_directory("stb");
    if (write_two_piece_file()) out("Saved two-piece tables in %s\n", TWO_PIECE_FILE);

    build_table = static_cast<int8_t*>(std::malloc(THREE_PIECE_TABLE_SIZE));
    if (build_table) {
        for (const auto& table : BUILD_ORDER.three) {
            const int single = table[0], first = table[1], second = table[2];
            out("Generating %c vs %c+%c ", PIECE_LETTERS[single], PIECE_LETTERS[first], PIECE_LETTERS[second]);
            build_key = three_piece_key(single, first, second);
            build_three_piece(single, first, second, build_table);
            write_three_piece_file(single, first, second, build_table);
        }
        out("\nAll done.\n");
        std::free(build_table);
        build_table = nullptr;
        // The tables are complete: play uses them from now on, as after a
        // start with them on disk.
        egtb_available = 1;
    }
    workspace.release();
    build_key = -1;
    set_empty_board();
    giveaway_rules = saved_giveaway;
    ply = saved_ply;
}

}  // namespace tarvo

// The table generator: the fast build against the literal passes (bytes and
// progress output), an independent win/loss/draw solution of the two-piece
// endings and of one three-piece table, symmetries seen through the probe,
// stalemates, the near-zero warning, files written and read back, and the
// order of the build.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "control/clock.h"
#include "control/driver.h"
#include "control/game_record.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/tt.h"
#include "suicide_tables/egtb.h"
#include "suicide_tables/tb_build.h"
#include "support/eval_fixture.h"

namespace tarvo::test {
namespace {

namespace fs = std::filesystem;

std::string capture(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// Progress output can run to megabytes: a mismatch is shown around its
// first difference only.
void expect_same_text(const std::string& actual, const std::string& expected) {
    if (actual == expected) return;
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    const size_t from = at < 40 ? 0 : at - 40;
    ADD_FAILURE() << "texts of " << actual.size() << " and " << expected.size() << " bytes differ at " << at
                  << ":\n  " << actual.substr(from, 80) << "\n  " << expected.substr(from, 80);
}

int block_of(int first, int second) { return PAIR_INDEX[PIECE_TYPE[first]][PIECE_TYPE[second]]; }

// ---- an independent solver ----
//
// Every position of one or two pieces a side labelled from the side to move:
// a side without pieces has won; a side to move without a move wins with
// fewer pieces, loses with more, draws with as many; otherwise a position is
// won when some move reaches a lost position and lost when every move
// reaches a won one, repeated until nothing changes; the rest are draws. Its
// own move rules (captures compulsory, pawns promote to any piece including
// the king); no en-passant square, which the tables do not know either.
namespace solver {

constexpr int8_t OPEN = 0, WIN = 1, LOSS = -1, DRAW = 2;
// Successor codes other than a state number.
constexpr int MOVER_LOSES = -1;  // the side to move after it has no pieces: it has won
constexpr int MOVER_WINS = -2;
constexpr int MOVER_DRAWS = -3;

struct Piece {
    int code;
    int n;  // a1 = 0 .. h8 = 63
};
struct Placement {
    Piece pieces[3];
    int count;
};

int colour(int code) { return code & 1; }

// Every placement the side to move can reach, into out; returns how many.
constexpr int MAX_SUCCESSORS = 64;
int successors(const Placement& p, int side, Placement* out) {
    int at[64];
    std::fill(at, at + 64, -1);
    for (int j = 0; j < p.count; ++j) at[p.pieces[j].n] = j;
    Placement captures[MAX_SUCCESSORS];
    int capture_count = 0, quiet_count = 0;
    auto emit = [&](int j, int to, int promoted) {
        Placement r{{}, 0};
        for (int k = 0; k < p.count; ++k) {
            if (k == at[to]) continue;
            Piece piece = p.pieces[k];
            if (k == j) piece = {promoted ? promoted : piece.code, to};
            r.pieces[r.count++] = piece;
        }
        if (at[to] >= 0)
            captures[capture_count++] = r;
        else
            out[quiet_count++] = r;
    };
    // 0 empty, 1 enemy, -1 own piece or off the board.
    auto look = [&](int f, int r) {
        if (f < 0 || f > 7 || r < 0 || r > 7) return -1;
        const int k = at[f + 8 * r];
        return k < 0 ? 0 : colour(p.pieces[k].code) == side ? -1 : 1;
    };
    const int knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    const int star[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int j = 0; j < p.count; ++j) {
        const int code = p.pieces[j].code;
        if (colour(code) != side) continue;
        const int f = p.pieces[j].n % 8, r = p.pieces[j].n / 8;
        auto leap = [&](int df, int dr) {
            if (look(f + df, r + dr) >= 0) emit(j, f + df + 8 * (r + dr), 0);
        };
        auto ray = [&](int df, int dr) {
            for (int k = 1;; ++k) {
                const int seen = look(f + k * df, r + k * dr);
                if (seen >= 0) emit(j, f + k * df + 8 * (r + k * dr), 0);
                if (seen != 0) break;
            }
        };
        const char letter = PIECE_LETTERS[code];
        if (letter == 'N') {
            for (auto& d : knight) leap(d[0], d[1]);
        } else if (letter == 'K') {
            for (auto& d : star) leap(d[0], d[1]);
        } else if (letter == 'Q') {
            for (auto& d : star) ray(d[0], d[1]);
        } else if (letter == 'R') {
            for (int d = 0; d < 8; d += 2) ray(star[d][0], star[d][1]);
        } else if (letter == 'B') {
            for (int d = 1; d < 8; d += 2) ray(star[d][0], star[d][1]);
        } else {
            const int dr = side == WHITE ? 1 : -1, last = side == WHITE ? 7 : 0, start = side == WHITE ? 1 : 6;
            const int shift = side == WHITE ? 0 : 1;
            const int promotions[5] = {WHITE_QUEEN + shift, WHITE_ROOK + shift, WHITE_BISHOP + shift,
                                       WHITE_KNIGHT + shift, WHITE_KING + shift};
            auto pawn_to = [&](int tf) {
                const int to = tf + 8 * (r + dr);
                if (r + dr == last)
                    for (int q : promotions) emit(j, to, q);
                else
                    emit(j, to, 0);
            };
            if (look(f, r + dr) == 0) {
                pawn_to(f);
                if (r == start && look(f, r + 2 * dr) == 0) emit(j, f + 8 * (r + 2 * dr), 0);
            }
            for (int df : {-1, 1})
                if (look(f + df, r + dr) == 1) pawn_to(f + df);
        }
    }
    if (!capture_count) return quiet_count;
    std::copy(captures, captures + capture_count, out);
    return capture_count;
}

bool valid(const Placement& p) {
    for (int j = 0; j < p.count; ++j) {
        if (PIECE_LETTERS[p.pieces[j].code] == 'P' && (p.pieces[j].n < 8 || p.pieces[j].n > 55)) return false;
        for (int k = 0; k < j; ++k)
            if (p.pieces[j].n == p.pieces[k].n) return false;
    }
    return true;
}

// A space of states with successor lists, labelled by repeated sweeps.
struct Space {
    std::vector<int8_t> label;
    std::vector<int> first, next;  // successors of s: next[first[s] .. first[s + 1])
    void solve() {
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t s = 0; s + 1 < first.size(); ++s) {
                if (label[s] != OPEN) continue;
                bool some_loss = false, all_win = true;
                for (int e = first[s]; e < first[s + 1]; ++e) {
                    const int c = next[e];
                    const int8_t child = c >= 0 ? label[c] : c == MOVER_LOSES ? WIN : c == MOVER_WINS ? LOSS : DRAW;
                    some_loss |= child == LOSS;
                    all_win &= child == WIN;
                }
                if (some_loss || all_win) {
                    label[s] = some_loss ? WIN : LOSS;
                    changed = true;
                }
            }
        }
    }
};

// One white against one black piece, all 36 pairs of kinds.
constexpr int KIND_CODES[6] = {WHITE_PAWN, WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN, WHITE_KING};
int kind_index(int code) {
    for (int k = 0; k < 6; ++k)
        if (KIND_CODES[k] == ((code & 1) ? code : code - 1)) return k;
    return -1;
}
int two_piece_state(const Placement& p, int side) {
    const Piece& w = colour(p.pieces[0].code) == WHITE ? p.pieces[0] : p.pieces[1];
    const Piece& b = colour(p.pieces[0].code) == WHITE ? p.pieces[1] : p.pieces[0];
    return (((kind_index(w.code) * 6 + kind_index(b.code)) * 2 + side) * 64 + w.n) * 64 + b.n;
}
Placement two_piece_placement(int s, int* side) {
    const int b = s % 64, w = s / 64 % 64;
    *side = s / 4096 % 2;
    const int kinds = s / 8192;
    return {{{KIND_CODES[kinds / 6], w}, {KIND_CODES[kinds % 6] + 1, b}, {0, 0}}, 2};
}
constexpr int TWO_PIECE_STATES = 36 * 2 * 4096;

// The label of a successor placement: a finished game, or a state.
int successor_code(const Placement& c, int mover, const std::function<int(const Placement&)>& state) {
    int white = 0, black = 0;
    for (int j = 0; j < c.count; ++j) (colour(c.pieces[j].code) == WHITE ? white : black)++;
    const int to_move = 1 - mover;
    if ((to_move == WHITE ? white : black) == 0) return MOVER_LOSES;
    return state(c);
}

void add_state(Space& space, int s, const Placement& p, int side,
               const std::function<int(const Placement&)>& state) {
    space.first[s] = static_cast<int>(space.next.size());
    if (!valid(p)) {
        space.label[s] = DRAW;  // never read
        return;
    }
    Placement children[MAX_SUCCESSORS];
    const int n = successors(p, side, children);
    if (n == 0) {
        int own = 0;
        for (int j = 0; j < p.count; ++j) own += colour(p.pieces[j].code) == side;
        const int other = p.count - own;
        space.label[s] = own < other ? WIN : own > other ? LOSS : DRAW;
        return;
    }
    for (int j = 0; j < n; ++j) space.next.push_back(successor_code(children[j], side, state));
}

const Space& two_piece_solution() {
    static Space space;
    if (!space.label.empty()) return space;
    space.label.assign(TWO_PIECE_STATES, OPEN);
    space.first.assign(TWO_PIECE_STATES + 1, 0);
    for (int s = 0; s < TWO_PIECE_STATES; ++s) {
        int side;
        const Placement p = two_piece_placement(s, &side);
        add_state(space, s, p, side, [&](const Placement& c) { return two_piece_state(c, 1 - side); });
    }
    space.first[TWO_PIECE_STATES] = static_cast<int>(space.next.size());
    space.solve();
    return space;
}

int8_t settled(int8_t label) { return label == OPEN ? DRAW : label; }

// A white single piece against a black pair of other kinds (no pawns, so
// every move stays in the table or captures).
struct ThreePieceSolution {
    int single, first, second;
    Space space;
    static int index(int side, int s, int a, int b) { return ((side * 64 + s) * 64 + a) * 64 + b; }
    void solve() {
        const Space& two = two_piece_solution();
        const int states = 2 * 64 * 64 * 64;
        space.label.assign(states, OPEN);
        space.first.assign(states + 1, 0);
        for (int st = 0; st < states; ++st) {
            const int side = st >> 18, s = st >> 12 & 63, a = st >> 6 & 63, b = st & 63;
            const Placement p{{{single, s}, {first, a}, {second, b}}, 3};
            add_state(space, st, p, side, [&](const Placement& c) {
                if (c.count == 3) {
                    int sq[3] = {0, 0, 0};
                    for (int j = 0; j < 3; ++j) sq[j] = c.pieces[j].n;
                    return index(1 - side, sq[0], sq[1], sq[2]);
                }
                const int8_t l = settled(two.label[two_piece_state(c, 1 - side)]);
                return l == WIN ? MOVER_LOSES : l == LOSS ? MOVER_WINS : MOVER_DRAWS;
            });
        }
        space.first[states] = static_cast<int>(space.next.size());
        space.solve();
    }
};

}  // namespace solver

// ---- fixture ----

// The whole suite runs in one empty folder with the two-piece tables built
// (fast) and saved there.
class SuicideTableBuild : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        old_dir = fs::current_path();
        char dir_template[] = "/tmp/tarvo-tbbuild-XXXXXX";
        dir = mkdtemp(dir_template);
        fs::current_path(dir);
        fs::create_directory("stb");
        setup("8/8/8/8/8/8/8/8 w - -", VARIANT_SUICIDE);
        egtb_free();
        ASSERT_TRUE(egtb_allocate());
        capture([] {
            for (const auto& pair : BUILD_ORDER.two) build_two_piece(pair[0], pair[1], block_of(pair[0], pair[1]));
        });
        ASSERT_EQ(write_two_piece_file(), 1);
    }
    static void TearDownTestSuite() {
        egtb_free();
        build_key = -1;
        build_table = nullptr;
        fs::current_path(old_dir);
        fs::remove_all(dir);
    }
    // Each test starts with the two-piece file only and an empty cache.
    void SetUp() override {
        setup("8/8/8/8/8/8/8/8 w - -", VARIANT_SUICIDE);
        for (CacheSlot& slot : cache_slots) slot = {-1, 0};
        for (const auto& entry : fs::directory_iterator("stb"))
            if (entry.path().filename() != "2pieces.bin") fs::remove(entry.path());
    }

    // Builds a three-piece table (fast) and writes its file.
    static std::vector<int8_t> build_and_save(int single, int first, int second) {
        std::vector<int8_t> table(THREE_PIECE_TABLE_SIZE);
        capture([&] { build_three_piece(single, first, second, table.data()); });
        EXPECT_EQ(write_three_piece_file(single, first, second, table.data()), 1);
        return table;
    }
    // Fast and literal builds of one table give the same bytes and output;
    // returns the output.
    static std::string expect_same_three_piece_build(int single, int first, int second) {
        std::vector<int8_t> fast(THREE_PIECE_TABLE_SIZE), literal(THREE_PIECE_TABLE_SIZE);
        const std::string fast_output = capture([&] { build_three_piece(single, first, second, fast.data()); });
        const std::string literal_output =
            capture([&] { build_three_piece_reference(single, first, second, literal.data()); });
        expect_same_text(fast_output, literal_output);
        int differing = 0;
        for (int j = 0; j < THREE_PIECE_TABLE_SIZE; ++j) differing += fast[j] != literal[j];
        EXPECT_EQ(differing, 0);
        return fast_output;
    }
    // Puts pieces straight on the board (the probe reads only the board).
    static int probe_placement(const solver::Placement& p, int side) {
        for (int j = 0; j < p.count; ++j) board[SQUARE64[p.pieces[j].n]] = p.pieces[j].code;
        const int v = egtb_probe(side == WHITE);
        for (int j = 0; j < p.count; ++j) board[SQUARE64[p.pieces[j].n]] = EMPTY;
        return v;
    }
    static int8_t sign_label(int v) { return v > 0 ? solver::WIN : v < 0 ? solver::LOSS : solver::DRAW; }

    static fs::path old_dir, dir;
};
fs::path SuicideTableBuild::old_dir, SuicideTableBuild::dir;

// Values of very long games, of both signs: most of them 14..20 plies from
// the end, some 6, so that parents read values near zero and pass them on.
int8_t long_game_value(int j) {
    const int magnitude = j % 31 == 0 ? 6 : 14 + j % 7;
    return static_cast<int8_t>(j % 2 ? magnitude : -magnitude);
}

void write_near_zero_file(int single, int first, int second) {
    std::vector<int8_t> bytes(THREE_PIECE_TABLE_SIZE);
    for (int j = 0; j < THREE_PIECE_TABLE_SIZE; ++j) bytes[j] = long_game_value(j * 7);
    ASSERT_EQ(write_three_piece_file(single, first, second, bytes.data()), 1);
}

// The tables a pawn against two pawns promotes into.
void write_pawn_promotion_files() {
    for (int x : {WHITE_KNIGHT, WHITE_KING, WHITE_ROOK, WHITE_QUEEN, WHITE_BISHOP}) {
        write_near_zero_file(x, WHITE_PAWN, WHITE_PAWN);
        write_near_zero_file(WHITE_PAWN, WHITE_PAWN, x);
    }
}

int count_of(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

// ---- fast build against the literal passes ----

TEST_F(SuicideTableBuild, TwoPieceBlocksMatchTheLiteralPasses) {
    std::vector<int8_t> literal(TWO_PIECE_TABLES_SIZE);
    std::vector<std::string> literal_output, fast_output;
    for (const auto& pair : BUILD_ORDER.two)
        literal_output.push_back(
            capture([&] { build_two_piece_reference(pair[0], pair[1], block_of(pair[0], pair[1])); }));
    std::memcpy(literal.data(), two_piece_tables, TWO_PIECE_TABLES_SIZE);
    for (const auto& pair : BUILD_ORDER.two)
        fast_output.push_back(capture([&] { build_two_piece(pair[0], pair[1], block_of(pair[0], pair[1])); }));
    for (int k = 0; k < BUILD_TWO_PIECE_COUNT; ++k) {
        SCOPED_TRACE(k);
        expect_same_text(fast_output[k], literal_output[k]);
        EXPECT_EQ(std::memcmp(two_piece_tables + k * 4096, literal.data() + k * 4096, 4096), 0);
    }
    EXPECT_EQ(fast_output[0], "........\n");  // N vs N: seven passes that change something
}

// Pawnless three-piece tables: a pair of one kind (bishops; each position
// appears twice), and a pair of two kinds.
struct PawnlessTable {
    int single, first, second;
    const char* progress;
};
const PawnlessTable PAWNLESS[] = {
    {WHITE_BISHOP, WHITE_BISHOP, WHITE_BISHOP, "...\n"},
    {WHITE_ROOK, WHITE_KNIGHT, WHITE_ROOK, "...\n"},
};

class SuicideTablePawnless : public SuicideTableBuild, public ::testing::WithParamInterface<PawnlessTable> {};

TEST_P(SuicideTablePawnless, FastBuildMatchesTheLiteralPasses) {
    const PawnlessTable& t = GetParam();
    EXPECT_EQ(expect_same_three_piece_build(t.single, t.first, t.second), t.progress);
}

TEST_F(SuicideTableBuild, NearZeroWarningsMatchTheLiteralPasses) {
    // Two-piece: the pawn against a king promotes into blocks that here
    // hold values near zero, and values near zero then spread through the block.
    std::vector<int8_t> saved(two_piece_tables, two_piece_tables + TWO_PIECE_TABLES_SIZE);
    for (int x : {WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN, WHITE_KING}) {
        int8_t* block = two_piece_tables + block_of(x, WHITE_KING) * 4096;
        for (int j = 0; j < 4096; ++j) block[j] = long_game_value(j * 5);
    }
    const int pk = block_of(WHITE_PAWN, WHITE_KING);
    const std::string literal_output = capture([&] { build_two_piece_reference(WHITE_PAWN, WHITE_KING, pk); });
    const std::vector<int8_t> literal(two_piece_tables + pk * 4096, two_piece_tables + pk * 4096 + 4096);
    const std::string fast_output = capture([&] { build_two_piece(WHITE_PAWN, WHITE_KING, pk); });
    expect_same_text(fast_output, literal_output);
    EXPECT_EQ(std::memcmp(two_piece_tables + pk * 4096, literal.data(), 4096), 0);
    EXPECT_GT(count_of(fast_output, "Warning: near zero values!\n"), 100);
    std::memcpy(two_piece_tables, saved.data(), TWO_PIECE_TABLES_SIZE);

    // Three-piece: promotions into files of small values; one of them missing.
    write_pawn_promotion_files();
    fs::remove("stb/PPK.bin");
    const std::string output = expect_same_three_piece_build(WHITE_PAWN, WHITE_PAWN, WHITE_PAWN);
    EXPECT_GT(count_of(output, "Warning: near zero values!\n"), 1000);
}

TEST_F(SuicideTableBuild, ShortPromotionFileGivesTheLiteralOutput) {
    // The probe reports a short file the first time it reads it, which only
    // the literal passes reproduce: the fast build gives way to them. A short
    // file reads as unknown, like a missing one, which the fast build does
    // itself (and the test above holds against the literal passes).
    write_pawn_promotion_files();
    fs::remove("stb/QPP.bin");
    std::vector<int8_t> missing(THREE_PIECE_TABLE_SIZE), short_file(THREE_PIECE_TABLE_SIZE);
    const std::string missing_output =
        capture([&] { build_three_piece(WHITE_PAWN, WHITE_PAWN, WHITE_PAWN, missing.data()); });
    std::ofstream("stb/QPP.bin", std::ios::binary) << std::string(9000, '\1');
    std::string output = capture([&] { build_three_piece(WHITE_PAWN, WHITE_PAWN, WHITE_PAWN, short_file.data()); });
    EXPECT_TRUE(short_file == missing);
    const std::string error = "Error reading stb/QPP.bin\n";
    EXPECT_EQ(count_of(output, error), 1);
    std::string without_errors;
    for (size_t at = 0, next; at < output.size(); at = next + error.size()) {
        next = std::min(output.find(error, at), output.size());
        without_errors.append(output, at, next - at);
    }
    expect_same_text(without_errors, missing_output);
}

// ---- the values against an independent solution ----

TEST_F(SuicideTableBuild, TwoPieceSignsMatchAnIndependentSolution) {
    const solver::Space& two = solver::two_piece_solution();
    int checked = 0, draws = 0, wrong = 0;
    for (int s = 0; s < solver::TWO_PIECE_STATES; ++s) {
        int side;
        const solver::Placement p = solver::two_piece_placement(s, &side);
        if (!solver::valid(p)) continue;
        const int v = probe_placement(p, side);
        const int8_t expected = solver::settled(two.label[s]);
        if (sign_label(v) != expected && ++wrong <= 10)
            ADD_FAILURE() << PIECE_LETTERS[p.pieces[0].code] << p.pieces[0].n << " against "
                          << PIECE_LETTERS[p.pieces[1].code] << p.pieces[1].n << " side " << side << ": table "
                          << v << ", solution " << int(expected);
        ++checked;
        draws += expected == solver::DRAW;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(checked, 2 * (25 * 64 * 63 + 10 * 48 * 63 + 48 * 47));
    EXPECT_GT(draws, 0);
}

// The bishops may never meet, which gives draws.
TEST_P(SuicideTablePawnless, SignsMatchAnIndependentSolution) {
    const PawnlessTable& t = GetParam();
    build_and_save(t.single, t.first, t.second);
    solver::ThreePieceSolution solution{t.single, t.first + 1, t.second + 1, {}};
    solution.solve();
    int wins = 0, losses = 0, draws = 0, wrong = 0;
    for (int st = 0; st < 2 * 64 * 64 * 64; ++st) {
        const int side = st >> 18, s = st >> 12 & 63, a = st >> 6 & 63, b = st & 63;
        const solver::Placement p{{{t.single, s}, {t.first + 1, a}, {t.second + 1, b}}, 3};
        if (!solver::valid(p)) continue;
        const int8_t expected = solver::settled(solution.space.label[st]);
        const int v = probe_placement(p, side);
        if (sign_label(v) != expected && ++wrong <= 10)
            ADD_FAILURE() << "single on " << s << " against " << a << ", " << b << " side " << side << ": table "
                          << v << ", solution " << int(expected);
        (expected == solver::WIN ? wins : expected == solver::LOSS ? losses : draws)++;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(wins, 0);
    EXPECT_GT(losses, 0);
    if (t.single == WHITE_BISHOP) {
        EXPECT_GT(draws, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(SuicideTable, SuicideTablePawnless, ::testing::ValuesIn(PAWNLESS),
                         [](const ::testing::TestParamInfo<PawnlessTable>& table) {
                             return std::string(1, PIECE_LETTERS[table.param.single]) + "vs" +
                                    PIECE_LETTERS[table.param.first] + PIECE_LETTERS[table.param.second];
                         });

// ---- symmetries ----

// A placement with the files mirrored, or the colours exchanged with the
// ranks mirrored (the board seen from the other side).
solver::Placement mirrored(solver::Placement p) {
    for (int j = 0; j < p.count; ++j) p.pieces[j].n ^= 7;
    return p;
}
solver::Placement other_side(solver::Placement p, bool flip_ranks) {
    for (int j = 0; j < p.count; ++j) {
        p.pieces[j].code += (p.pieces[j].code & 1) ? 1 : -1;
        if (flip_ranks) p.pieces[j].n ^= 56;
    }
    return p;
}

TEST_F(SuicideTableBuild, SymmetricPositionsProbeTheSameValue) {
    auto expect_symmetric = [&](const solver::Placement& p, int side, int& wrong) {
        const int v = probe_placement(p, side);
        bool pawns = false;
        for (int j = 0; j < p.count; ++j) pawns |= PIECE_LETTERS[p.pieces[j].code] == 'P';
        int others[3] = {probe_placement(mirrored(p), side), probe_placement(other_side(p, true), 1 - side),
                         pawns ? v : probe_placement(other_side(p, false), 1 - side)};
        for (int o : others)
            if (o != v) ++wrong;
    };
    int wrong = 0;
    for (int s = 0; s < solver::TWO_PIECE_STATES; ++s) {
        int side;
        const solver::Placement p = solver::two_piece_placement(s, &side);
        if (solver::valid(p)) expect_symmetric(p, side, wrong);
    }
    EXPECT_EQ(wrong, 0) << "two-piece";

    // Three kings: one kind on both sides, so a position and its mirror
    // images are different entries.
    build_and_save(WHITE_KING, WHITE_KING, WHITE_KING);
    wrong = 0;
    for (int st = 0; st < 2 * 64 * 64 * 64; st += 7) {
        const solver::Placement p{{{WHITE_KING, st >> 12 & 63}, {BLACK_KING, st >> 6 & 63}, {BLACK_KING, st & 63}},
                                  3};
        if (solver::valid(p)) expect_symmetric(p, st >> 18, wrong);
    }
    EXPECT_EQ(wrong, 0) << "three kings";
}

// ---- edge cases ----

TEST_F(SuicideTableBuild, KingsNextToEachOtherLoseForTheSideToMove) {
    // The capture is forced and leaves the other side without pieces.
    for (const char* fen : {"8/8/8/8/8/8/1k6/K7 w - -", "8/8/8/3k4/4K3/8/8/8 b - -", "8/8/8/8/8/8/8/Kk6 b - -"}) {
        setup(fen, VARIANT_SUICIDE);
        EXPECT_EQ(egtb_probe(side_to_move == WHITE), -127) << fen;
    }
    // Stepping next to the black king forces it to take the last white piece.
    setup("8/8/8/8/8/8/2k5/K7 w - -", VARIANT_SUICIDE);
    EXPECT_EQ(egtb_probe(1), 126);
}

TEST_F(SuicideTableBuild, StalematesStoreTheirResult) {
    // Promotion files missing: those moves are unknown, the stalemates are not.
    build_and_save(WHITE_PAWN, WHITE_PAWN, WHITE_PAWN);
    build_and_save(WHITE_KING, WHITE_PAWN, WHITE_PAWN);
    struct Case {
        const char* fen;
        int value;
    } cases[] = {
        {"8/8/p7/4p3/4P3/8/8/8 w - -", 126},   // the single pawn is stuck and has fewer pieces
        {"8/8/4p3/4p3/4K3/8/8/8 b - -", -127},  // both pawns are stuck
        {"8/8/8/4k3/4P3/4P3/8/8 w - -", -127},  // the same, colours exchanged
    };
    for (const Case& c : cases) {
        setup(c.fen, VARIANT_SUICIDE);
        EXPECT_EQ(egtb_probe(side_to_move == WHITE), c.value) << c.fen;
    }
}

TEST_F(SuicideTableBuild, ChildValueTurnsTheTableValueAndWarnsNearZero) {
    // White knight a1 to b3 against a black king h8; the entry after the move
    // is set by hand.
    std::vector<int8_t> saved(two_piece_tables, two_piece_tables + TWO_PIECE_TABLES_SIZE);
    const int child = block_of(WHITE_KNIGHT, WHITE_KING) * 4096 + 0 * 2048 + 9 * 64 + 63;  // b3, h8
    struct Case {
        int stored, value;
        bool warns;
    } cases[] = {{5, -4, true},   {-5, 4, true},  {9, -8, true},     {-9, 8, true},
                 {10, -9, false}, {-10, 9, false}, {1, 0, true},     {126, -125, false},
                 {-127, 126, false}, {0, 0, false}, {TB_UNKNOWN, TB_UNKNOWN, false}};
    for (const Case& c : cases) {
        setup("7k/8/8/8/8/8/8/N7 w - -", VARIANT_SUICIDE);
        two_piece_tables[child] = static_cast<int8_t>(c.stored);
        PlayedMove move("a1b3");
        int value = 0;
        const std::string output = capture([&] { value = tb_child_value(); });
        move.undo();
        EXPECT_EQ(value, c.value) << c.stored;
        EXPECT_EQ(output, c.warns ? "Warning: near zero values!\n" : "") << c.stored;
    }
    std::memcpy(two_piece_tables, saved.data(), TWO_PIECE_TABLES_SIZE);

    // Finished games are not looked up (the tables say 50 everywhere).
    struct Ended {
        const char* fen;
        const char* move;
        int value;
    } ended[] = {
        {"8/8/8/8/8/8/1k6/K7 w - -", "a1b2", -127},    // took the last piece: the other side has won
        {"8/8/8/4p3/8/4P3/8/8 w - -", "e3e4", 0},      // the black pawn is stuck, one piece each
        {"8/8/4p3/4p3/8/4K3/8/8 w - -", "e3e4", 126},  // both black pawns stuck: black has more
    };
    for (const Ended& e : ended) {
        setup(e.fen, VARIANT_SUICIDE);
        std::memset(two_piece_tables, 50, TWO_PIECE_TABLES_SIZE);
        PlayedMove move(e.move);
        EXPECT_EQ(tb_child_value(), e.value) << e.fen;
        move.undo();
    }
    std::memcpy(two_piece_tables, saved.data(), TWO_PIECE_TABLES_SIZE);
}

TEST_F(SuicideTableBuild, NoUnknownEntryIsLeft) {
    const std::vector<int8_t> table = build_and_save(WHITE_ROOK, WHITE_KNIGHT, WHITE_ROOK);
    EXPECT_EQ(std::count(table.begin(), table.end(), TB_UNKNOWN), 0);
    EXPECT_EQ(std::count(two_piece_tables, two_piece_tables + TWO_PIECE_TABLES_SIZE, TB_UNKNOWN), 0);
}

// ---- files ----

TEST_F(SuicideTableBuild, SavedTablesLoadAndProbeAsBuilt) {
    const std::vector<int8_t> built(two_piece_tables, two_piece_tables + TWO_PIECE_TABLES_SIZE);
    EXPECT_EQ(fs::file_size("stb/2pieces.bin"), 86016u);
    const std::vector<int8_t> table = build_and_save(WHITE_ROOK, WHITE_KNIGHT, WHITE_ROOK);
    EXPECT_EQ(fs::file_size("stb/RNR.bin"), 262144u);

    egtb_free();
    capture([] { EXPECT_EQ(egtb_load(), 1); });
    EXPECT_EQ(std::memcmp(two_piece_tables, built.data(), TWO_PIECE_TABLES_SIZE), 0);
    // Entries of the three-piece table through the probe and the cache.
    int wrong = 0;
    for (int st = 0; st < 2 * 64 * 64 * 64; st += 13) {
        const int side = st >> 18, s = st >> 12 & 63, a = st >> 6 & 63, b = st & 63;
        const solver::Placement p{{{WHITE_ROOK, s}, {BLACK_KNIGHT, a}, {BLACK_ROOK, b}}, 3};
        if (!solver::valid(p) || HALF_INDEX[s] < 0) continue;
        wrong += probe_placement(p, side) != table[side * 131072 + HALF_INDEX[s] * 4096 + a * 64 + b];
    }
    EXPECT_EQ(wrong, 0);
}

// ---- order ----

TEST_F(SuicideTableBuild, TablesComeAfterTheTablesTheyLeadInto) {
    std::string pairs;
    int blocks_seen = 0;
    for (const auto& pair : BUILD_ORDER.two) {
        pairs += std::string(1, PIECE_LETTERS[pair[0]]) + PIECE_LETTERS[pair[1]] + " ";
        blocks_seen |= 1 << block_of(pair[0], pair[1]);
    }
    EXPECT_EQ(pairs, "NN NK NR NQ NB KK RK RR RQ QK QQ BK BR BQ BB PN PK PR PQ PB PP ");
    EXPECT_EQ(blocks_seen, (1 << 21) - 1);

    // A pawn promoting turns a table into the one with that piece in its place.
    auto key = [](int s, int x, int y) {
        int a = PIECE_TYPE[x], b = PIECE_TYPE[y];
        if (a > b) std::swap(a, b);
        return PIECE_TYPE[s] * 64 + a * 8 + b;
    };
    std::vector<int> done;
    const int promoted[5] = {WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN, WHITE_KING};
    for (const auto& t : BUILD_ORDER.three) {
        EXPECT_LE(PIECE_TYPE[t[1]], PIECE_TYPE[t[2]]);
        for (int q : promoted) {
            int targets[3] = {-1, -1, -1};
            if (t[0] == WHITE_PAWN) targets[0] = key(q, t[1], t[2]);
            if (t[1] == WHITE_PAWN) targets[1] = key(t[0], q, t[2]);
            if (t[2] == WHITE_PAWN) targets[2] = key(t[0], t[1], q);
            for (int k : targets) {
                if (k >= 0) {
                    EXPECT_NE(std::find(done.begin(), done.end(), k), done.end()) << k;
                }
            }
        }
        const int own = key(t[0], t[1], t[2]);
        EXPECT_EQ(std::find(done.begin(), done.end(), own), done.end());
        done.push_back(own);
    }
    EXPECT_EQ(done.size(), 126u);
    EXPECT_EQ(done.front(), key(WHITE_KNIGHT, WHITE_KNIGHT, WHITE_KNIGHT));
    EXPECT_EQ(done[75], key(WHITE_PAWN, WHITE_KNIGHT, WHITE_KNIGHT));
    EXPECT_EQ(done.back(), key(WHITE_PAWN, WHITE_PAWN, WHITE_PAWN));
}

// The search reads the tables: with three pieces at the root, both captures
// White must make lead to two-piece positions, which are scored from the
// table at once (a table win counts from TABLE_WIN_BASE) instead of searched.
TEST_F(SuicideTableBuild, SearchScoresTablePositionsFromTheTables) {
    prepare_eval();
    ensure_search_tables();
    const char* fen = "8/p7/8/8/8/8/8/R6r w - -";
    setup(fen, VARIANT_SUICIDE);
    // The children's values from the table, turned to White's side.
    int best = -1000;
    Move list[MAX_MOVES];
    captures_only = 1;
    generate_moves(list);
    const int n = move_count;
    ASSERT_EQ(n, 2);
    for (int i = 0; i < n; ++i) {
        make_move(list, i);
        const int v = egtb_probe(side_to_move == WHITE);
        unmake_move(list, i);
        ASSERT_NE(v, TB_UNKNOWN);
        best = std::max(best, -v);
    }
    captures_only = 0;

    setup(fen, VARIANT_SUICIDE);
    clear_game_record();
    tt_clear();
    egtb_available = 1;
    xboard_mode = 0;
    pondering = analyzing = 0;
    fixed_move_time = 100000000;
    game_result = RESULT_NONE;
    max_depth = 6;
    capture([] { decide_move(); });
    ply = 0;
    egtb_available = 0;
    max_depth = 40;
    EXPECT_GE(egtb_hits, 2u);
    ASSERT_NE(best, 0);
    if (best > 0)
        EXPECT_GT(root_score, TABLE_WIN_BASE) << best;
    else
        EXPECT_LT(root_score, -TABLE_WIN_BASE) << best;
}

}  // namespace
}  // namespace tarvo::test

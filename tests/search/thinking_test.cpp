// Input polling under xboard and at the console, the stat01 line, the
// thinking line with its principal variation, and the continuation of a
// variation from the transposition tables.
#include "search/thinking.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "control/clock.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "core/platform.h"
#include "core/settings.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/tt.h"
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

// A pipe in place of standard input for the life of the object. At the end
// whatever is left (a pushed-back character included) is read away, so that
// no input leaks into other tests.
class StdinPipe {
  public:
    StdinPipe() {
        int fds[2];
        if (pipe(fds) != 0) std::abort();
        saved_ = dup(STDIN_FILENO);
        dup2(fds[0], STDIN_FILENO);
        close(fds[0]);
        write_end_ = fds[1];
    }
    ~StdinPipe() {
        end_input();
        while (read_input_char() >= 0) {
        }
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }
    void send(const char* text) const {
        if (write(write_end_, text, std::strlen(text)) < 0) std::abort();
    }
    void end_input() {
        if (write_end_ >= 0) close(write_end_);
        write_end_ = -1;
    }

  private:
    int saved_ = -1, write_end_ = -1;
};

// Saves what polling and printing read, puts small empty tables in place of
// the transposition tables, and gives everything back afterwards.
class ThinkingState : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ints_ = {xboard_mode, pondering, iteration_depth, root_moves_left, root_move_total,
                       move_time, stop_search, tt_size};
        std::memcpy(saved_text_, root_move_text, sizeof root_move_text);
        saved_start_ = search_start;
        saved_nodes_ = nodes;
        saved_variant_ = variant;
        saved_table1_ = tt_table1;
        saved_table2_ = tt_table2;
        tt_size = 4096;
        tt_table1 = static_cast<TTEntry*>(std::calloc(tt_size, sizeof(TTEntry)));
        tt_table2 = static_cast<TTEntry*>(std::calloc(tt_size, sizeof(TTEntry)));
        tt_probes = tt_hits = 0;
        // Every printed elapsed time has five digits: 20000 cs and more.
        search_start = read_clock();
        search_start.seconds -= 200;
        setup_start();
    }
    void TearDown() override {
        std::free(tt_table1);
        std::free(tt_table2);
        tt_table1 = saved_table1_;
        tt_table2 = saved_table2_;
        xboard_mode = saved_ints_[0];
        pondering = saved_ints_[1];
        iteration_depth = saved_ints_[2];
        root_moves_left = saved_ints_[3];
        root_move_total = saved_ints_[4];
        move_time = saved_ints_[5];
        stop_search = saved_ints_[6];
        tt_size = saved_ints_[7];
        std::memcpy(root_move_text, saved_text_, sizeof root_move_text);
        search_start = saved_start_;
        nodes = saved_nodes_;
        ply = 0;
        select_variant(saved_variant_);
    }

    // Index of a move in the generated list of the position on the board.
    static int index_of(const char* coord) {
        Move list[MAX_MOVES];
        generate_moves(list);
        const Move m = find_move(coord);
        for (int i = 0; i < move_count; ++i)
            if (same_move(list[i], m)) return i;
        return -1;
    }
    // Files a move index for the position on the board: table 1 unless its
    // slot holds another position, else table 2.
    static TTEntry& store_index(int move_index) {
        const uint32_t slot = hash % static_cast<uint32_t>(tt_size);
        TTEntry* e = &tt_table1[slot];
        if (e->hash != 0 && e->hash != hash) e = &tt_table2[slot];
        e->hash = hash;
        e->hold_hash = hold_hash;
        e->flags = side_to_move == BLACK ? TT_SIDE_BIT : 0;
        e->move_index = static_cast<uint16_t>(move_index);
        return *e;
    }
    static TTEntry& store(const char* coord) { return store_index(index_of(coord)); }
    // Files each move of the line for the position before it (playing the
    // line meanwhile), and takes the line back.
    static void store_line(const std::vector<const char*>& line) {
        std::vector<PlayedMove> played;
        played.reserve(line.size());
        for (const char* coord : line) {
            store(coord);
            played.emplace_back(coord);
        }
        for (auto it = played.rbegin(); it != played.rend(); ++it) it->undo();
    }
    static std::string hash_line(int levels, int size = THINKING_TEXT_SIZE) {
        char text[THINKING_TEXT_SIZE] = {};
        append_hash_line(levels, text, size);
        return text;
    }

  private:
    std::vector<int> saved_ints_;
    char saved_text_[MOVE_TEXT_SIZE]{};
    TimeStamp saved_start_{};
    uint32_t saved_nodes_ = 0;
    Variant saved_variant_{};
    TTEntry* saved_table1_ = nullptr;
    TTEntry* saved_table2_ = nullptr;
};

// Replaces the digits of the elapsed time, which the test cannot fix, by '#'.
std::string mask_elapsed(std::string line, size_t from, size_t digits) {
    for (size_t i = from; i < from + digits && i < line.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(line[i]))) line[i] = '#';
    return line;
}

using InputPending = ThinkingState;
using CheckTimeInput = ThinkingState;
using SearchStatus = ThinkingState;
using Thinking = ThinkingState;
using HashLine = ThinkingState;

TEST_F(InputPending, NothingAtTheConsoleOrWithoutData) {
    StdinPipe input;
    xboard_mode = 1;
    EXPECT_EQ(input_pending(), 0);  // empty pipe: no wait, nothing read

    // At the console even a "?" is left for the command loop.
    xboard_mode = 0;
    input.send("?\n");
    EXPECT_EQ(input_pending(), 0);
    EXPECT_EQ(read_input_char(), '?');
}

TEST_F(InputPending, QuestionMarkIsConsumedAndStops) {
    StdinPipe input;
    xboard_mode = 1;
    input.send("?\n");
    EXPECT_EQ(input_pending(), 1);
    EXPECT_EQ(read_input_char(), '\n');
}

TEST_F(InputPending, DotPrintsOneStatusLineAndGoesOn) {
    StdinPipe input;
    xboard_mode = 1;
    nodes = 10;
    iteration_depth = 4;
    root_moves_left = 2;
    root_move_total = 20;
    input.send(".\nx");
    testing::internal::CaptureStdout();
    EXPECT_EQ(input_pending(), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(mask_elapsed(printed, 8, 5), "stat01: ##### 30 4 2 20\n");
    EXPECT_EQ(read_input_char(), 'x');  // the "." and its newline are gone
}

TEST_F(InputPending, OtherInputIsGivenBackAndStopsByVariant) {
    struct Case {
        Variant v;
        int ponder, stops;
    } const cases[] = {
        {VARIANT_NORMAL, 0, 1},     {VARIANT_SUICIDE, 0, 1},    {VARIANT_LOSERS, 0, 1},
        {VARIANT_CRAZYHOUSE, 0, 0}, {VARIANT_BUGHOUSE, 0, 0},   // holdings must not stop the own search
        {VARIANT_CRAZYHOUSE, 1, 1}, {VARIANT_BUGHOUSE, 1, 1},   // but stop pondering
        {VARIANT_NORMAL, 1, 1},
    };
    for (const auto& c : cases) {
        StdinPipe input;
        xboard_mode = 2;
        select_variant(c.v);
        pondering = c.ponder;
        input.send("holding [P] []\n");
        EXPECT_EQ(input_pending(), c.stops) << "variant " << c.v << ", pondering " << c.ponder;
        EXPECT_EQ(read_input_char(), 'h');
        EXPECT_EQ(read_input_char(), 'o');
    }
}

TEST_F(InputPending, EndOfInputStopsTheSearch) {
    StdinPipe input;
    xboard_mode = 1;
    select_variant(VARIANT_CRAZYHOUSE);  // even where other input would not stop it
    input.end_input();
    EXPECT_EQ(input_pending(), 1);
    EXPECT_EQ(read_input_char(), -1);  // the command loop meets the end too
}

TEST_F(CheckTimeInput, QuestionMarkStopsWithTimeLeftButDotDoesNot) {
    StdinPipe input;
    xboard_mode = 1;
    select_variant(VARIANT_NORMAL);
    search_start = read_clock();
    move_time = 999999;
    iteration_depth = 5;

    stop_search = 0;
    input.send(".\n");
    testing::internal::CaptureStdout();
    check_time();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(stop_search, 0);

    input.send("?");
    check_time();
    EXPECT_EQ(stop_search, 1);
}

TEST_F(SearchStatus, FieldsByProtocolVersion) {
    nodes = 1234;  // shown as 3702
    iteration_depth = 6;
    root_moves_left = 7;
    root_move_total = 20;
    std::strcpy(root_move_text, "Nf3");
    struct Case {
        int mode;
        const char* line;
    } const cases[] = {
        {0, ""},
        {1, "stat01: ##### 3702 6 7 20\n"},
        {2, "stat01: ##### 3702 6 7 20 Nf3\n"},
    };
    for (const auto& c : cases) {
        xboard_mode = c.mode;
        testing::internal::CaptureStdout();
        print_search_status();
        EXPECT_EQ(mask_elapsed(testing::internal::GetCapturedStdout(), 8, 5), c.line) << "mode " << c.mode;
    }
}

TEST_F(Thinking, LineWithVariationAndContinuation) {
    struct Case {
        const char* what;
        Variant v;
        const char* fen;
        const char* hands;
        std::vector<const char*> pv;
        bool first_on_board;            // the root search prints with its move made
        const char* continuation;       // filed for the position after the variation
        const char* rest;               // after the elapsed time
    } const cases[] = {
        {"variation", VARIANT_NORMAL, nullptr, nullptr, {"e2e4", "e7e5", "g1f3"}, false, nullptr,
         "     3000  e4 e5 Nf3 \n"},
        {"root move on the board", VARIANT_NORMAL, nullptr, nullptr, {"e2e4", "e7e5", "g1f3"}, true, nullptr,
         "     3000  e4 e5 Nf3 \n"},
        {"continuation behind it", VARIANT_NORMAL, nullptr, nullptr, {"e2e4", "e7e5", "g1f3"}, false, "b8c6",
         "     3000  e4 e5 Nf3 <Nc6> \n"},
        // Only the header, the continuation and the newline.
        {"no variation", VARIANT_NORMAL, nullptr, nullptr, {}, false, nullptr, "     3000  \n"},
        {"no variation, a continuation", VARIANT_NORMAL, nullptr, nullptr, {}, false, "d2d4",
         "     3000  <d4> \n"},
        // A drop counts as made when its target is occupied.
        {"drop", VARIANT_CRAZYHOUSE, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKB1R w KQkq -", "[N] []",
         {"N@f3", "e7e5"}, false, nullptr, "     3000  N@f3 e5 \n"},
        {"drop on the board", VARIANT_CRAZYHOUSE, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKB1R w KQkq -",
         "[N] []", {"N@f3", "e7e5"}, true, nullptr, "     3000  N@f3 e5 \n"},
    };
    for (const auto& c : cases) {
        if (c.fen)
            setup(c.fen, c.v, c.hands);
        else
            setup_start(c.v);
        std::memset(tt_table1, 0, sizeof(TTEntry) * tt_size);
        std::memset(tt_table2, 0, sizeof(TTEntry) * tt_size);
        ply = 1;
        iteration_depth = 3;
        nodes = 1000;  // shown as 3000

        const int n = static_cast<int>(c.pv.size());
        for (int k = 0; k < n; ++k) {
            pv_table[1][k + 1] = find_move(c.pv[k]);
            make_move(pv_table[1], k + 1);
        }
        if (c.continuation) store(c.continuation);
        for (int k = n; k >= 1; --k) unmake_move(pv_table[1], k);
        pv_length[1] = n + 1;
        if (c.first_on_board) make_move(pv_table[1], 1);

        const Snapshot before = Snapshot::take();
        testing::internal::CaptureStdout();
        print_thinking(-25);
        const std::string line = testing::internal::GetCapturedStdout();
        // "%2d %7ld %5ld %8ld  ": " 3", "    -25", the elapsed time, "    3000".
        EXPECT_EQ(line.substr(0, 11), " 3     -25 ") << c.what;
        EXPECT_EQ(mask_elapsed(line, 11, 5).substr(11), "#####" + std::string(c.rest)) << c.what;
        const Snapshot after = Snapshot::take();
        EXPECT_TRUE(after == before) << c.what << ": " << after.differences(before);
    }
}

// The score field of the thinking line: the console shows the search's
// numbers; under xboard a mate in N moves is 100000 + N and being mated in N
// is -100000 - N; pondering on the opponent's move shows the engine's view.
TEST_F(Thinking, ScoreFieldByProtocolAndSide) {
    struct Case {
        int mode, sign, score;
        const char* field;
    } const cases[] = {
        {0, 1, -25, "    -25"},          {0, 1, MATE - 2, " 999998"},        {1, 1, -25, "    -25"},
        {2, 1, MATE - 2, " 100001"},     {2, 1, MATE - 9, " 100004"},        {2, 1, 5 - MATE, "-100002"},
        {2, 1, 3 - MATE, "-100001"},     {2, -1, 3 - MATE, " 100001"},       {2, -1, 40, "    -40"},
        {2, 1, MATE_BOUND, " 999500"},
    };
    for (const auto& c : cases) {
        setup_start();
        ply = 1;
        iteration_depth = 3;
        nodes = 1000;
        pv_length[1] = 1;
        xboard_mode = c.mode;
        thinking_sign = c.sign;
        testing::internal::CaptureStdout();
        print_thinking(c.score);
        const std::string line = testing::internal::GetCapturedStdout();
        thinking_sign = 1;
        EXPECT_EQ(line.substr(2, 8), std::string(" ") + c.field) << c.mode << " " << c.sign << " " << c.score;
    }
}

TEST_F(HashLine, FollowsBothTablesAndCounts) {
    store("e2e4");
    {
        PlayedMove e4("e2e4");
        // Table 2 holds the reply when table 1 has another position there.
        const uint32_t slot = hash % static_cast<uint32_t>(tt_size);
        tt_table1[slot].hash = hash ^ 1;
        store("e7e5");
        EXPECT_EQ(tt_table2[slot].hash, hash);
        e4.undo();
    }
    const Snapshot before = Snapshot::take();
    EXPECT_EQ(hash_line(7), "<e4> <e5> ");
    EXPECT_EQ(tt_probes, 3u);  // the third position has no entry
    EXPECT_EQ(tt_hits, 2u);
    EXPECT_TRUE(Snapshot::take() == before);
}

TEST_F(HashLine, LevelsBoundTheLength) {
    // Knights out and back: the fifth position is the first again, so the
    // stored line never ends by itself.
    store_line({"g1f3", "g8f6", "f3g1", "f6g8"});
    struct Case {
        int levels;
        const char* text;
    } const cases[] = {
        {7, "<Nf3> <Nf6> <Ng1> <Ng8> <Nf3> <Nf6> "},
        {3, "<Nf3> <Nf6> "},
        {2, "<Nf3> "},
        {1, ""},
    };
    for (const auto& c : cases) {
        tt_probes = 0;
        EXPECT_EQ(hash_line(c.levels), c.text) << c.levels;
        EXPECT_EQ(tt_probes, static_cast<uint32_t>(c.levels - 1)) << c.levels;
    }
}

TEST_F(HashLine, EntriesOfOtherPositionsAreIgnored) {
    struct Case {
        const char* what;
        void (*spoil)(TTEntry&);
    } const cases[] = {
        {"hash", [](TTEntry& e) { e.hash ^= 1; }},
        {"hold hash", [](TTEntry& e) { e.hold_hash ^= 1; }},
        {"side to move", [](TTEntry& e) { e.flags ^= TT_SIDE_BIT; }},
    };
    for (const auto& c : cases) {
        std::memset(tt_table1, 0, sizeof(TTEntry) * tt_size);
        tt_probes = tt_hits = 0;
        c.spoil(store("e2e4"));
        EXPECT_EQ(hash_line(7), "") << c.what;
        EXPECT_EQ(tt_probes, 1u) << c.what;
        EXPECT_EQ(tt_hits, 0u) << c.what;
    }

    // A black entry in table 1 does not hide the white one in table 2.
    std::memset(tt_table1, 0, sizeof(TTEntry) * tt_size);
    TTEntry& black = store("g1f3");
    black.flags = TT_SIDE_BIT;
    const uint32_t slot = hash % static_cast<uint32_t>(tt_size);
    tt_table2[slot] = black;
    tt_table2[slot].flags = 0;
    tt_table2[slot].move_index = static_cast<uint16_t>(index_of("d2d4"));
    EXPECT_EQ(hash_line(2), "<d4> ");
}

TEST_F(HashLine, StopsAtMovesOutsideTheListOrIllegal) {
    struct Case {
        const char* fen;
        const char* coord;  // nullptr: the index below
        int index;
    } const cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", nullptr, 20},  // 20 moves: 0..19
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", nullptr, NO_MOVE_INDEX},
        // Kd1 walks into the rook's file.
        {"3rk3/8/8/8/8/8/8/4K3 w - -", "e1d1", 0},
    };
    for (const auto& c : cases) {
        setup(c.fen);
        std::memset(tt_table1, 0, sizeof(TTEntry) * tt_size);
        tt_hits = 0;
        if (c.coord)
            store(c.coord);
        else
            store_index(c.index);
        const Snapshot before = Snapshot::take();
        EXPECT_EQ(hash_line(7), "") << c.fen << " " << (c.coord ? c.coord : "");
        EXPECT_EQ(tt_hits, 1u);
        EXPECT_TRUE(Snapshot::take() == before);
    }
}

TEST_F(HashLine, MoveThatDoesNotFitEndsTheLine) {
    store_line({"e2e4", "e7e5"});
    // Ten characters already written; "<e4> " and "<e5> " take five each,
    // and the terminator one more.
    struct Case {
        int size;
        const char* text;
    } const cases[] = {
        {15, "0123456789"},            // 10 + 5 + 1 = 16 > 15
        {16, "0123456789<e4> "},       // exactly full
        {20, "0123456789<e4> "},       // 15 + 5 + 1 = 21 > 20: the line stops
        {21, "0123456789<e4> <e5> "},
    };
    for (const auto& c : cases) {
        char text[64];
        std::memset(text, '#', sizeof text);
        std::memcpy(text, "0123456789", 11);
        append_hash_line(7, text, c.size);
        EXPECT_STREQ(text, c.text) << c.size;
        for (int i = c.size; i < static_cast<int>(sizeof text); ++i)
            ASSERT_EQ(text[i], '#') << "byte " << i << " written, size " << c.size;
    }
}

}  // namespace
}  // namespace tarvo::test

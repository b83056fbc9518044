// Fuzz target: a whole command stream, one line per input line, through the
// main loop's own passes (typed moves, the command set, and the engine's
// decision whenever it is to move), at the console and under xboard, in
// every variant the stream chooses. Standard input is a file holding the
// input, so pondering, analysis and the input polls of a search see the
// lines that follow just as from a fast interface.
//
// Checked: between lines the position's records agree with each other and
// the loop stands at ply 0; a move the engine plays is one of the legal
// moves; before each thinking line goes out (those of sd-limited searches
// under post too), its principal variation must be a legal line from the
// root of its search (the line shows it in SAN and would mark a move it
// finds illegal "illg"; the table continuation behind it is not judged);
// and after "undo" or "remove" takes moves back, the game result must be
// one the position has.
//
// Each input stays cheap and finite: searches go at most FUZZ_MAX_DEPTH
// plies deep for the first EARLY_PASSES passes of the loop and one ply after
// that (when auto play ends); at the console, the engine's own decisions in
// the first DEEP_PASSES passes may go DEEP_DEPTH plies when the stream asks
// for it with "sd" (deep enough for a search to reach the node counts at
// which it tests the clock and the input), with both clocks kept at most
// DEEP_CLOCK_CS so that the time allotment ends them; perft goes at most
// FUZZ_PERFT_DEPTH; and the lines that end the process or take seconds by
// design are not carried out: "quit", "exit" outside analysis, "book" (it
// asks for a book file and may end the process by design), "test" (it runs
// an EPD file for seconds a position), "speed" (seconds of timing loops),
// "buildegtb" (seconds of table building), and "prove" (or "proof")
// unless a line follows that limits it to PROVE_SECONDS.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/game_end.h"
#include "board/notation.h"
#include "board/position.h"
#include "control/clock.h"
#include "core/decision_state.h"
#include "core/input_line.h"
#include "core/interface_state.h"
#include "fuzz_support.h"
#include "interface/main_loop.h"
#include "search/search.h"
#include "search/thinking.h"

using namespace tarvo;

namespace {

constexpr int EARLY_PASSES = 16;
constexpr int DEEP_PASSES = 8;
constexpr int DEEP_DEPTH = 6;
constexpr int DEEP_CLOCK_CS = 1000;

struct sigaction interrupt_action;  // libFuzzer's own, which "xboard" replaces

bool starts_with(const char* text, const char* word) { return std::strncmp(text, word, std::strlen(word)) == 0; }

// Whether standard input holds another line whose number, if it has one,
// is at most PROVE_SECONDS: the time limit that "prove" reads next. (The
// loop read every line through read_input_line, which keeps nothing back
// once it returns.)
constexpr long long PROVE_SECONDS = 1;
bool short_prove_follows() {
    char next[INPUT_LINE_SIZE] = {};
    const ssize_t got = pread(STDIN_FILENO, next, sizeof next - 1, lseek(STDIN_FILENO, 0, SEEK_CUR));
    if (got <= 0) return false;
    if (char* end = static_cast<char*>(std::memchr(next, '\n', static_cast<size_t>(got)))) *end = '\0';
    long long seconds;
    return std::sscanf(next, "%lld", &seconds) != 1 || seconds <= PROVE_SECONDS;
}

// The line as the command table sees it: lower-cased unless it holds
// "setboard".
void command_text(const char* line, char* text) {
    std::strcpy(text, line);
    if (std::strstr(text, "setboard")) return;
    for (char* p = text; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
}

// Whether the line is one of those the header names, which are not carried out.
bool left_out(const char* line) {
    if (!edit_mode && looks_like_move(line)) return false;  // a typed move
    char text[INPUT_LINE_SIZE];
    command_text(line, text);
    if (std::strcmp(text, "quit") == 0) return true;
    if (std::strcmp(text, "exit") == 0) return !analyzing;
    for (const char* word : {"book", "test", "speed", "buildegtb"})
        if (starts_with(text, word)) return true;
    if (starts_with(text, "prove") || starts_with(text, "proof")) return !short_prove_follows();
    return false;
}

bool is_command(const char* line, const char* word) {
    char text[INPUT_LINE_SIZE];
    command_text(line, text);
    return starts_with(text, word);
}

// A perft line asking for more than FUZZ_PERFT_DEPTH plies (that the
// command would accept) asks for FUZZ_PERFT_DEPTH instead.
void cap_perft_line(char* line) {
    char text[INPUT_LINE_SIZE];
    command_text(line, text);
    long long depth;
    if (!starts_with(text, "perft") || std::strlen(text) <= 6 || std::sscanf(text + 6, "%lld", &depth) != 1) return;
    if (depth > fuzz::FUZZ_PERFT_DEPTH && depth < MAX_PLY - 2)
        std::snprintf(line, INPUT_LINE_SIZE, "perft %d", fuzz::FUZZ_PERFT_DEPTH);
}

// The thinking printer the engine had installed (none: print_thinking
// prints the line itself), which check_thinking wraps.
void (*engine_thinking_hook)(int score) = nullptr;

// Before a thinking line goes out, its principal variation (row 1 of
// pv_table, which the line shows in SAN, marking a move it finds illegal
// "illg") must be a legal line from the root of the search.
void check_thinking(int score) {
    const int n = pv_length[1] - 1;
    const Move* const pv = pv_table[1] + 1;
    const int legal = fuzz::legal_moves_from_root(n, [&](int i, const Move& m) { return same_move(m, pv[i]); });
    if (legal < n) {
        std::fprintf(stderr, "tarvo fuzz: principal variation");
        for (int i = 0; i < n; ++i) {
            char text[MOVE_TEXT_SIZE];
            format_move_coord(pv[i], text);
            std::fprintf(stderr, " %s", text);
        }
        std::fprintf(stderr, ", move %d not legal\n", legal + 1);
        fuzz::fail("a thinking line whose principal variation is not a legal line from the root");
    }
    if (engine_thinking_hook) {
        engine_thinking_hook(score);
        return;
    }
    thinking_hook = nullptr;
    print_thinking(score);
    thinking_hook = check_thinking;
}

// After a take-back ("undo" or "remove" that took moves back) or a change
// of variant the game result is one the position has: none, the end the
// board shows (a mate, a stalemate, a side without moves), or a fifty-move
// draw once the count has reached 100. (A repetition is not judged here.)
void check_result_after_take_back(const char* line) {
    if (game_result == RESULT_NONE || game_result == RESULT_REPETITION) return;
    const int board_result = board_game_result();
    if (game_result == RESULT_FIFTY_MOVES ? fifty_counter >= 100 : game_result == board_result) return;
    std::fprintf(stderr, "tarvo fuzz: after \"%s\" the game result is %d, the board's %d\n", line, game_result,
                 board_result);
    fuzz::fail("a take-back or a variant change left a game result that the position does not have");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_engine_quietly(argc, argv);
    fuzz::InPrivateFolder here;
    fuzz::make_standard_input_a_file();
    fuzz::save_engine_state();
    sigaction(SIGINT, nullptr, &interrupt_action);
    engine_thinking_hook = thinking_hook;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InPrivateFolder here;
    fuzz::restore_engine_state();
    fuzz::set_standard_input(data, size);
    thinking_hook = check_thinking;

    int asked_depth = fuzz::FUZZ_MAX_DEPTH;  // by the last "sd" of the stream
    for (int pass = 0;; ++pass) {
        // Between lines the position's records agree with each other (while
        // editing, the hashes wait for the end of the edit).
        if (const char* fault = fuzz::position_fault(!edit_mode)) fuzz::fail(fault);
        if (ply != 0) fuzz::fail("the loop stands at a ply other than 0 between lines");
        const bool early = pass < EARLY_PASSES;
        const bool deep = pass < DEEP_PASSES && asked_depth > fuzz::FUZZ_MAX_DEPTH && xboard_mode == 0 && !analyzing;
        if (deep) {
            time_left = std::min(time_left, DEEP_CLOCK_CS);
            opp_time_left = std::min(opp_time_left, DEEP_CLOCK_CS);
        }
        fuzz::cap_search_limits(deep ? std::min(asked_depth, DEEP_DEPTH) : early ? fuzz::FUZZ_MAX_DEPTH : 1);
        if (!early) auto_play = 0;
        // A move the engine plays in this pass must be one of the legal moves.
        const int record_before = game_ply;
        Move legal[MAX_MOVES];
        const int legal_count = engine_to_move() ? generate_legal_moves(legal) : 0;
        const bool more = next_loop_line();
        const auto played = [](const Move& m) { return same_move(m, game_moves[game_ply - 1]); };
        if (game_ply == record_before + 1 && std::none_of(legal, legal + legal_count, played))
            fuzz::fail("the engine played an illegal move");
        if (!more) break;
        if (left_out(input_line)) continue;
        cap_perft_line(input_line);
        // Analysis has no time limit: only the depth ends it.
        if (is_command(input_line, "analyze")) fuzz::cap_search_limits(fuzz::FUZZ_MAX_DEPTH);
        const int depth_before = max_depth;
        const int record_length = game_ply;
        const Variant variant_before = variant;
        char line[INPUT_LINE_SIZE];
        std::strcpy(line, input_line);
        dispatch_line(input_line);
        if (max_depth != depth_before) asked_depth = max_depth;
        if ((game_ply < record_length && (is_command(line, "undo") || is_command(line, "remov"))) ||
            variant != variant_before)
            check_result_after_take_back(line);
    }
    thinking_hook = engine_thinking_hook;
    sigaction(SIGINT, &interrupt_action, nullptr);
    return 0;
}

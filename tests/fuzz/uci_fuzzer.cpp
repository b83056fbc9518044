// Fuzz target: a UCI session. The input is the standard input of
// uci_session, which answers the handshake itself and carries out the lines
// until "quit" or the end of input. Standard output is a stream that checks
// each line as the engine prints it: it must be one of the protocol's (id,
// option, uciok, readyok, info, bestmove) with its moves in UCI's form; the
// principal variation of an info line must be a legal line from the position
// of the go in progress (the search prints some of them while its root move
// is made; they are judged from the go's position all the same); a best move
// must be a legal move of the position on the board (0000 when it has none)
// and its ponder move a legal reply. In all, no more readyok lines
// than input lines asking isready and no more best moves than lines holding
// a go; after the session the position's records agree with each other.
//
// Standard input is a file, where every line has arrived at once and the
// end of input ends a search at its first look at the input; so that the
// searches go deeper and the lines after a go meet a search in progress, a
// search sees no input before it has searched HOLD_NODES nodes (as from an
// interface whose next line comes a moment later), up to MAX_HELD_POLLS
// looks per input.
//
// Each input stays cheap and finite: every search stops once it has passed
// NODE_BUDGET nodes (so go infinite, go ponder, a long move time or a deep
// depth end too), a go without a depth goes FUZZ_MAX_DEPTH plies, the end of
// input ends go infinite and go ponder as quit does, and a Hash size above
// HASH_MB is asked for as HASH_MB (larger ones are refused anyway).
// TARVO_FUZZ_OUTPUT set: the engine's output is copied to standard error.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "board/position.h"
#include "core/decision_state.h"
#include "fuzz_support.h"
#include "interface/uci.h"
#include "search/search.h"

using namespace tarvo;

namespace {

constexpr uint32_t HOLD_NODES = 2048;
constexpr uint32_t NODE_BUDGET = 16384;
constexpr int MAX_HELD_POLLS = 32;
constexpr long HASH_MB = 4;
constexpr long HASH_MAX_MB = 65536;  // the largest size the option takes

void (*clock_time_test)() = nullptr;  // the time test installed at start-up
bool in_session = false;
int held_polls = 0;  // of the input in progress

// The time test the session wraps: the clock's, then the node budget.
void budget_time_test() {
    clock_time_test();
    if (nodes > NODE_BUDGET) stop_search = 1;
}

// The input with every number that a Hash value could read bounded: in a
// line holding "setoption" and "value", each run of digits after the first
// "value" that makes a size the option takes above HASH_MB becomes HASH_MB.
std::string with_small_hash(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size), out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        start = end;
        const size_t value = line.find("value");
        if (line.find("setoption") == std::string::npos || value == std::string::npos) {
            out += line;
            continue;
        }
        std::string bounded = line.substr(0, value);
        for (size_t i = value; i < line.size();) {
            if (!std::isdigit(static_cast<unsigned char>(line[i]))) {
                bounded += line[i++];
                continue;
            }
            size_t j = i;
            long n = 0;
            for (; j < line.size() && std::isdigit(static_cast<unsigned char>(line[j])); ++j)
                n = n > HASH_MAX_MB ? n : n * 10 + (line[j] - '0');
            bounded += n > HASH_MB && n <= HASH_MAX_MB ? std::to_string(HASH_MB) : line.substr(i, j - i);
            i = j;
        }
        out += bounded;
    }
    return out;
}

std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line.substr(0, line.find('\0')));  // where the engine's text ends
        start = end + 1;
    }
    return lines;
}

// The number of input lines that hold the word.
int lines_with_word(const std::vector<std::string>& lines, const char* word) {
    int n = 0;
    for (const std::string& line : lines)
        for (const std::string& w : words_of(line))
            if (w == word) {
                ++n;
                break;
            }
    return n;
}

bool is_square(const std::string& w, size_t at) {
    return w[at] >= 'a' && w[at] <= 'h' && w[at + 1] >= '1' && w[at + 1] <= '8';
}

// A move in UCI's form: two squares and a promotion letter or none, or a
// drop (either side's piece written in capitals).
bool is_uci_move(const std::string& w) {
    if ((w.size() == 4 || w.size() == 5) && is_square(w, 0) && is_square(w, 2))
        return w.size() == 4 || std::strchr("qrbnk", w[4]);
    return w.size() == 4 && std::strchr("PNBRQ", w[0]) && w[1] == '@' && is_square(w, 2);
}

bool is_count(const std::string& w) {
    if (w.empty() || w.size() > 20) return false;
    for (char c : w)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// "info" with its fields: the counts, one score, and a principal variation
// of moves at the end; or "info string" with any text.
const char* info_fault(const std::vector<std::string>& w) {
    if (w.size() >= 2 && w[1] == "string") return nullptr;
    bool score = false;
    for (size_t i = 1; i < w.size(); ++i) {
        const std::string& key = w[i];
        if (key == "pv") {
            if (i + 1 == w.size()) return "an info line with an empty pv";
            for (++i; i < w.size(); ++i)
                if (!is_uci_move(w[i])) return "an info line with a pv move not in UCI's form";
            break;
        }
        if (i + 1 >= w.size()) return "an info field without a value";
        if (key == "score") {
            if (score || i + 2 >= w.size() || (w[i + 1] != "cp" && w[i + 1] != "mate")) return "a bad info score";
            const std::string& v = w[i + 2];
            if (!is_count(v[0] == '-' ? v.substr(1) : v)) return "an info score that is no number";
            if (w[i + 1] == "mate" && std::atoll(v.c_str()) == 0) return "a mate in 0 moves";
            score = true;
            i += 2;
            continue;
        }
        if (key != "depth" && key != "seldepth" && key != "nodes" && key != "nps" && key != "time" &&
            key != "hashfull")
            return "an info line with an unknown field";
        if (!is_count(w[i + 1])) return "an info count that is no count";
        if (key == "hashfull" && std::atoll(w[i + 1].c_str()) > 1000) return "hashfull above 1000";
        if (key == "depth" && std::atoll(w[i + 1].c_str()) < 1) return "an info depth below 1";
        ++i;
    }
    return nullptr;
}

const char* line_fault(const std::string& line) {
    const std::vector<std::string> w = words_of(line);
    if (line == "uciok" || line == "readyok") return nullptr;
    if (w.empty()) return "an empty output line";
    if (w[0] == "id") return w.size() >= 3 && (w[1] == "name" || w[1] == "author") ? nullptr : "a bad id line";
    if (w[0] == "option") return w.size() >= 3 && w[1] == "name" ? nullptr : "a bad option line";
    if (w[0] == "info") return info_fault(w);
    if (w[0] == "bestmove") {
        if (w.size() == 2 && w[1] == "0000") return nullptr;
        if (w.size() == 2 && is_uci_move(w[1])) return nullptr;
        if (w.size() == 4 && is_uci_move(w[1]) && w[2] == "ponder" && is_uci_move(w[3])) return nullptr;
        return "a bestmove line not in UCI's form";
    }
    return "an output line that is none of the protocol's";
}

// Whether the text names one of the moves in UCI's form.
bool names_one_of(const std::string& text, const Move* moves, int n) {
    for (int i = 0; i < n; ++i) {
        char move_text[MOVE_TEXT_SIZE];
        format_move_uci(moves[i], move_text);
        if (text == move_text) return true;
    }
    return false;
}

// A best move is printed with the position of its go on the board: it must
// be one of its legal moves (0000 when there is none), and the ponder move
// one of the replies.
void check_best_move(const std::vector<std::string>& w) {
    if (const char* fault = fuzz::position_fault(true)) fuzz::fail(fault);
    Move legal[MAX_MOVES];
    const int n = generate_legal_moves(legal);
    if (w[1] == "0000") {
        if (n != 0) fuzz::fail("bestmove 0000 with legal moves");
        return;
    }
    int best = -1;
    for (int i = 0; i < n && best < 0; ++i)
        if (names_one_of(w[1], &legal[i], 1)) best = i;
    if (best < 0) fuzz::fail("a best move that is not legal");
    if (w.size() < 4) return;
    make_move(legal, best);
    Move replies[MAX_MOVES];
    const int m = generate_legal_moves(replies);
    const bool ponder_legal = names_one_of(w[3], replies, m);
    unmake_move(legal, best);
    if (!ponder_legal) fuzz::fail("a ponder move that is not legal");
}

// The principal variation of an info line (the moves after "pv") must be
// a legal line from the position of the go in progress: each move legal
// where the moves before it lead. The search prints with its root move made
// or not; the walk starts from the go's position either way.
void check_principal_variation(const std::vector<std::string>& w, const std::string& line) {
    if (w.size() >= 2 && w[1] == "string") return;  // any text, "pv" too
    const auto pv = std::find(w.begin(), w.end(), "pv");
    if (pv == w.end()) return;
    const std::vector<std::string> moves(pv + 1, w.end());
    const int n = static_cast<int>(moves.size());
    const auto named = [&](int i, const Move& m) { return names_one_of(moves[i], &m, 1); };
    const int legal = fuzz::legal_moves_from_root(n, named);
    if (legal == n) return;
    std::fprintf(stderr, "tarvo fuzz: output line \"%s\", pv move %d (%s)\n", line.c_str(), legal + 1,
                 moves[legal].c_str());
    fuzz::fail("an info line whose pv is not a legal line from the position of its go");
}

// What the session has said, line by line as it comes.
std::string partial_line;
int said_lines = 0, readyok_lines = 0, bestmove_lines = 0;

void take_output_line(const std::string& line) {
    if (std::getenv("TARVO_FUZZ_OUTPUT")) std::fprintf(stderr, "%s\n", line.c_str());
    if (said_lines++ == 0 && line.rfind("id name ", 0) != 0) fuzz::fail("the session did not start with the handshake");
    if (const char* fault = line_fault(line)) {
        std::fprintf(stderr, "tarvo fuzz: output line \"%s\"\n", line.c_str());
        fuzz::fail(fault);
    }
    readyok_lines += line == "readyok";
    if (line.rfind("info ", 0) == 0) check_principal_variation(words_of(line), line);
    if (line.rfind("bestmove ", 0) == 0) {
        ++bestmove_lines;
        check_best_move(words_of(line));
    }
}

// The write function of the stream that stands for standard output: what
// the engine says outside the session (the restore's texts) is dropped.
ssize_t write_output(void*, const char* data, size_t size) {
    if (!in_session) return static_cast<ssize_t>(size);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\n') {
            partial_line += data[i];
            continue;
        }
        take_output_line(partial_line);
        partial_line.clear();
    }
    return static_cast<ssize_t>(size);
}

void check_counts(const std::string& input) {
    if (!partial_line.empty()) fuzz::fail("the last output line has no line end");
    const std::vector<std::string> in = lines_of(input);
    if (readyok_lines > lines_with_word(in, "isready")) fuzz::fail("more readyok lines than lines asking isready");
    if (bestmove_lines > lines_with_word(in, "go")) fuzz::fail("more best moves than lines holding a go");
}

}  // namespace

// The engine's look at standard input (a poll of it that does not wait)
// finds nothing while the input is held back; everything else is the
// system's poll.
extern "C" int poll(pollfd* fds, nfds_t count, int timeout) {
    using Poll = int (*)(pollfd*, nfds_t, int);
    static const Poll system_poll = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "poll"));
    if (in_session && count == 1 && fds[0].fd == STDIN_FILENO && timeout == 0 && nodes < HOLD_NODES &&
        held_polls < MAX_HELD_POLLS) {
        ++held_polls;
        fds[0].revents = 0;
        return 0;
    }
    if (!system_poll) fuzz::fail("no poll of the system");
    return system_poll(fds, count, timeout);
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_engine_quietly(argc, argv);
    fuzz::InPrivateFolder here;
    fuzz::make_standard_input_a_file();
    // Standard output becomes a stream that hands each line to the checks
    // while the engine is still where it printed the line.
    std::fflush(stdout);
    static char buffer[BUFSIZ];
    FILE* lines = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, write_output, nullptr, nullptr});
    if (!lines || setvbuf(lines, buffer, _IOLBF, sizeof buffer) != 0) fuzz::fail("cannot capture standard output");
    stdout = lines;
    clock_time_test = time_test_hook;
    max_depth = fuzz::FUZZ_MAX_DEPTH;
    fuzz::save_engine_state();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InPrivateFolder here;
    fuzz::restore_engine_state();
    std::fflush(stdout);
    const std::string input = with_small_hash(data, size);
    fuzz::set_standard_input(input.data(), input.size());
    partial_line.clear();
    said_lines = readyok_lines = bestmove_lines = 0;

    time_test_hook = budget_time_test;
    held_polls = 0;
    in_session = true;
    uci_session();
    std::fflush(stdout);
    in_session = false;
    time_test_hook = clock_time_test;

    check_counts(input);
    if (const char* fault = fuzz::position_fault(true)) fuzz::fail(fault);
    if (ply != 0) fuzz::fail("the session ended at a ply other than 0");
    return 0;
}

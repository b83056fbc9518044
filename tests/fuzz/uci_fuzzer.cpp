// Fuzz target: a UCI session. The input is the standard input of
// uci_session, which answers the handshake itself and carries out the lines
// until "quit" or the end of input; standard output is a file, and every
// line the engine wrote must be one of the protocol's (id, option, uciok,
// readyok, info, bestmove) with its moves in UCI's form, no more readyok
// lines than input lines asking isready and no more best moves than lines
// holding a go. After the session the position's records agree with each
// other.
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

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

void check_output(const std::string& input, const std::string& output) {
    if (output.rfind("id name ", 0) != 0) fuzz::fail("the session did not start with the handshake");
    if (!output.empty() && output.back() != '\n') fuzz::fail("the last output line has no line end");
    const std::vector<std::string> in = lines_of(input), said = lines_of(output);
    int readyok = 0, bestmove = 0;
    for (const std::string& line : said) {
        if (const char* fault = line_fault(line)) {
            std::fprintf(stderr, "tarvo fuzz: output line \"%s\"\n", line.c_str());
            fuzz::fail(fault);
        }
        readyok += line == "readyok";
        bestmove += line.rfind("bestmove ", 0) == 0;
    }
    if (readyok > lines_with_word(in, "isready")) fuzz::fail("more readyok lines than lines asking isready");
    if (bestmove > lines_with_word(in, "go")) fuzz::fail("more best moves than lines holding a go");
}

std::string read_output() {
    std::fflush(stdout);
    std::string text;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t got = pread(STDOUT_FILENO, buffer, sizeof buffer, at);
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
        at += got;
    }
    return text;
}

// Makes the file name (opened anew) the descriptor fd.
void make_file_descriptor(const char* name, int fd) {
    const int file = open(name, O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (file < 0 || dup2(file, fd) < 0) fuzz::fail("cannot give the session its files");
    close(file);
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
    make_file_descriptor("input.txt", STDIN_FILENO);
    std::fflush(stdout);
    make_file_descriptor("output.txt", STDOUT_FILENO);
    clock_time_test = time_test_hook;
    max_depth = fuzz::FUZZ_MAX_DEPTH;
    fuzz::save_engine_state();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InPrivateFolder here;
    fuzz::restore_engine_state();
    const std::string input = with_small_hash(data, size);
    std::fflush(stdout);
    if (ftruncate(STDIN_FILENO, 0) != 0 || ftruncate(STDOUT_FILENO, 0) != 0 ||
        pwrite(STDIN_FILENO, input.data(), input.size(), 0) != static_cast<ssize_t>(input.size()))
        fuzz::fail("cannot write standard input");
    lseek(STDIN_FILENO, 0, SEEK_SET);
    lseek(STDOUT_FILENO, 0, SEEK_SET);

    time_test_hook = budget_time_test;
    held_polls = 0;
    in_session = true;
    uci_session();
    in_session = false;
    time_test_hook = clock_time_test;

    const std::string output = read_output();
    if (std::getenv("TARVO_FUZZ_OUTPUT")) std::fwrite(output.data(), 1, output.size(), stderr);
    check_output(input, output);
    if (const char* fault = fuzz::position_fault(true)) fuzz::fail(fault);
    if (ply != 0) fuzz::fail("the session ended at a ply other than 0");
    return 0;
}

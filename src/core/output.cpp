// Printing helpers, the mute of the UCI protocol and the holding of the
// start-up texts.
#include "core/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/interface_state.h"

namespace tarvo {

int console_texts_muted = 0;
int xboard_output = 0;

namespace {

constexpr int HELD_SIZE = 16384;
char held[HELD_SIZE];
int held_length = 0;
bool holding = false;

void print(const char* format, va_list args) { std::vfprintf(stdout, format, args); }

// How a line under xboard goes out, decided at its first character.
enum LineFate { LINE_PROTOCOL, LINE_COMMENT, LINE_DROPPED };
bool at_line_start = true;
LineFate fate = LINE_PROTOCOL;

bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The protocol's lines: thinking lines and results (which start with a
// digit), moves, features, answers and errors, comments; server lines only
// while a server is connected.
LineFate fate_of(const char* line) {
    const char* p = line;
    while (*p == ' ') ++p;
    // A result, or a thinking line: numbers first (depth, score, time...).
    if (starts_with(p, "1-0") || starts_with(p, "0-1") || starts_with(p, "1/2-1/2")) return LINE_PROTOCOL;
    if (*p >= '0' && *p <= '9') {
        const char* q = p;
        while (*q >= '0' && *q <= '9') ++q;
        while (*q == ' ') ++q;
        if (*q == '-') ++q;
        if (*q >= '0' && *q <= '9') return LINE_PROTOCOL;
    }
    static constexpr const char* PROTOCOL[] = {"move ",  "feature ",    "pong",        "telluser",
                                               "Illegal move", "Error",   "resign",      "offer draw",
                                               "stat01:", "#"};
    for (const char* prefix : PROTOCOL)
        if (starts_with(p, prefix)) return LINE_PROTOCOL;
    if (starts_with(p, "tellics")) return ics_connected ? LINE_PROTOCOL : LINE_DROPPED;
    return LINE_COMMENT;
}

// Writes text under xboard, line by line as its fate says, in one write
// (a move and a claim after it must reach the interface together).
void write_xboard_text(const char* text, size_t length) {
    std::string shown;
    shown.reserve(length + 16);
    size_t i = 0;
    while (i < length) {
        if (at_line_start) {
            fate = fate_of(text + i);
            if (fate == LINE_COMMENT) shown += text[i] == '\n' ? "#" : "# ";
        }
        const char* newline = static_cast<const char*>(std::memchr(text + i, '\n', length - i));
        const size_t end = newline ? static_cast<size_t>(newline - text) + 1 : length;
        if (fate != LINE_DROPPED) shown.append(text + i, end - i);
        at_line_start = newline != nullptr;
        i = end;
    }
    if (!shown.empty()) std::fwrite(shown.data(), 1, shown.size(), stdout);
}

}  // namespace

void out(const char* format, ...) {
    if (console_texts_muted) return;
    va_list args;
    va_start(args, format);
    if (holding) {
        const int room = HELD_SIZE - held_length;
        va_list copy;
        va_copy(copy, args);
        const int n = std::vsnprintf(held + held_length, static_cast<size_t>(room), format, copy);
        va_end(copy);
        if (n >= 0 && n < room) {
            held_length += n;
            va_end(args);
            return;
        }
        // Too much to hold: what was held goes first, and nothing more is held.
        release_held_output();
    }
    char buffer[1024];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (n < 0) {
        va_end(args);
        return;
    }
    std::string longer;
    const char* text = buffer;
    if (static_cast<size_t>(n) >= sizeof buffer) {
        longer.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(longer.data(), longer.size(), format, args);
        text = longer.data();
    }
    va_end(args);
    if (xboard_output) {
        write_xboard_text(text, static_cast<size_t>(n));
    } else {
        std::fwrite(text, 1, static_cast<size_t>(n), stdout);
        at_line_start = n > 0 ? text[n - 1] == '\n' : at_line_start;
    }
}

void out_uci(const char* format, ...) {
    va_list args;
    va_start(args, format);
    print(format, args);
    va_end(args);
}

void out_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void hold_output() {
    holding = true;
    held_length = 0;
}

void release_held_output() {
    if (held_length > 0 && xboard_output) {
        write_xboard_text(held, static_cast<size_t>(held_length));
    } else if (held_length > 0) {
        std::fwrite(held, 1, static_cast<size_t>(held_length), stdout);
        at_line_start = held[held_length - 1] == '\n';
    }
    discard_held_output();
}

void discard_held_output() {
    holding = false;
    held_length = 0;
}

}  // namespace tarvo

// Printing helpers, the mute of the UCI protocol and the holding of the
// start-up texts.
#include "core/output.h"

#include <cstdarg>
#include <cstdio>

namespace tarvo {

int console_texts_muted = 0;

namespace {

constexpr int HELD_SIZE = 16384;
char held[HELD_SIZE];
int held_length = 0;
bool holding = false;

void print(const char* format, va_list args) { std::vfprintf(stdout, format, args); }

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
    print(format, args);
    va_end(args);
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
    if (held_length > 0) std::fwrite(held, 1, static_cast<size_t>(held_length), stdout);
    discard_held_output();
}

void discard_held_output() {
    holding = false;
    held_length = 0;
}

}  // namespace tarvo

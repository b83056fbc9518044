// The POSIX layer: character input from standard input with one character of
// push-back, unbuffered output, clocks and the interrupt signal. Nothing else
// in the engine calls the operating system directly.
#pragma once

#include <cstdint>

namespace tarvo {

// Makes standard output unbuffered.
void platform_init();
// Next character of standard input, or -1 at end of input. A pushed-back
// character is returned first.
int read_input_char();
// Gives c back to the input; the next read_input_char returns it.
void push_back_input_char(int c);
// Without waiting: 1 when a character can be read now (a pushed-back one, or
// data on standard input), also when the input has ended or fails, so that a
// reader then sees the end; 0 when reading would wait.
int input_ready();
// From now on the interrupt signal (SIGINT) is ignored.
void ignore_interrupt_signal();
// Bytes of physical memory free now, or 0 when unknown.
uint64_t available_memory_bytes();
// Creates the folder (readable and writable by the user) when it is missing;
// returns false when it neither exists nor could be made.
bool make_directory(const char* path);
// Wall-clock and processor time in milliseconds.
int64_t wall_clock_ms();
int64_t process_clock_ms();

}  // namespace tarvo

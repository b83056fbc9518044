// Ground floor (core/): includes nothing outside core/.
// The POSIX layer: character input from standard input with one character of
// push-back, unbuffered output, clocks, the interrupt signal, and what the
// standard file streams cannot tell (why a call failed, whether an open file
// is a regular file and its size, cutting a file back). Nothing else in the
// engine calls the operating system directly.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tarvo {

// Makes standard output unbuffered (the first call; later ones do nothing).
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
// Waits up to milliseconds for standard input: 1 as soon as a character can
// be read (as input_ready, also at the end of input), 0 when none came.
int wait_for_input(int milliseconds);
// 1 when standard input is a terminal (a person types), 0 for a pipe or file.
int input_is_terminal();
// 1 when standard output is a terminal (a person reads it).
int output_is_terminal();
// From now on the interrupt signal (SIGINT) is ignored.
void ignore_interrupt_signal();
// Bytes of memory the system can give now: the kernel's MemAvailable (free
// memory and the cache it can reclaim), or the free physical memory where
// the kernel does not report it; 0 when unknown.
uint64_t available_memory_bytes();
// MemAvailable in bytes from a memory report in the format of /proc/meminfo
// at meminfo_path; 0 when the file or the line is missing.
uint64_t reported_available_memory(const char* meminfo_path);
// Creates the folder (readable and writable by the user) when it is missing;
// returns false when it neither exists nor could be made.
bool make_directory(const char* path);
// true when path names a folder (or a link to one).
bool is_directory(const char* path);
// The system's text for the reason the last failed call gave (for example
// "Permission denied"); to be asked right after the failure.
const char* last_error_text();
// 1 when the last failed call failed because the file does not exist.
int last_error_was_missing_file();
// Size in bytes of an open file when it is a regular file; -1 for anything
// else (a folder, a device, a pipe) or when that cannot be told.
int64_t regular_file_size(std::FILE* file);
// Cuts an open file back to size bytes (its stream is flushed first);
// false when that fails.
bool truncate_file(std::FILE* file, int64_t size);
// Wall-clock and processor time in milliseconds.
int64_t wall_clock_ms();
int64_t process_clock_ms();

// A wall-clock reading in seconds and milliseconds.
struct TimeStamp {
    int64_t seconds;
    uint16_t milliseconds;
};

TimeStamp read_clock();
// (a - b) in centiseconds.
int clock_diff_cs(const TimeStamp& a, const TimeStamp& b);

}  // namespace tarvo

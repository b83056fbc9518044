// The printing helpers: everything the engine says goes to the unbuffered
// standard output through these.
#pragma once

namespace tarvo {

// printf to standard output: the console and xboard texts. Silent while
// console_texts_muted is set; held back while held (see hold_output).
// With xboard_output set a line that is none of the xboard protocol's goes
// out as a comment, with "# " before it ("#" alone for an empty line), and a
// line for the chess server ("tellics ...") only while ics_connected is set.
void out(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf to standard output whatever the mute: the lines of the UCI protocol.
void out_uci(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf to standard error: the command line's complaints, before the engine
// starts.
void out_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Set under UCI, where none of the console and xboard texts may reach the
// interface.
extern int console_texts_muted;
// Set once the interface has said "xboard": the output is the protocol's.
extern int xboard_output;

// While the first input line is awaited the start-up texts are held back, so
// that a UCI interface never sees them: hold_output starts keeping what out()
// prints, release_held_output prints it (as comments once xboard_output is
// set) and stops keeping, and
// discard_held_output forgets it. What does not fit the holding buffer is
// printed at once, after what was held.
void hold_output();
void release_held_output();
void discard_held_output();

}  // namespace tarvo

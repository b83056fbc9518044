// The printing helpers: everything the engine says goes to the unbuffered
// standard output through these.
#pragma once

namespace tarvo {

// printf to standard output.
void out(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tarvo

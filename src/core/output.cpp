// Printing helpers.
#include "core/output.h"

#include <cstdarg>
#include <cstdio>

namespace tarvo {

void out(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

}  // namespace tarvo

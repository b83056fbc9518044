// The platform layer's signal handling.
#include "core/platform.h"

#include <gtest/gtest.h>

#include <csignal>

namespace tarvo::test {
namespace {

TEST(Platform, InterruptSignalIsIgnoredOnRequest) {
    ignore_interrupt_signal();
    std::raise(SIGINT);  // would end the test program if not ignored
    SUCCEED();
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace
}  // namespace tarvo::test

// GoogleTest's main, except that a test that ends the process early, through an exit() in the
// code under test, fails the run rather than passing on its exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {
bool finished = false;
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::atexit([] {
        if (finished) return;
        std::fputs("The process ended before its tests had finished.\n", stderr);
        std::_Exit(1);
    });
    int status = RUN_ALL_TESTS();
    finished = true;
    return status;
}

// The least a C++ program can do for --help: print the same usage text and end. Built twice, with
// C stdio (no C++ runtime is loaded at all) and with std::cout (libstdc++ loaded and set up).
#ifdef WITH_IOSTREAM
#include <iostream>
#else
#include <cstdio>
#endif

namespace {
const char usage[] =
    "Usage: quarfel.exe [--help]|[--disp h|v]|[--numb 20]\n"
    "\n"
    "--help :display help\n"
    "--disp :show model of question. You can select h(horizontal)  or v(vertical)\n"
    "--numb :question number\n"
    "\n";
}  // namespace

int main() {
#ifdef WITH_IOSTREAM
    std::cout << usage;
#else
    std::fputs(usage, stdout);
#endif
}

// The least a C++ program can do for --help: print the same usage text and end. Built twice, with
// C stdio (no C++ runtime is loaded at all) and with std::cout (libstdc++ loaded and set up).
#ifdef WITH_IOSTREAM
#include <iostream>
#else
#include <cstdio>
#endif

#include "texts.h"

int main() {
#ifdef WITH_IOSTREAM
    std::cout << texts::usage;
#else
    std::fwrite(texts::usage.data(), 1, texts::usage.size(), stdout);
#endif
}

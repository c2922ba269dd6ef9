#include <io.h>

#include "console-system.h"

// The C runtime's descriptors read the console in text mode, so a line ends in "\n" here too.
std::size_t system_read(char* into, std::size_t size) {
    int got = _read(0, into, static_cast<unsigned>(size));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool system_write(const char* from, std::size_t size) {
    while (size > 0) {
        int put = _write(1, from, static_cast<unsigned>(size));
        if (put <= 0) return false;
        from += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "console-system.h"

std::size_t system_read(char* into, std::size_t size) {
    for (;;) {
        ssize_t got = ::read(0, into, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return 0;
    }
}

bool system_write(const char* from, std::size_t size) {
    // A closed output then fails the write, and the run ends with status 0 rather than by signal.
    static const bool sigpipe_ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)sigpipe_ignored;
    while (size > 0) {
        ssize_t put = ::write(1, from, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        from += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

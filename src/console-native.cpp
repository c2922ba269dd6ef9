// The clock and calendar of the systems the program runs on natively, Linux and Windows alike;
// console-posix.cpp and console-win32.cpp give the rest of console-system.h.
#include <chrono>
#include <ctime>

#include "console-system.h"

// The steady clock in whole milliseconds, cut to a 32-bit count that wraps.
std::int32_t system_clock_ms() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

std::uint32_t system_calendar_seconds() {
    return static_cast<std::uint32_t>(std::time(nullptr));
}

// What the console unit needs from each system: console-posix.cpp, console-win32.cpp and
// console-web.cpp each give these, and console.cpp builds the buffered console on them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

// Reads what standard input has ready, waiting for at least one byte; 0 at end of input or on
// an error that more reading would not mend.
std::size_t system_read(char* into, std::size_t size);
// Writes all of `size` bytes to standard output; false when output is closed.
bool system_write(const char* from, std::size_t size);
std::int32_t system_clock_ms();
std::uint32_t system_calendar_seconds();

// The steady clock in whole milliseconds, cut to a 32-bit count that wraps.
inline std::int32_t steady_clock_ms() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

// What the console unit needs from each system: console-posix.cpp and console-win32.cpp give
// the reads and writes, console-native.cpp the clock and calendar for both, console-web.cpp all
// four for the page; console.cpp builds the buffered console on them.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads what standard input has ready, waiting for at least one byte; 0 at end of input or on
// an error that more reading would not mend.
std::size_t system_read(char* into, std::size_t size);
// Writes all of `size` bytes to standard output; false when output is closed.
bool system_write(const char* from, std::size_t size);
std::int32_t system_clock_ms();
std::uint32_t system_calendar_seconds();

// The one unit that touches the operating system: the shared input buffer with its answer and line
// reads, the buffered output stream, the millisecond clock and the random generator.
// Its system calls are in console-posix.cpp, console-win32.cpp, console-native.cpp and
// console-web.cpp, behind console-system.h. Tests script all of it through the script_*
// functions below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string_view>

// Reads one answer as a signed 64-bit decimal: white space and blank lines are skipped, then an
// optional sign and digits. Text that is not a number gives 0, a number out of range the nearest
// limit, and end of input leaves `value` as it was. Whatever follows on the answer's line is
// dropped, so it never becomes a later answer or reply.
void read_answer(std::int64_t& value);

// Reads up to and past the next line end, LF or CR LF, handing what comes before it to `take` in
// pieces, so that a line of any length is read in bounded memory. False when input had already
// ended; end of input is final, even at a terminal that would take more after it.
bool read_line(const std::function<void(std::string_view piece)>& take);

void write(std::string_view text);
void write(char c);
void write_number(std::int64_t value);
// Right-aligned in `width` columns, as printf's "%*lld" would write it.
void write_number(std::int64_t value, std::size_t width);
// Makes everything written visible; done by itself before any read that must wait for input.
void flush_output();

// Output written straight into the buffer, with format.h: from output_cursor() there is room
// for at least `output_room` bytes, and output_advance() takes everything up to `end`.
inline constexpr std::size_t output_room = 128;
char* output_cursor();
void output_advance(char* end);

// Real elapsed milliseconds as a 32-bit count that wraps; only differences mean anything.
std::int32_t clock_ms();
// The calendar time in seconds, low 32 bits.
std::uint32_t calendar_seconds();

void seed_draws(std::uint32_t seed);
// An integer from 0 to 32767, evenly spread.
int draw();

// For tests: input from `in` and output to `out` in place of standard input and output. The
// buffers start afresh, and so does end of input.
void script_console(std::istream& in, std::ostream& out);
void script_clock(std::function<std::int32_t()> now);
void script_draws(std::function<int()> next);
void script_calendar(std::function<std::uint32_t()> now);
// Back to standard input and output, the real clock, calendar and generator.
void reset_console();

#include "console.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <random>
#include <utility>

#include "console-system.h"
#include "format.h"

namespace {

constexpr std::size_t buffer_size = 1 << 16;
constexpr int end_of_input = -1;

// A CR that no input ever holds stands just before the buffer: a read that strays one byte
// before it takes that for a line's CR and spoils the line, which a plain run's tests then see.
char in_area[1 + buffer_size] = {'\r'};
char* const in_buf = in_area + 1;
std::size_t in_pos = 0;
std::size_t in_len = 0;
bool in_ended = false;
// Set while the rest of an answer's line is still to be dropped: the next read does it, so that
// the answer's time never includes waiting for it.
bool rest_of_line_pending = false;

// Written past buffer_size by up to output_room bytes: the full buffer then goes out, and the
// rest moves to the front. Between writes out_len stays below buffer_size.
char out_buf[buffer_size + output_room];
std::size_t out_len = 0;

std::istream* scripted_in = nullptr;
std::ostream* scripted_out = nullptr;
std::function<std::int32_t()> scripted_now;
std::function<int()> scripted_draw;
std::function<std::uint32_t()> scripted_calendar;
// std::mt19937 with its words held in 32 bits, not in uint_fast32_t, 64 bits on Linux: the same
// sequence, and its state is refilled by vector instructions, four times as fast.
using mt19937_32 =
    std::mersenne_twister_engine<std::uint32_t, 32, 624, 397, 31, 0x9908b0df, 11, 0xffffffff, 7,
                                 0x9d2c5680, 15, 0xefc60000, 18, 1812433253>;
// Seeded by seed_draws() from the calendar before the first draw.
// NOLINTNEXTLINE(cert-msc51-cpp)
mt19937_32 engine;

std::size_t read_input(char* into, std::size_t size) {
    if (scripted_in) {
        // Only what the stream has ready, so that each refill is one wait, as on a terminal.
        std::streambuf* source = scripted_in->rdbuf();
        if (std::char_traits<char>::eq_int_type(source->sgetc(), std::char_traits<char>::eof()))
            return 0;
        auto ready = std::min(source->in_avail(), static_cast<std::streamsize>(size));
        return static_cast<std::size_t>(source->sgetn(into, ready));
    }
    return system_read(into, size);
}

bool write_output(const char* from, std::size_t size) {
    if (scripted_out) {
        scripted_out->write(from, static_cast<std::streamsize>(size));
        return true;
    }
    return system_write(from, size);
}

void pass_on_full_buffer() {
    if (!write_output(out_buf, buffer_size)) std::exit(0);
    out_len -= buffer_size;
    std::memmove(out_buf, out_buf + buffer_size, out_len);
}

// Refills the input buffer; only here can a read wait, so everything written is shown first.
// End of input is final, even on a terminal that would take more after it.
bool refill() {
    if (in_ended) return false;
    flush_output();
    in_pos = 0;
    in_len = read_input(in_buf, buffer_size);
    if (in_len == 0) in_ended = true;
    return in_len > 0;
}

int peek_char() {
    if (in_pos == in_len && !refill()) return end_of_input;
    return static_cast<unsigned char>(in_buf[in_pos]);
}

void drop_rest_of_line() {
    if (std::exchange(rest_of_line_pending, false)) read_line([](std::string_view) {});
}

constexpr std::string_view carriage_return = "\r";

bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// Hand-rolled rather than std::from_chars: the digits may run across a refill of the buffer, and
// a number out of range gives the nearest limit, as istream >> does, not an error.
void read_answer(std::int64_t& value) {
    drop_rest_of_line();
    int c = peek_char();
    while (is_space(c)) {
        ++in_pos;
        c = peek_char();
    }
    if (c == end_of_input) return;
    bool negative = c == '-';
    if (c == '-' || c == '+') {
        ++in_pos;
        c = peek_char();
    }
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t magnitude = 0;
    bool too_big = false;
    while (c >= '0' && c <= '9') {
        unsigned digit = static_cast<unsigned>(c - '0');
        if (magnitude > (limit - digit) / 10) too_big = true;
        else magnitude = magnitude * 10 + digit;
        ++in_pos;
        c = peek_char();
    }
    if (too_big) magnitude = limit;
    value =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    // A LF right after the number, the usual case, is taken at once; the rest waits for later.
    if (c == '\n') ++in_pos;
    else rest_of_line_pending = true;
}

bool read_line(const std::function<void(std::string_view piece)>& take) {
    drop_rest_of_line();
    if (in_pos == in_len && !refill()) return false;
    // A CR that ended the last piece: part of the line end if a LF comes next, else text.
    bool held_cr = false;
    for (;;) {
        const char* begin = in_buf + in_pos;
        std::size_t available = in_len - in_pos;
        const void* end = std::memchr(begin, '\n', available);
        if (end) {
            std::size_t length = static_cast<std::size_t>(static_cast<const char*>(end) - begin);
            in_pos += length + 1;
            if (held_cr && length > 0) take(carriage_return);
            if (length > 0 && begin[length - 1] == '\r') --length;
            take(std::string_view(begin, length));
            return true;
        }
        in_pos = in_len;
        if (held_cr) take(carriage_return);
        held_cr = begin[available - 1] == '\r';
        take(std::string_view(begin, available - held_cr));
        if (!refill()) {
            if (held_cr) take(carriage_return);
            return true;
        }
    }
}

void write(std::string_view text) {
    while (!text.empty()) {
        std::size_t part = std::min(text.size(), buffer_size - out_len);
        std::memcpy(out_buf + out_len, text.data(), part);
        out_len += part;
        text.remove_prefix(part);
        if (out_len == buffer_size) pass_on_full_buffer();
    }
}

void write(char c) {
    out_buf[out_len++] = c;
    if (out_len == buffer_size) pass_on_full_buffer();
}

void write_number(std::int64_t value) {
    output_advance(put_number(output_cursor(), value));
}

void write_number(std::int64_t value, std::size_t width) {
    char digits[number_length_max];
    auto length = static_cast<std::size_t>(put_number(digits, value) - digits);
    for (std::size_t pad = length; pad < width; ++pad) write(' ');
    write(std::string_view(digits, length));
}

char* output_cursor() {
    return out_buf + out_len;
}

void output_advance(char* end) {
    out_len = static_cast<std::size_t>(end - out_buf);
    if (out_len >= buffer_size) pass_on_full_buffer();
}

// Nobody can see the game once output is closed, so the run ends here rather than plays on.
void flush_output() {
    std::size_t length = std::exchange(out_len, 0);
    if (length > 0 && !write_output(out_buf, length)) std::exit(0);
}

std::int32_t clock_ms() {
    if (scripted_now) return scripted_now();
    return system_clock_ms();
}

std::uint32_t calendar_seconds() {
    if (scripted_calendar) return scripted_calendar();
    return system_calendar_seconds();
}

void seed_draws(std::uint32_t seed) {
    engine.seed(seed);
}

// The top 15 bits of a 32-bit Mersenne Twister output are evenly spread over 0 to 32767.
int draw() {
    if (scripted_draw) return scripted_draw();
    return static_cast<int>(engine() >> 17);
}

void script_console(std::istream& in, std::ostream& out) {
    scripted_in = &in;
    scripted_out = &out;
    in_pos = in_len = out_len = 0;
    in_ended = rest_of_line_pending = false;
}

void script_clock(std::function<std::int32_t()> now) {
    scripted_now = std::move(now);
}

void script_draws(std::function<int()> next) {
    scripted_draw = std::move(next);
}

void script_calendar(std::function<std::uint32_t()> now) {
    scripted_calendar = std::move(now);
}

void reset_console() {
    flush_output();
    scripted_in = nullptr;
    scripted_out = nullptr;
    scripted_now = nullptr;
    scripted_draw = nullptr;
    scripted_calendar = nullptr;
    in_pos = in_len = 0;
    in_ended = rest_of_line_pending = false;
}

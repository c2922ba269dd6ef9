// Numbers and texts put straight into a character buffer, the output's own (console.h) above all,
// each as printf would write it but without its work per call. Each returns where it stopped.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

// The most that put_number writes: a sign and 19 digits.
inline constexpr std::size_t number_length_max = 20;
// The most that put_seconds writes: 4294967.30.
inline constexpr std::size_t seconds_length_max = 10;

inline char* put_text(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

inline char* put_number(char* at, std::int64_t value) {
    return std::to_chars(at, at + number_length_max, value).ptr;
}

// Right-aligned in `width` columns, as printf's "%*lld" would write it: max(width, its length).
inline char* put_number(char* at, std::int64_t value, std::size_t width) {
    char digits[number_length_max];
    auto length = static_cast<std::size_t>(put_number(digits, value) - digits);
    if (length < width) {
        std::memset(at, ' ', width - length);
        at += width - length;
    }
    return put_text(at, std::string_view(digits, length));
}

// For a count of milliseconds that ends in 5, whether printf's "%.2f" of the double
// millis / 1000.0 rounds up. That double is the nearest to the exact quotient, which lies halfway
// between two hundredths: it rounds up when the double lies above it, and when the quotient is a
// double itself (a multiple of 1/8 s), to the even hundredth.
inline bool half_rounds_up(std::uint32_t millis) {
    if (millis % 125 == 0) return millis / 10 % 2 == 1;
    double seconds = millis / 1000.0;
    std::uint64_t bits = 0;
    static_assert(std::numeric_limits<double>::is_iec559 && sizeof bits == sizeof seconds);
    std::memcpy(&bits, &seconds, sizeof bits);
    constexpr std::uint64_t hidden_bit = std::uint64_t{1} << 52;
    std::uint64_t mantissa = (bits & (hidden_bit - 1)) | hidden_bit;
    // seconds = mantissa / 2^shift, with the shift from 30 (for 2^32 ms) to 60 (for 5 ms).
    int shift = 1075 - static_cast<int>(bits >> 52);
    // Both sides are close to 1000 * mantissa, below 2^63: exact in 64 bits.
    return mantissa * 1000 > std::uint64_t{millis} << shift;
}

// The seconds of a count of milliseconds, as printf's "%.2f" writes the double millis / 1000.0.
inline char* put_seconds(char* at, std::uint32_t millis) {
    std::uint32_t hundredths = millis / 10;
    std::uint32_t rest = millis % 10;
    if (rest > 5 || (rest == 5 && half_rounds_up(millis))) ++hundredths;
    at = std::to_chars(at, at + seconds_length_max, hundredths / 100).ptr;
    std::uint32_t cents = hundredths % 100;
    at[0] = '.';
    at[1] = static_cast<char>('0' + cents / 10);
    at[2] = static_cast<char>('0' + cents % 10);
    return at + 3;
}

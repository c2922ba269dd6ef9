// The program's own number formatting against printf's, which it must equal byte for byte.
#include "format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "console.h"
#include "quiz.h"
#include "session.h"

namespace {

// printf's "%.2f" of count / 1000.0 and put_seconds of the count, or nothing when they agree.
std::string disagreement(std::uint32_t count) {
    char expected[32];
    int length = std::snprintf(expected, sizeof expected, "%.2f", count / 1000.0);
    // Written past its end too, to show that it writes no more than it says.
    char shown[seconds_length_max + 8];
    std::memset(shown, '#', sizeof shown);
    char* end = put_seconds(shown, count);
    std::string written(shown, static_cast<std::size_t>(end - shown));
    std::string after(end, shown + sizeof shown);
    if (written == expected && after == std::string(sizeof shown - written.size(), '#')) return "";
    return std::to_string(count) + " ms: printf \"" + std::string(expected, length) +
           "\", put_seconds \"" + written + "\" then \"" + after + "\"";
}

TEST(Seconds, EveryCountUpToTenThousandSecondsIsPrintfs) {
    for (std::uint32_t count = 0; count <= 10'000'000; ++count) {
        std::string wrong = disagreement(count);
        ASSERT_EQ(wrong, "");
    }
}

TEST(Seconds, CountsUpToTheLargestTheClockGivesArePrintfs) {
    // A stride that visits every last digit, and all of the counts ending in 5 around the
    // powers of two, where the double's spacing changes, and at the top of the range.
    std::vector<std::uint32_t> counts;
    for (std::uint64_t count = 10'000'000; count <= 0xffffffff; count += 999'983)
        counts.push_back(static_cast<std::uint32_t>(count));
    for (int power = 24; power <= 32; ++power) {
        std::uint64_t middle = std::uint64_t{1} << power;
        for (std::uint64_t count = middle - 20000; count < middle + 20000 && count <= 0xffffffff;
             ++count)
            counts.push_back(static_cast<std::uint32_t>(count));
    }
    for (std::uint32_t count = 0xffffffff; count > 0xffffffff - 100000; --count)
        counts.push_back(count);
    for (std::uint32_t count : counts) ASSERT_EQ(disagreement(count), "");
}

TEST(Numbers, EveryWidthOfDigitsAndSignIsPrintfs) {
    std::vector<std::int64_t> values = {0, std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::max()};
    std::int64_t power = 1;
    for (int digits = 1; digits <= 18; ++digits) {
        for (std::int64_t value : {power, power * 10 - 1, power * 7 + 3})
            values.insert(values.end(), {value, -value});
        power *= 10;
    }
    values.insert(values.end(), {power, -power});  // 10^18, one past the largest operand
    for (std::int64_t value : values) {
        for (std::size_t width : {0, 1, 18, 19, 20, 23, 25}) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%*lld", static_cast<int>(width),
                          static_cast<long long>(value));
            char shown[64];
            std::string plain(shown, static_cast<std::size_t>(put_number(shown, value) - shown));
            std::string padded(shown,
                               static_cast<std::size_t>(put_number(shown, value, width) - shown));
            EXPECT_EQ(padded, expected) << value << " in " << width;
            if (width == 0) {
                EXPECT_EQ(plain, expected) << value;
            }
        }
    }
}

// Operands of every length from 1 to 18 digits, in both layouts, and the results of both
// operators in the verdict, as the printf formats that they stand for write them.
TEST(Numbers, ProblemsAndVerdictsAreAsPrintfWritesThem) {
    reset_game();
    use_script({});
    std::int64_t power = 1;
    for (int digits = 1; digits <= 18; ++digits) {
        std::int64_t small = power, large = power * 10 - 1;
        power *= 10;
        for (auto [a, b] : {std::pair{small, large}, std::pair{large, small}}) {
            char expected[256];
            for (char sign : {'+', '-'}) {
                std::snprintf(expected, sizeof expected, "%lld%c%lld=", static_cast<long long>(a),
                              sign, static_cast<long long>(b));
                problem('h', a, sign, b);
                EXPECT_EQ(take_output(), expected) << a << sign << b;
                std::snprintf(expected, sizeof expected,
                              "%25lld\n%c %23lld\n-------------------------\n=",
                              static_cast<long long>(a), sign, static_cast<long long>(b));
                problem('v', a, sign, b);
                EXPECT_EQ(take_output(), expected) << a << sign << b;

                opt = sign;
                x = a;
                y = b;
                ans = 1;
                judge(0, 1234);
                std::int64_t result = sign == '+' ? a + b : a - b;
                std::snprintf(expected, sizeof expected, "Time used = %.2f\t=>Wrong.\t(%lld)\n\n",
                              1.234, static_cast<long long>(result));
                EXPECT_EQ(take_output(), expected) << a << sign << b;
            }
        }
    }
    reset_console();
}

}  // namespace

#include "console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>

namespace {

class ConsoleTest : public ::testing::Test {
  protected:
    void feed(const std::string& text) {
        in.str(text);
        script_console(in, out);
    }
    std::string written() {
        flush_output();
        return out.str();
    }
    void TearDown() override { reset_console(); }

    std::istringstream in;
    std::ostringstream out;
};

struct NumberCase {
    const char* input;
    std::int64_t value;
    const char* left;  // what a run of character reads finds afterwards
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.input); }

class NumberRead : public ConsoleTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberRead, TakesValueAndLeavesTheRest) {
    const NumberCase& c = GetParam();
    feed(c.input);
    std::int64_t value = 77;
    read_number(value);
    EXPECT_EQ(value, c.value);
    std::string left;
    for (int ch = read_char(); ch != end_of_input; ch = read_char()) left += static_cast<char>(ch);
    EXPECT_EQ(left, c.left);
}

constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Extraction, NumberRead,
    ::testing::Values(NumberCase{"42\n", 42, "\n"}, NumberCase{"\n\n  \t-17 \n", -17, " \n"},
                      NumberCase{"+8x", 8, "x"}, NumberCase{"12abc\n", 12, "abc\n"},
                      NumberCase{"abc", 0, "abc"}, NumberCase{"-x", 0, "x"},
                      NumberCase{"+", 0, ""}, NumberCase{"0009", 9, ""},
                      NumberCase{"9223372036854775807\n", int64_max, "\n"},
                      NumberCase{"-9223372036854775808\n", int64_min, "\n"},
                      NumberCase{"9223372036854775808\n", int64_max, "\n"},
                      NumberCase{"-99999999999999999999999999 1", int64_min, " 1"},
                      NumberCase{"", 77, ""}, NumberCase{"  \n ", 77, ""},
                      NumberCase{"\xff\x01", 0, "\xff\x01"}));

TEST_F(ConsoleTest, FailedNumberReadFailsLaterNumberReadsButNotCharacterReads) {
    feed("oops 5\n6\n");
    std::int64_t value = 3;
    read_number(value);
    EXPECT_EQ(value, 0);
    value = 9;
    read_number(value);
    EXPECT_EQ(value, 9) << "a failed read leaves the value alone";
    EXPECT_EQ(read_char(), 'o');
    std::string line;
    ASSERT_TRUE(read_line([&](std::string_view piece) { line += piece; }));
    EXPECT_EQ(line, "ops 5");
    read_number(value);
    EXPECT_EQ(value, 9);
}

TEST_F(ConsoleTest, NumberEndingAtEndOfInputCountsThenLaterReadsFail) {
    feed("\n15");
    std::int64_t value = 0;
    read_number(value);
    EXPECT_EQ(value, 15);
    value = 4;
    read_number(value);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(read_char(), end_of_input);
}

TEST_F(ConsoleTest, LinesComeWholeOrInPiecesAndEndOfInputIsReported) {
    std::string long_line(200000, '0');
    feed("first\n\n" + long_line + "7\nlast");
    std::vector<std::string> lines;
    auto collect = [&] {
        std::string line;
        bool got = read_line([&](std::string_view piece) { line += piece; });
        if (got) lines.push_back(line);
        return got;
    };
    while (collect()) {
    }
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "first");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], long_line + "7");
    EXPECT_EQ(lines[3], "last");
}

TEST_F(ConsoleTest, PiecesKeepTheirOrderAndRawBytes) {
    feed("");
    write("a");
    write_number(42, 5);
    write('|');
    write('\t');
    write_number(int64_min);
    write("-\xA3\xBF");
    write('\0');
    EXPECT_EQ(written(), std::string("a   42|\t-9223372036854775808-\xA3\xBF\0", 32));
}

TEST_F(ConsoleTest, TextLongerThanTheBufferArrivesWhole) {
    feed("");
    std::string big(100000, 'q');
    write("<");
    write(big);
    write(">");
    EXPECT_EQ(written(), "<" + big + ">");
}

TEST_F(ConsoleTest, PaddedNumbersMatchPrintfColumns) {
    feed("");
    const std::int64_t values[] = {0, 7, -7, 123456789, -999999999999999999, int64_max, int64_min};
    for (std::int64_t value : values) {
        for (std::size_t width : {0, 1, 2, 19, 20, 23, 25}) {
            write_number(value, width);
            write('|');
        }
    }
    std::string expected;
    for (std::int64_t value : values) {
        for (int width : {0, 1, 2, 19, 20, 23, 25}) {
            char text[64];
            std::snprintf(text, sizeof text, "%*lld|", width, static_cast<long long>(value));
            expected += text;
        }
    }
    EXPECT_EQ(written(), expected);
}

TEST_F(ConsoleTest, WritesIntoANearlyFullBufferKeepTheOrder) {
    feed("");
    for (std::size_t filled : {65500u, 65535u, 65536u}) {
        std::string before(filled, 'a');
        write(before);
        write(std::string(100, 'b') + "|");
        write_number(42);
        write('z');
        EXPECT_EQ(written(), before + std::string(100, 'b') + "|42z") << filled;
        out.str("");
    }
}

// Records what had been written each time the console asked for more input.
class WatchedInput : public std::streambuf {
  public:
    WatchedInput(std::string text, const std::ostringstream& out) : text_(std::move(text)), out_(out) {}
    std::vector<std::string> seen;

  protected:
    int_type underflow() override {
        seen.push_back(out_.str());
        if (given_) return traits_type::eof();
        given_ = true;
        setg(text_.data(), text_.data(), text_.data() + text_.size());
        return traits_type::to_int_type(text_[0]);
    }

  private:
    std::string text_;
    const std::ostringstream& out_;
    bool given_ = false;
};

TEST(ConsoleFlush, OutputIsShownOnlyWhenAReadMustWait) {
    std::ostringstream out;
    WatchedInput source("1\n2\n", out);
    std::istream in(&source);
    script_console(in, out);
    std::int64_t value = 0;
    write("first=");
    read_number(value);
    write("second=");
    read_number(value);
    EXPECT_EQ(out.str(), "first=") << "input was waiting, so nothing needed showing";
    write("third=");
    read_number(value);
    reset_console();
    ASSERT_EQ(source.seen.size(), 2u);
    EXPECT_EQ(source.seen[0], "first=");
    EXPECT_EQ(source.seen[1], "first=second=third=");
}

TEST(ConsoleClock, RealClockCountsWallTimeWhileTheProgramWaits) {
    std::int32_t start = clock_ms();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto waited = static_cast<std::uint32_t>(clock_ms()) - static_cast<std::uint32_t>(start);
    EXPECT_GE(waited, 299u) << "sleeping uses no processor time, yet it must count";
}

TEST(ConsoleDraws, RealDrawsCoverTheRangeEvenlyAndRepeatForASeed) {
    seed_draws(2024);
    std::vector<int> counts(8);
    std::vector<int> first;
    for (int i = 0; i < 80000; ++i) {
        int d = draw();
        ASSERT_GE(d, 0);
        ASSERT_LE(d, 32767);
        ++counts[d / 4096];
        if (i < 5) first.push_back(d);
    }
    for (int count : counts) EXPECT_NEAR(count, 10000, 600);
    seed_draws(2024);
    for (int d : first) EXPECT_EQ(draw(), d);
}

}  // namespace

/*
 * Checks how numbers, command-line options and typed setup answers are read, by running tables of
 * inputs through to_int(), params() and input(). Each console test scripts the console with
 * use_script(), calls the code, then compares both the text written and the values left behind.
 * The settings that input() fills are shared by the whole program, so they are put back with
 * reset_game() before each use, and reset_console() must follow so that no script reaches the next
 * test.
 */
#include "setup.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "console.h"
#include "quiz.h"
#include "session.h"
#include "texts.h"

namespace {

constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();

const std::string usage(texts::usage);

TEST(Conversion, ReadsLikeAtoiWithoutOverflow) {
    struct Case {
        std::string text;
        std::int32_t value;
    };
    // Out-of-range numbers stop at the nearest limit: 2147483647 and 2147483648 both give
    // int32_max, and -2147483649 gives int32_min. Leading blanks and zeros don't count towards the
    // range, so 191 zeros and a 9 are still 9.
    const Case cases[] = {
        {"", 0},
        {"7", 7},
        {"  \t18", 18},
        {"5 apples", 5},
        {"7x", 7},
        {"-3", -3},
        {"+12", 12},
        {"abc", 0},
        {"- 4", 0},
        {"+-4", 0},
        {"(5", 0},  // below '-' and not a sign
        {"2/", 2},  // '/' and ':' stand either side of the digits
        {"1:", 1},
        {std::string(191, '0') + "9", 9},
        {std::string(5000, ' ') + std::string(5000, '0') + "17", 17},
        {"2147483647", int32_max},
        {"2147483648", int32_max},
        {"99999999999999999999999", int32_max},
        {"18446744073709551617", int32_max},  // 2^64 + 1, which wraps to 1 in 64 bits
        {"-2147483648", int32_min},
        {"-2147483649", int32_min},
        {"-99999999999999999999999", int32_min},
        {"-21474836471", int32_min},
    };
    // The message shows at most 40 characters of the text, as one case is 10,002 characters long.
    for (const Case& c : cases)
        EXPECT_EQ(to_int(c.text), c.value) << '"' << c.text.substr(0, 40) << '"';
}

struct CommandCase {
    std::vector<std::string> args;
    bool goes_on;
    // Expected even when the command line is refused: options before the bad one have already
    // taken effect, so "--numb 5 --help" returns false yet leaves 5.
    std::int32_t num;
    char disp;
};

// GoogleTest calls this to show the parameter of a failing case; without it the struct would be
// printed as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.args);
}

class CommandLine : public ::testing::TestWithParam<CommandCase> {
  protected:
    void TearDown() override { reset_console(); }
};

TEST_P(CommandLine, SetsOrShowsUsage) {
    const CommandCase& c = GetParam();
    use_script({});
    std::vector<std::string> words = c.args;
    words.insert(words.begin(), "quarfel");
    // The pointers lead into the strings of words, so the program name has to be inserted before
    // this and words must not change until params() returns.
    std::vector<char*> argv = argv_of(words);
    std::int32_t num = 10;
    char disp = 'h';
    EXPECT_EQ(params(static_cast<int>(words.size()), argv.data(), num, disp), c.goes_on);
    // A refused command line writes the usage text once and nothing else; an accepted one writes
    // nothing.
    EXPECT_EQ(take_output(), c.goes_on ? "" : usage);
    EXPECT_EQ(num, c.num);
    EXPECT_EQ(disp, c.disp);
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(
        CommandCase{{}, true, 10, 'h'}, CommandCase{{"--disp", "v", "--numb", "5"}, true, 5, 'v'},
        CommandCase{{"--numb", "7x"}, true, 7, 'h'}, CommandCase{{"--numb", " 007"}, true, 7, 'h'},
        CommandCase{{"--numb", "0"}, false, 10, 'h'}, CommandCase{{"--numb", "-3"}, false, 10, 'h'},
        CommandCase{{"--numb", "abc"}, false, 10, 'h'},
        CommandCase{{"--numb", "99999999999"}, true, int32_max, 'h'},
        CommandCase{{"--numb", "-99999999999"}, false, 10, 'h'},
        CommandCase{{"--numb"}, false, 10, 'h'}, CommandCase{{"--disp"}, false, 10, 'h'},
        CommandCase{{"--disp", "H"}, false, 10, 'h'},
        CommandCase{{"--disp", "horizontal"}, false, 10, 'h'},
        CommandCase{{"--disp", ""}, false, 10, 'h'},
        CommandCase{{"--numb", "5", "--help"}, false, 5, 'h'},
        CommandCase{{"--disp", "h", "--disp", "v"}, true, 10, 'v'},
        CommandCase{{"--numb", "3", "--numb", "4"}, true, 4, 'h'},
        CommandCase{{"h", "--disp", "v"}, false, 10, 'h'},
        CommandCase{{"--disp", "--help"}, false, 10, 'h'}, CommandCase{{"--help"}, false, 10, 'h'},
        CommandCase{{"--HELP"}, false, 10, 'h'}, CommandCase{{"--numb=5"}, false, 10, 'h'},
        CommandCase{{""}, false, 10, 'h'},
        // Names and values just past the accepted ones.
        CommandCase{{"--x", "5"}, false, 10, 'h'}, CommandCase{{"--numbers", "5"}, false, 10, 'h'},
        CommandCase{{"--numc", "5"}, false, 10, 'h'},
        CommandCase{{"--numb", "#7"}, false, 10, 'h'}));

struct SetupCase {
    const char* name;
    std::string input;
    std::int32_t level;
    char opt;
    std::int32_t hard;
    // Refused answers count too: bad_levels goes through 0, 19, -1, abc and blanks before 7 is
    // taken, so the level is asked 6 times.
    int asked_level, asked_operator, asked_hard;  // times each question is shown
    char repeat = 'y';
};

void PrintTo(const SetupCase& c, std::ostream* os) {
    *os << c.name;
}

class SetupQuestions : public ::testing::TestWithParam<SetupCase> {
  protected:
    void TearDown() override { reset_console(); }
};

// Zero times gives an empty string, which stands for a question never reached because the input
// ended earlier.
std::string repeated(std::string_view text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

TEST_P(SetupQuestions, AskUntilAcceptable) {
    const SetupCase& c = GetParam();
    reset_game();
    use_script({.input = c.input});
    input(level, opt, hard);
    std::string expected = repeated(texts::level_question, c.asked_level) +
                           repeated(texts::operator_question, c.asked_operator) +
                           repeated(texts::hard_question, c.asked_hard);
    // When the input runs out, a newline is expected after the last question shown.
    if (c.repeat == 'n') expected += '\n';
    EXPECT_EQ(take_output(), expected);
    EXPECT_EQ(level, c.level);
    EXPECT_EQ(opt, c.opt);
    EXPECT_EQ(hard, c.hard);
    // Not passed to input(), which is still expected to leave 'n' here when the input ends before
    // all the answers are in.
    EXPECT_EQ(repeat, c.repeat);
}

const std::string huge_zeros(5000, '0');

// An empty line takes the default, but a line of blanks is refused. One '\r' before the newline is
// dropped, so "\r\n" counts as empty while "\r\r\n" does not. For the operator the first character
// decides: "-x" gives '-' and " +" is refused.
INSTANTIATE_TEST_SUITE_P(
    Answers, SetupQuestions,
    ::testing::Values(
        SetupCase{"defaults", "\n\n\n", 1, '+', 1, 1, 1, 1},
        SetupCase{"bad_levels", "0\n19\n-1\nabc\n   \n7\n\n\n", 7, '+', 1, 6, 1, 1},
        SetupCase{"bracket_is_no_sign", "(5\n\n\n\n", 1, '+', 1, 2, 1, 1},
        SetupCase{"level_18_blanks", "  18\n-\n60\n", 18, '-', 60, 1, 1, 1},
        SetupCase{"apples", "5 apples\n-x\n1\n", 5, '-', 1, 1, 1, 1},
        SetupCase{"bad_operators", "\nx\n*\n +\n \n+5\n\n", 1, '+', 1, 1, 5, 1},
        SetupCase{"bad_hard", "\n\n61\n0\n   \n2147483648\n60\n", 1, '+', 60, 1, 1, 5},
        SetupCase{"zeros_192", std::string(191, '0') + "9\n\n" + std::string(190, ' ') + "12\n", 9,
                  '+', 12, 1, 1, 1},
        SetupCase{"long_line", huge_zeros + "3" + huge_zeros + "\n" + huge_zeros + "\n\n\n\n", 1,
                  '+', 1, 3, 1, 1},
        SetupCase{"long_operator", "\n-" + huge_zeros + "\n\n", 1, '-', 1, 1, 1, 1},
        SetupCase{"long_rest_not_next", "\n\n" + huge_zeros + "0000000000061\n7\n", 1, '+', 7, 1, 1,
                  2},
        SetupCase{"crlf", "3\r\n\r\n61\r\n\r\n", 3, '+', 1, 1, 1, 2},
        SetupCase{"lone_cr_is_not_empty", "\r\n\r\r\n+\r\n\r\n", 1, '+', 1, 1, 2, 1},
        SetupCase{"end_at_level", "", 1, '+', 1, 1, 0, 0, 'n'},
        SetupCase{"end_after_bad_level", "0\n99", 1, '+', 1, 3, 0, 0, 'n'},
        SetupCase{"end_at_operator", "4\n", 4, '+', 1, 1, 1, 0, 'n'},
        SetupCase{"end_at_hard", "4\n-\n", 4, '-', 1, 1, 1, 1, 'n'},
        SetupCase{"last_line_unended", "4\n-\n9", 4, '-', 9, 1, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetupQuestions, AnAnswerLineArrivingInPiecesIsReadAsOne) {
    // Pieces join until a newline: "1" and "5\n" make level 15, while "1x" and "5\n" make "1x5",
    // which reads as 1.
    const struct {
        std::vector<std::string> reads;
        std::int32_t level;
        char opt = '+';
    } cases[] = {{{"1x", "5\n\n\n"}, 1},
                 {{"1", "5\n\n\n"}, 15},
                 {{" ", "-", "3\n", "4\n\n\n"}, 4},
                 {{"\n", "-", "x\n", "\n"}, 1, '-'}};
    for (const auto& c : cases) {
        reset_game();
        use_script({.reads = c.reads});
        input(level, opt, hard);
        // A plain TEST doesn't use the fixture and its TearDown(), so the console is restored
        // here, once for each case.
        reset_console();
        EXPECT_EQ(level, c.level) << ::testing::PrintToString(c.reads);
        EXPECT_EQ(opt, c.opt) << ::testing::PrintToString(c.reads);
    }
}

}  // namespace

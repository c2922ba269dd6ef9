/*
 * Checks the arithmetic quiz step by step: making operands, laying out problems, timing and
 * judging answers, scoring a round, and adapting the next one to the result. The game keeps its
 * state in globals, so a test sets those it needs, calls one step, then compares the globals and
 * the text collected by take_output. Input, clock and random draws come from scripts, which makes
 * every expected time and number exact. The fixture resets the game and console around each test,
 * so no state carries over.
 */
#include "quiz.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console.h"
#include "session.h"
#include "texts.h"

namespace {

// The largest bound an operand can have. Operands stay below it, so a sum is at most
// 1999999999999999998, which fits in 64 signed bits.
constexpr std::int64_t e18 = 1'000'000'000'000'000'000;
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

// Tests here assign the game's globals directly and rely on the reset for those they leave alone,
// such as the counters, which must start at 0.
class QuizTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_game();
        use_script({});
    }
    // This runs after the test body's locals are destroyed, including any streams it gave the
    // console, so the console must not keep using them.
    void TearDown() override { reset_console(); }
};

// The bound is 10 to the power of the level. From level 18 on it stays at 10^18, since 10^19 would
// not fit in 64 signed bits.
TEST_F(QuizTest, BoundIsTenToTheLevelAndStopsAtTenToTheEighteen) {
    EXPECT_EQ(bound_for(1), 10);
    EXPECT_EQ(bound_for(5), 100000);
    EXPECT_EQ(bound_for(17), e18 / 10);
    EXPECT_EQ(bound_for(18), e18);
    EXPECT_EQ(bound_for(19), e18);
    EXPECT_EQ(bound_for(int32_max), e18);
}

// An operand grows as ten times itself plus the next draw until it reaches the bound, and its
// remainder by the bound is the result. With bound 100000, the draws 0, 32767 and 9 give 0, then
// 32767, then 327679, which leaves 27679.
TEST_F(QuizTest, OperandsFollowTheDrawsAndStayBelowTheBound) {
    struct Case {
        std::vector<int> draws;
        std::int64_t bound;
        std::int64_t operand;
    };
    // The first eighteen values spell 922337203685477580, still below 10^18, so a nineteenth is
    // drawn. The wrapped negative value is also below the bound, so drawing goes on, and the
    // fifteen values added here give the same operand as the case before.
    std::vector<int> wrapping = {9, 2, 2, 3, 3, 7, 2, 0, 3, 6, 8, 5, 4, 7, 7, 5, 8, 0, 8};
    wrapping.insert(wrapping.end(), 15, 32767);
    const Case cases[] = {
        {{37}, 10, 7},
        {{3, 9}, 10, 9},  // 3 is below the bound, so another digit: 39
        {{32767}, 100, 67},
        {{32767, 5}, 100000, 27675},  // at level 5 one draw is never enough
        {{0, 32767, 9}, 100000, 27679},
        {std::vector<int>(15, 32767), e18, 640777777777774137},
        // 922337203685477580 then 8 makes exactly 2^63, which wraps to -2^63; times ten that
        // wraps to 0, and the digits start over
        {wrapping, e18, 640777777777774137},
    };
    for (const Case& c : cases) {
        std::vector<int> draws = c.draws;
        // A marker after the case's own draws: if make_operand took too few, the next draw would
        // be one of those, and if it took too many, the marker would be gone.
        draws.push_back(4242);
        use_script({.draws = draws});
        EXPECT_EQ(make_operand(c.bound), c.operand) << "bound " << c.bound;
        EXPECT_EQ(draw(), 4242) << "every scripted draw is used, and no more";
    }
}

TEST_F(QuizTest, OperandsCoverTheirRangeAtEveryLevel) {
    for (std::int32_t level : {1, 5, 9, 18, 19, 40}) {
        std::int64_t bound = bound_for(level);
        // Both start outside the valid range, so the first operand replaces them.
        std::int64_t smallest = bound, largest = -1;
        // Seeding with the level makes each run repeat the same operands, so a failure can be
        // reproduced.
        seed_draws(static_cast<std::uint32_t>(level));
        // Removes the script installed by the fixture, so the draws come from the seeded
        // generator.
        script_draws(nullptr);
        for (int i = 0; i < 20000; ++i) {
            std::int64_t operand = make_operand(bound);
            ASSERT_GE(operand, 0);
            ASSERT_LT(operand, bound);
            smallest = std::min(smallest, operand);
            largest = std::max(largest, operand);
        }
        // The extremes must come within a hundredth of the range's ends. At level 1 the division
        // gives 0, so both 0 and 9 have to turn up.
        EXPECT_LE(smallest, bound / 100) << "level " << level;
        EXPECT_GE(largest, bound - 1 - bound / 100) << "level " << level;
    }
}

// In the vertical layout both numbers end at column 25, with the operator in column 1 of the
// second line. An 18-digit operand, the longest there is, still leaves room for it.
TEST_F(QuizTest, ProblemLayouts) {
    problem('h', 37, '+', 5);
    EXPECT_EQ(take_output(), "37+5=");
    problem('h', 3, '-', 8);
    EXPECT_EQ(take_output(), "3-8=");
    problem('v', 123, '+', 45);
    EXPECT_EQ(take_output(), std::string(22, ' ') + "123\n+" + std::string(22, ' ') +
                                 "45\n-------------------------\n=");
    problem('v', 999999999999999999, '-', 0);
    EXPECT_EQ(take_output(),
              "       999999999999999999\n-                       0\n"
              "-------------------------\n=");
    // A layout letter other than h or v prints nothing at all, not even the equals sign.
    for (char other : {'x', 'a'}) {
        problem(other, 1, '+', 2);
        EXPECT_EQ(take_output(), "") << other;
    }
}

// One answer to judge: the problem, the reply, the difficulty and the time taken, then the
// expected line and counters. Exactly one of the three counters goes up in each case.
struct JudgeCase {
    char opt;
    std::int64_t x, y, ans;
    std::int32_t hard;
    std::int32_t millis;
    std::string line;
    int correct, overtime, wrong;
};

// GoogleTest finds this overload by the argument's type. Without it a failing case would be shown
// as raw bytes.
void PrintTo(const JudgeCase& c, std::ostream* os) {
    *os << c.x << c.opt << c.y << " answered " << c.ans << " in " << c.millis << " ms, hard "
        << c.hard;
}

class Judge : public QuizTest, public ::testing::WithParamInterface<JudgeCase> {};

TEST_P(Judge, CountsAndPrintsTheVerdict) {
    const JudgeCase& c = GetParam();
    opt = c.opt;
    x = c.x;
    y = c.y;
    ans = c.ans;
    hard = c.hard;
    // Starting at 5000 rather than 0 shows that the verdict depends on the difference of the two
    // times and not on the end time alone.
    judge(5000, 5000 + c.millis);
    EXPECT_EQ(take_output(), c.line);
    EXPECT_EQ(correct, c.correct);
    EXPECT_EQ(overtime, c.overtime);
    EXPECT_EQ(wrong, c.wrong);
}

// The limit is 61 minus hard, in seconds, and using it up exactly is still in time. Hard 60 allows
// 1000 ms, so 1001 is over; hard 61 allows 0; at the largest hard the limit is negative, so even 0
// ms is over. The comparison uses milliseconds, not the printed time: 60001 ms prints as 60.00 yet
// counts as overtime. Exact ties round to the even digit, 125 ms to 0.12 and 375 ms to 0.38.
INSTANTIATE_TEST_SUITE_P(
    AtTheLimit, Judge,
    ::testing::Values(JudgeCase{'+', 2, 3, 5, 1, 60000, texts::timed_right("60.00"), 1, 0, 0},
                      JudgeCase{'+', 2, 3, 5, 1, 60001, texts::timed_right("60.00"), 0, 1, 0},
                      JudgeCase{'+', 2, 3, 5, 1, 60004, texts::timed_right("60.00"), 0, 1, 0},
                      JudgeCase{'+', 2, 3, 5, 60, 1000, texts::timed_right("1.00"), 1, 0, 0},
                      JudgeCase{'+', 2, 3, 5, 60, 1001, texts::timed_right("1.00"), 0, 1, 0},
                      JudgeCase{'+', 2, 3, 5, 61, 0, texts::timed_right("0.00"), 1, 0, 0},
                      JudgeCase{'+', 2, 3, 5, 61, 1, texts::timed_right("0.00"), 0, 1, 0},
                      JudgeCase{'+', 2, 3, 5, int32_max, 0, texts::timed_right("0.00"), 0, 1, 0},
                      JudgeCase{'+', 2, 3, 6, 1, 125, texts::timed_wrong("0.12", 5), 0, 0, 1},
                      JudgeCase{'+', 2, 3, 5, 1, 375, texts::timed_right("0.38"), 1, 0, 0},
                      JudgeCase{'+', 2, 3, 5, 1, 1005, texts::timed_right("1.00"), 1, 0, 0},
                      JudgeCase{'-', 3, 8, 5, 1, 999, texts::timed_wrong("1.00", -5), 0, 0, 1},
                      JudgeCase{'-', 3, 8, -5, 1, 10, texts::timed_right("0.01"), 1, 0, 0},
                      JudgeCase{'-', 7, 7, 0, 1, 0, texts::timed_right("0.00"), 1, 0, 0},
                      JudgeCase{'+', e18 - 1, e18 - 1, 0, 1, 0,
                                texts::timed_wrong("0.00", 1999999999999999998), 0, 0, 1},
                      JudgeCase{'-', 0, e18 - 1, 0, 1, 0,
                                texts::timed_wrong("0.00", -999999999999999999), 0, 0, 1}));

TEST_F(QuizTest, TimesAreRoundedAsPrintfRoundsThem) {
    // Every count up to 300 s, then counts across the whole 32-bit range, above all those ending
    // in 5, which lie on a rounding boundary.
    std::vector<std::uint32_t> counts(300000);
    std::iota(counts.begin(), counts.end(), 0u);
    // The 64-bit counter can pass 0xffffffff and end the loop, where a 32-bit one would wrap
    // round. The step is a multiple of ten, which keeps the last digit at 5.
    for (std::uint64_t count = 300005; count <= 0xffffffff; count += 40009 * 10)
        counts.insert(counts.end(),
                      {static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(count + 3)});
    for (std::uint32_t count = 0xffffffff; count > 0xffffffff - 1000; --count)
        counts.push_back(count);
    // The right answer is 0 after the reset, so 1 is wrong for every count and the verdict line
    // keeps one form, with only the time changing.
    ans = 1;
    std::string shown, expected;
    for (std::uint32_t count : counts) {
        // Counts above the signed maximum turn negative in the cast, yet must be shown as the
        // unsigned difference: 0xffffffff arrives as -1 and prints as 4294967.30.
        judge(0, static_cast<std::int32_t>(count));
        shown = take_output();
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", count / 1000.0);
        expected = texts::timed_wrong(seconds, 0);
        // Stops at the first mismatch, so the check after the loop reports that one pair instead
        // of a failure for every count.
        if (shown != expected) break;
    }
    EXPECT_EQ(shown, expected);
}

// The clock is a signed 32-bit count that may overflow between question and answer. From 499 below
// the maximum it takes 500 ms to reach the minimum, and 1000 more make 1500. The second pair
// crosses zero, which needs no wrapping.
TEST_F(QuizTest, ElapsedTimeIsRightWhenTheClockWraps) {
    ans = result = 0;
    judge(std::numeric_limits<std::int32_t>::max() - 499,
          std::numeric_limits<std::int32_t>::min() + 1000);
    EXPECT_EQ(take_output(), texts::timed_right("1.50"));
    judge(-250, 250);
    EXPECT_EQ(take_output(), texts::timed_right("0.50"));
}

// Each draw is at least 10, so one is enough per operand: 12 and 15 become 2+5. The blank line is
// skipped without using up a problem. The second answer is both wrong and past the minute, and
// counts only as wrong.
TEST_F(QuizTest, RoundPlaysNumProblemsAndTimesEachAnswer) {
    num = 3;
    use_script({.input = "7\n  \n 9 9 x\n9\n",
                .clock = answers_taking({1500, 61000, 0}),
                .draws = {12, 15, 14, 14, 13, 16}});
    play_round();
    EXPECT_EQ(take_output(), "2+5=" + texts::timed_right("1.50") +
                                 "4+4=" + texts::timed_wrong("61.00", 8) +
                                 "3+6=" + texts::timed_right("0.00"));
    EXPECT_EQ(correct, 2);
    EXPECT_EQ(wrong, 1);
    EXPECT_EQ(overtime, 0);
    EXPECT_EQ(bound, 10);
    EXPECT_EQ(next_line(), std::nullopt) << "the second 9 and the x went with their line";
}

// Standard input at a keyboard: each read that has to wait finds the clock 5 s later.
class SlowInput : public PiecewiseInput {
  public:
    using PiecewiseInput::PiecewiseInput;
    // The time in milliseconds, read by the scripted clock.
    std::int32_t now = 0;

  protected:
    int_type underflow() override {
        // Time passes only when the buffer is used up, and before the base class fetches more, so
        // the clock is already late when the new characters arrive.
        if (gptr() == egptr()) now += 5000;
        return PiecewiseInput::underflow();
    }
};

TEST_F(QuizTest, TheRestOfAnAnswerLineIsNotTimedWithIt) {
    // The first answer's line ends a read later; the second problem is on screen by then.
    num = 2;
    // Scripts the draws only; the console and clock set below replace the scripted ones, so they
    // have to come after this call.
    use_script({.draws = {13, 14, 12, 13}});
    SlowInput typed({"7 a", "bc\n", "5\n"});
    std::istream in(&typed);
    std::ostringstream out;
    script_console(in, out);
    // The first read brings the clock to 5000, when 7 is judged and the second problem starts.
    // Finishing the old line takes it to 10000 and reading 5 to 15000, so the second answer took
    // 10 s.
    script_clock([&] { return typed.now; });
    play_round();
    // Output is buffered, so it has to be flushed before the stream's text is compared.
    flush_output();
    EXPECT_EQ(out.str(),
              "3+4=" + texts::timed_right("5.00") + "2+3=" + texts::timed_right("10.00"));
}

// A right answer in time earns a full share, an overtime one half, and the mark out of 100 is cut
// to a whole number. Eight right and one over time of ten give 85; two of three give 66; 99 right
// and one over time of 100 make 99.5, shown as 99. The cases sit on both sides of the rating
// edges.
TEST_F(QuizTest, ReportBands) {
    struct Case {
        double correct, wrong, overtime, num;
        std::string tail;
    };
    // "prefecct" and the blank before each line end are the program's own (testing/texts.h).
    const Case cases[] = {
        {10, 0, 0, 10, texts::counts(10, 0, 0) + texts::score(100)},
        {9, 1, 0, 10, texts::counts(9, 1, 0) + texts::score(90)},
        {8, 1, 1, 10, texts::counts(8, 1, 1) + texts::score(85)},
        {7, 3, 0, 10, texts::counts(7, 3, 0) + texts::score(70)},
        {6, 3, 1, 10, texts::counts(6, 3, 1) + texts::score(65)},
        {2, 1, 0, 3, texts::counts(2, 1, 0) + texts::score(66)},
        {0, 0, 10, 10, texts::counts(0, 0, 10) + texts::score(50)},
        {5, 4, 0, 9, texts::counts(5, 4, 0) + texts::score(55)},
        {9, 4, 0, 13, texts::counts(9, 4, 0) + texts::score(69)},
        {0, 10, 0, 10, texts::counts(0, 10, 0) + texts::score(0)},
        // times 100 before dividing: 29 / 100 * 100 would give 28
        {29, 71, 0, 100, texts::counts(29, 71, 0) + texts::score(29)},
        {99, 1, 0, 100, texts::counts(99, 1, 0) + texts::score(99)},
        {89, 11, 0, 100, texts::counts(89, 11, 0) + texts::score(89)},
        {80, 20, 0, 100, texts::counts(80, 20, 0) + texts::score(80)},
        {79, 21, 0, 100, texts::counts(79, 21, 0) + texts::score(79)},
        {60, 40, 0, 100, texts::counts(60, 40, 0) + texts::score(60)},
        {59, 41, 0, 100, texts::counts(59, 41, 0) + texts::score(59)},
        {99, 0, 1, 100, texts::counts(99, 0, 1) + texts::score(99)},
        {double(int32_max), 0, 0, double(int32_max),
         texts::counts(2147483647, 0, 0) + texts::score(100)},
    };
    for (const Case& c : cases) {
        score(c.correct, c.wrong, c.overtime, c.num);
        EXPECT_EQ(take_output(), std::string(texts::report_head) + c.tail);
    }
}

struct ReplyCase {
    const char* input;
    char repeat;
    std::optional<std::string> next;  // the line still unread
    std::vector<std::string> reads;   // when not empty, the input in these pieces, one a read
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.reads.empty() ? std::vector<std::string>{c.input} : c.reads);
}

class ContinueReply : public QuizTest, public ::testing::WithParamInterface<ReplyCase> {};

// Only the first character of the reply line counts: y or Y, or an empty line, means another
// round, and anything else means stop. Exactly one line is used up, so whatever follows must still
// be readable.
TEST_P(ContinueReply, ReplyLineDecides) {
    const ReplyCase& c = GetParam();
    use_script({.input = c.input, .reads = c.reads});
    correct = 5;
    adapt();
    EXPECT_EQ(take_output(), std::string(texts::continue_prompt) + "\n");
    EXPECT_EQ(repeat, c.repeat);
    EXPECT_EQ(next_line(), c.next);
}

const std::nullopt_t none = std::nullopt;

// A leading blank is not skipped, so " y" stops the game, and so does the end of input, unlike an
// empty line. A carriage return is dropped only right before the line feed: when a y follows it,
// even in a later read, the line is not empty and starts with neither y nor Y.
INSTANTIATE_TEST_SUITE_P(
    Replies, ContinueReply,
    ::testing::Values(ReplyCase{"\n", 'y', none}, ReplyCase{"\nn\n", 'y', "n"},
                      ReplyCase{"\r\n", 'y', none}, ReplyCase{"y\n", 'y', none},
                      ReplyCase{"Yes\n12\n", 'y', "12"}, ReplyCase{"yep, more\n", 'y', none},
                      ReplyCase{"n\n", 'n', none}, ReplyCase{"n\r\n\n", 'n', ""},
                      ReplyCase{"N", 'n', none}, ReplyCase{"ok\ny\n", 'n', "y"},
                      ReplyCase{" y\n", 'n', none}, ReplyCase{"z\n", 'n', none},
                      ReplyCase{"", 'n', none}, ReplyCase{"\xA3\xBF\n", 'n', none},
                      ReplyCase{"", 'n', none, {"\r", "y\n"}}));

// The rules are tried in order and the first that fits changes one value. Four right and six over
// time of ten is also under half right, but the overtime rule comes first, so hard drops and num
// stays. A value already at its limit is left there rather than overflowing, and no later rule is
// tried.
TEST_F(QuizTest, AdaptationTurnsOneDialInOrder) {
    struct Case {
        double correct, overtime;
        std::int32_t num, hard, level;
        std::int32_t new_num, new_hard, new_level;
    };
    const Case cases[] = {
        {4, 6, 10, 5, 3, 10, 4, 3},  // more than half over time: more time
        {0, 6, 10, 1, 3, 10, 1, 3},  // but hard never falls below 1
        {0, 10, 10, int32_max, 1, 10, int32_max - 1, 1},
        {5, 5, 10, 5, 3, 10, 6, 3},  // exactly half over time is not more than half
        {4, 0, 10, 5, 3, 11, 5, 3},  // under half right: one more problem
        {0, 0, int32_max, 5, 3, int32_max, 5, 3},
        {9, 0, 10, 5, 3, 10, 5, 4},  // nine in ten: longer numbers
        {10, 0, 10, 5, int32_max, 10, 5, int32_max},
        {8, 0, 10, 5, 3, 10, 6, 3},  // in between: less time
        {5, 0, 10, int32_max, 3, 10, int32_max, 3},
        {5, 0, 10, int32_max - 1, 3, 10, int32_max, 3},
        {2, 0, 3, 5, 3, 3, 6, 3},
    };
    for (const Case& c : cases) {
        // Asking whether to go on is part of adapt, so every case needs fresh input to answer it.
        use_script({.input = "\n\n"});
        correct = c.correct;
        overtime = c.overtime;
        num = c.num;
        hard = c.hard;
        level = c.level;
        adapt();
        EXPECT_EQ(num, c.new_num) << c.correct << " right, " << c.overtime << " over";
        EXPECT_EQ(hard, c.new_hard) << c.correct << " right, " << c.overtime << " over";
        EXPECT_EQ(level, c.new_level) << c.correct << " right, " << c.overtime << " over";
    }
}

// Ten right raise the level from 1 to 2 although the reply is no: the reply decides only whether
// another round follows.
TEST_F(QuizTest, AdaptationHappensEvenWhenThePlayerStops) {
    use_script({.input = "n\n"});
    correct = 10;
    adapt();
    EXPECT_EQ(repeat, 'n');
    EXPECT_EQ(level, 2);
}

}  // namespace

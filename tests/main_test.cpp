// Whole runs, in-process, with scripted input, clock and draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "console.h"
#include "quiz.h"
#include "session.h"
#include "texts.h"

namespace {

const std::string defaults(texts::setup_questions);
const std::string prompt(texts::continue_prompt);

// Draws that make the one-digit operands a + b: any draw of 10 or more is taken modulo 10.
std::vector<int> operands(const std::vector<std::pair<int, int>>& pairs) {
    std::vector<int> draws;
    for (auto [a, b] : pairs) {
        draws.push_back(10 + a);
        draws.push_back(20 + b);
    }
    return draws;
}

// Each `head` in `text` with the rest of its line, line end included.
std::vector<std::string> lines_starting(const std::string& text, const std::string& head) {
    std::vector<std::string> lines;
    for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1))
        lines.push_back(text.substr(at, text.find('\n', at + head.size()) + 1 - at));
    return lines;
}

TEST(WholeRun, HardRaisedPast60RoundAfterRound) {
    // Every problem is 1+2. Half right raises hard by one a round: 60, 61 (a limit of 0 s, met
    // by an answer that takes no time), 62 (a limit of -1 s: every right answer is over time,
    // so hard can rise no further). There half over time and none right brings a third problem;
    // more than half over time takes hard back down.
    const std::vector<std::string> rounds = {"rw", "rw", "rw", "rrw", "rrw", "rrr"};
    std::string input = "\n\n60\n";
    std::vector<std::pair<int, int>> pairs;
    for (const std::string& marks : rounds) {
        for (char mark : marks) {
            input += mark == 'r' ? "3\n" : "4\n";
            pairs.push_back({1, 2});
        }
        input += &marks == &rounds.back() ? "n\n" : "y\n";
    }
    std::string output = play({.args = {"--numb", "2"}, .input = input, .draws = operands(pairs)});
    EXPECT_EQ(lines_starting(output, std::string(texts::header_head)),
              (std::vector<std::string>{
                  texts::header(1, '+', 60, 'h', 2), texts::header(1, '+', 61, 'h', 2),
                  texts::header(1, '+', 62, 'h', 2), texts::header(1, '+', 62, 'h', 3),
                  texts::header(1, '+', 61, 'h', 3), texts::header(1, '+', 62, 'h', 3)}));
    EXPECT_EQ(lines_starting(output, std::string(texts::score_head)),
              (std::vector<std::string>{texts::score(50), texts::score(50), texts::score(25),
                                        texts::score(33), texts::score(66), texts::score(50)}));
    EXPECT_EQ(hard, 61);
    EXPECT_EQ(num, 3);
    EXPECT_EQ(level, 1);
}

struct SessionCase {
    const char* name;
    Script script;
    std::string output;
};

void PrintTo(const SessionCase& c, std::ostream* os) {
    *os << c.name;
}

class Session : public ::testing::TestWithParam<SessionCase> {};

TEST_P(Session, WritesEveryByteAsScripted) {
    EXPECT_EQ(play(GetParam().script), GetParam().output);
}

// The default round: ten one-digit sums of 9, all answered in 0.25 s, the fourth one wrong.
SessionCase default_round_played_to_a_no() {
    std::vector<std::pair<int, int>> pairs;
    std::string answers = "\n\n\n";
    std::string problems;
    for (int i = 0; i < 10; ++i) {
        pairs.push_back({i, 9 - i});
        bool right = i != 3;
        answers += right ? "9\n" : "8\n";
        problems += std::to_string(i) + "+" + std::to_string(9 - i) + "=" +
                    (right ? texts::timed_right("0.25") : texts::timed_wrong("0.25", 9));
    }
    return {"default_round_played_to_a_no",
            {.input = answers + "n\n",
             .clock = answers_taking(std::vector<std::int32_t>(10, 250)),
             .draws = operands(pairs)},
            defaults + texts::header(1, '+', 1, 'h', 10) + problems + texts::report(9, 1, 0, 90) +
                prompt + "\n"};
}

INSTANTIATE_TEST_SUITE_P(
    WholeRuns, Session,
    ::testing::Values(
        default_round_played_to_a_no(),
        SessionCase{"vertical_layout_from_the_command_line",
                    {.args = {"--disp", "v", "--numb", "1"},
                     .input = "\n\n\n579\nn\n",
                     .clock = answers_taking({60001}),
                     .draws = {1123, 1045}},
                    defaults + texts::header(1, '+', 1, 'v', 1) + std::string(24, ' ') + "3\n+" +
                        std::string(23, ' ') + "5\n" + "-------------------------\n=" +
                        texts::timed_wrong("60.00", 8) + texts::report(0, 1, 0, 0) + prompt + "\n"},
        // One right answer over the 58 s limit and one just within it: half credit for the first,
        // and with half right the next round gets less time. The blank after the last answer
        // goes with its line, so the y is the reply.
        SessionCase{
            "overtime_answers_earn_half_and_bring_less_time",
            {.args = {"--numb", "2"},
             .input = "\n\n3\n7\n7 \ny\n0\n0\nn",
             .clock = answers_taking({58001, 58000}),
             .draws = {13, 14, 15, 12, 10, 10, 10, 10}},
            defaults + texts::header(1, '+', 3, 'h', 2) + "3+4=" + texts::timed_right("58.00") +
                "5+2=" + texts::timed_right("58.00") + texts::report(1, 0, 1, 75) + prompt + "\n" +
                texts::header(1, '+', 4, 'h', 2) + "0+0=" + texts::timed_right("0.00") +
                "0+0=" + texts::timed_right("0.00") + texts::report(2, 0, 0, 100) + prompt + "\n"},
        SessionCase{"help_shows_only_the_usage",
                    {.args = {"--numb", "5", "--help"}, .input = "\n\n\n"},
                    std::string(texts::usage)},
        // A number at the very end of input answers its problem and every later one at once.
        SessionCase{"end_of_input_mid_round_takes_the_rest_at_once",
                    {.args = {"--numb", "3"},
                     .input = "\n\n\n5",
                     .clock = answers_taking({400}),
                     .draws = {12, 13, 14, 11, 10, 15}},
                    defaults + texts::header(1, '+', 1, 'h', 3) + "2+3=" +
                        texts::timed_right("0.40") + "4+1=" + texts::timed_right("0.00") + "0+5=" +
                        texts::timed_right("0.00") + texts::report(3, 0, 0, 100) + prompt + "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each answer and each reply is its own line: what follows a number on its line, or a bad
// answer, costs no later problem and no reply.
INSTANTIATE_TEST_SUITE_P(
    OneLineEach, Session,
    ::testing::Values(
        SessionCase{
            "typos_cost_only_their_own_problems",
            {.args = {"--numb", "4"},
             .input = "\n\n\n1o\nabc\n2\n9\nn\n",
             .clock = answers_taking({3000, 2250, 800, 1500}),
             .draws = operands({{4, 6}, {2, 3}, {1, 1}, {5, 4}})},
            defaults + texts::header(1, '+', 1, 'h', 4) + "4+6=" + texts::timed_wrong("3.00", 10) +
                "2+3=" + texts::timed_wrong("2.25", 5) + "1+1=" + texts::timed_right("0.80") +
                "5+4=" + texts::timed_right("1.50") + texts::report(2, 2, 0, 50) + prompt + "\n"},
        SessionCase{"letters_or_a_second_number_after_an_answer_are_dropped",
                    {.args = {"--numb", "3"},
                     .input = "\n\n\n12abc\n7 34\n4\nn\n",
                     .clock = answers_taking({900, 1100, 700}),
                     .draws = operands({{5, 7}, {3, 4}, {2, 2}})},
                    defaults + texts::header(1, '+', 1, 'h', 3) + "5+7=" +
                        texts::timed_right("0.90") + "3+4=" + texts::timed_right("1.10") + "2+2=" +
                        texts::timed_right("0.70") + texts::report(3, 0, 0, 100) + prompt + "\n"},
        SessionCase{
            "forty_digits_count_as_the_largest_number",
            {.args = {"--numb", "2"},
             .input = "\n\n\n1234567890123456789012345678901234567890\n6\nn\n",
             .clock = answers_taking({4000, 1000}),
             .draws = operands({{1, 2}, {3, 3}})},
            defaults + texts::header(1, '+', 1, 'h', 2) + "1+2=" + texts::timed_wrong("4.00", 3) +
                "3+3=" + texts::timed_right("1.00") + texts::report(1, 1, 0, 50) + prompt + "\n"},
        // Half right each round: one more second less each time.
        SessionCase{
            "yes_Yes_and_yep_each_play_on",
            {.args = {"--numb", "2"},
             .input = "\n\n\n2\n5\nyes\n2\n5\nYes\n2\n5\nyep\n2\n5\nn\n",
             .draws = operands({{1, 1}, {2, 2}, {1, 1}, {2, 2}, {1, 1}, {2, 2}, {1, 1}, {2, 2}})},
            [] {
                std::string all = defaults;
                for (int hard = 1; hard <= 4; ++hard)
                    all += texts::header(1, '+', hard, 'h', 2) +
                           "1+1=" + texts::timed_right("0.00") +
                           "2+2=" + texts::timed_wrong("0.00", 4) + texts::report(1, 1, 0, 50) +
                           prompt + "\n";
                return all;
            }()},
        SessionCase{"n_after_a_bad_answer_stops",
                    {.args = {"--numb", "2"},
                     .input = "\n\n\n2\nabc\nn\n",
                     .draws = operands({{1, 1}, {2, 2}})},
                    defaults + texts::header(1, '+', 1, 'h', 2) + "1+1=" +
                        texts::timed_right("0.00") + "2+2=" + texts::timed_wrong("0.00", 4) +
                        texts::report(1, 1, 0, 50) + prompt + "\n"},
        SessionCase{
            "blank_after_the_last_answer_then_n_stops",
            {.args = {"--numb", "1"}, .input = "\n\n\n12 \nn\n", .draws = operands({{5, 7}})},
            defaults + texts::header(1, '+', 1, 'h', 1) + "5+7=" + texts::timed_right("0.00") +
                texts::report(1, 0, 0, 100) + prompt + "\n"},
        // One wrong answer brings a second problem, answered on the line after the reply.
        SessionCase{"rest_of_the_reply_line_is_dropped",
                    {.args = {"--numb", "1"},
                     .input = "\n\n\n0\ny, one more please\n4\n6\nn\n",
                     .draws = operands({{1, 2}, {2, 2}, {3, 3}})},
                    defaults + texts::header(1, '+', 1, 'h', 1) +
                        "1+2=" + texts::timed_wrong("0.00", 3) + texts::report(0, 1, 0, 0) +
                        prompt + "\n" + texts::header(1, '+', 1, 'h', 2) +
                        "2+2=" + texts::timed_right("0.00") + "3+3=" + texts::timed_right("0.00") +
                        texts::report(2, 0, 0, 100) + prompt + "\n"},
        SessionCase{
            "cr_lf_line_ends_throughout",
            {.args = {"--numb", "2"},
             .input = "\r\n\r\n\r\n9\r\n7\r\n\r\n2\r\n4\r\nn\r\n",
             .clock = answers_taking({1250, 2000, 500, 750}),
             .draws = operands({{4, 5}, {3, 3}, {1, 1}, {2, 2}})},
            defaults + texts::header(1, '+', 1, 'h', 2) + "4+5=" + texts::timed_right("1.25") +
                "3+3=" + texts::timed_wrong("2.00", 6) + texts::report(1, 1, 0, 50) + prompt +
                "\n" + texts::header(1, '+', 2, 'h', 2) + "1+1=" + texts::timed_right("0.50") +
                "2+2=" + texts::timed_right("0.75") + texts::report(2, 0, 0, 100) + prompt + "\n"},
        // End of input: the answer keeps its last value, 0 before the first.
        SessionCase{
            "end_of_input_at_the_first_problem",
            {.args = {"--numb", "2"}, .input = "\n\n\n", .draws = operands({{1, 1}, {0, 0}})},
            defaults + texts::header(1, '+', 1, 'h', 2) + "1+1=" + texts::timed_wrong("0.00", 2) +
                "0+0=" + texts::timed_right("0.00") + texts::report(1, 1, 0, 50) + prompt + "\n"},
        SessionCase{"end_of_input_at_the_continue_prompt",
                    {.args = {"--numb", "1"}, .input = "\n\n\n2\n", .draws = operands({{1, 1}})},
                    defaults + texts::header(1, '+', 1, 'h', 1) + "1+1=" +
                        texts::timed_right("0.00") + texts::report(1, 0, 0, 100) + prompt + "\n"},
        // Ctrl+D at a terminal, then more typing: the run still ends.
        SessionCase{"typing_after_end_of_input_is_never_read",
                    {.args = {"--numb", "2"},
                     .reads = {"\n\n\n2\n", "", "4\ny\n"},
                     .draws = operands({{1, 1}, {2, 2}})},
                    defaults + texts::header(1, '+', 1, 'h', 2) + "1+1=" +
                        texts::timed_right("0.00") + "2+2=" + texts::timed_wrong("0.00", 4) +
                        texts::report(1, 1, 0, 50) + prompt + "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Seeding, TheCalendarSecondChoosesTheProblems) {
    auto problems_at = [](std::uint32_t seconds) {
        return play({.args = {"--numb", "5"}, .input = "18\n\n\n", .calendar = seconds});
    };
    std::string first = problems_at(1765000000);
    EXPECT_EQ(problems_at(1765000000), first) << "one seed, one sequence";
    EXPECT_NE(problems_at(1765000001), first) << "the next second deals other problems";
}

// Keeps the size of each piece of output that the program hands on.
class Pieces : public std::streambuf {
  public:
    std::vector<std::size_t> sizes;

  protected:
    std::streamsize xsputn(const char*, std::streamsize count) override {
        sizes.push_back(static_cast<std::size_t>(count));
        return count;
    }
};

TEST(WholeRun, AnswersAlreadyWaitingGoOutInFullBuffersNotProblemByProblem) {
    // All input arrives with the first read, so the only reads that could wait are that one and
    // the one that meets end of input at the continue prompt.
    std::string input = "\n\n\n";
    for (int i = 0; i < 20000; ++i) input += "0\n";
    reset_game();
    use_script({});
    std::istringstream in(input);
    Pieces pieces;
    std::ostream out(&pieces);
    script_console(in, out);
    std::vector<std::string> words = {"quarfel", "--disp", "v", "--numb", "20000"};
    quarfel_main(static_cast<int>(words.size()), argv_of(words).data());
    reset_console();
    ASSERT_GE(pieces.sizes.size(), 5u) << "20000 problems fill several buffers";
    EXPECT_EQ(pieces.sizes.front(), texts::level_question.size());
    // A buffer goes out only once it is full.
    EXPECT_EQ(std::count_if(pieces.sizes.begin() + 1, pieces.sizes.end() - 2,
                            [](std::size_t size) { return size <= 65536 - 100; }),
              0)
        << "pieces shown before the buffer was full";
    EXPECT_LT(pieces.sizes[pieces.sizes.size() - 2], 65536u) << "the rest, before end of input";
    EXPECT_EQ(pieces.sizes.back(), 1u) << "the line end after the reply, at exit";
}

}  // namespace

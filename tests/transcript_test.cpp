// A million problems played through the scripted draws and clock, their whole output hashed: any
// byte that the program's formatting or drawing changes changes the hash. The program's fixed
// texts are hashed as tokens, so that a text changed in the sources and in testing/texts.h alike
// leaves the hashes as they are; the hashes were taken from the program before its output path
// was rewritten for speed, whose output the same build matched byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console.h"
#include "quiz.h"
#include "session.h"
#include "texts.h"

namespace {

// FNV-1a, 64 bits.
std::uint64_t fnv(std::string_view text) {
    std::uint64_t hash = 14695981039346656037u;
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return hash;
}

// The output with each fixed text as a token of its own: an SOH byte and a letter.
std::string tokens(std::string text) {
    std::vector<std::string_view> fixed = {texts::report_head,     texts::continue_prompt,
                                           texts::level_question,  texts::operator_question,
                                           texts::hard_question,   texts::header_head,
                                           texts::header_operator, texts::header_hard,
                                           texts::header_display,  texts::header_number,
                                           texts::time_used,       texts::right,
                                           texts::wrong,           texts::score_head,
                                           QUARFEL_WRONG_END};
    // The ratings last: once the other texts are tokens, only they have letters.
    for (const texts::Rating& each : texts::ratings) fixed.push_back(each.word);
    std::string out;
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        const std::string token = {'\x01', static_cast<char>('a' + i)};
        out.clear();
        out.reserve(text.size());
        std::size_t from = 0;
        for (std::size_t at; (at = text.find(fixed[i], from)) != std::string::npos;
             from = at + fixed[i].size())
            out.append(text, from, at - from).append(token);
        out.append(text, from, std::string::npos);
        std::swap(text, out);
    }
    return text;
}

// A small generator of the test's own, so that its answers and times are the same everywhere.
struct Lcg {
    std::uint64_t state;
    std::uint32_t next() {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(state >> 32);
    }
};

struct TranscriptCase {
    const char* name;
    char layout;
    char opt;
    int level;
    int problems;
    std::uint64_t hash;  // of the output as tokens()
    std::uint64_t size;  // of the output as tokens()
};

void PrintTo(const TranscriptCase& c, std::ostream* os) {
    *os << c.name;
}

// Answers to the problems that the scripted draws will deal: right, wrong by one, the result's
// negation, text, a number with text after it, blanks and signs, one after another.
std::string answers_for(const TranscriptCase& c, Lcg& random) {
    std::int64_t bound = bound_for(c.level);
    std::string input = std::to_string(c.level) + "\n" + c.opt + "\n\n";
    for (int i = 0; i < c.problems; ++i) {
        std::int64_t a = make_operand(bound);
        std::int64_t b = make_operand(bound);
        std::int64_t result = c.opt == '+' ? a + b : a - b;
        switch (random.next() % 8) {
            case 0:
                input += "abc\n";
                break;
            case 1:
                input += std::to_string(result + 1) + "\n";
                break;
            case 2:
                input += std::to_string(-result) + "\n";
                break;
            case 3:
                input += "  +" + std::to_string(result) + " x\n";
                break;
            default:
                input += std::to_string(result) + "\n";
        }
    }
    return input + "n\n";
}

class Transcript : public ::testing::TestWithParam<TranscriptCase> {
  protected:
    void TearDown() override { reset_console(); }
};

TEST_P(Transcript, IsTheSameByteForByte) {
    const TranscriptCase& c = GetParam();
    Lcg random{static_cast<std::uint64_t>(c.level)};
    reset_game();
    use_script({});
    std::istringstream in(answers_for(c, random));
    // The answers were worked out from the draws that the run is about to take afresh.
    use_script({});
    std::ostringstream out;
    script_console(in, out);
    // Most answers take up to two minutes, some up to the longest the clock can count, and the
    // count wraps now and then between the two readings.
    std::uint32_t now = 4000000000u;
    bool started = false;
    script_clock([&] {
        if (std::exchange(started, !started)) {
            std::uint32_t r = random.next();
            now += r % 16 == 0 ? random.next() : r % 120000;
        } else {
            now += random.next() % 3;
        }
        return static_cast<std::int32_t>(now);
    });
    std::vector<std::string> words = {"quarfel", "--disp", std::string(1, c.layout), "--numb",
                                      std::to_string(c.problems)};
    quarfel_main(static_cast<int>(words.size()), argv_of(words).data());
    flush_output();
    const std::string written = tokens(std::move(out).str());
    EXPECT_EQ(written.size(), c.size);
    EXPECT_EQ(fnv(written), c.hash);
}

INSTANTIATE_TEST_SUITE_P(
    MillionProblems, Transcript,
    ::testing::Values(TranscriptCase{"horizontal_addition_level_1", 'h', '+', 1, 400000,
                                     16224400604160965141u, 5862944},
                      TranscriptCase{"vertical_subtraction_level_18", 'v', '-', 18, 200000,
                                     12624817976552643496u, 19459055},
                      TranscriptCase{"horizontal_subtraction_level_9", 'h', '-', 9, 200000,
                                     15253668680106798777u, 6819491},
                      TranscriptCase{"vertical_addition_level_5", 'v', '+', 5, 200000,
                                     18177573164478045115u, 18228130}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

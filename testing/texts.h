// The program's fixed texts, written out apart from the sources so that a change to any byte of
// them fails the tests; the C++ tests, the fuzz harness and the benchmarks take them from here
// alone. What looks like a mistake in them is kept on purpose, because players and their scripts
// know it, and must not be corrected, here or in the sources: "Disaplay", "prefecct", the GBK
// bytes 0xA3 0xBF of the continue prompt's question mark, the usage text's name quarfel.exe and
// two blanks before "or", and the blanks that end the report's lines. The page has them in
// web/site/texts.js; tests/texts.mjs checks both, the manual's examples and the page's How to
// play against what the program writes, and names each file that a changed text must change.
#pragma once

// The verdicts, as macros too, for the benchmarks' floor program in C (bench/floor.c): a time,
// then Right, or Wrong with the right result in brackets.
#define QUARFEL_TIME_USED "Time used = "
#define QUARFEL_RIGHT "\t=>Right.\n\n"
#define QUARFEL_WRONG "\t=>Wrong.\t("
#define QUARFEL_WRONG_END ")\n\n"

#ifdef __cplusplus

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace texts {

constexpr std::string_view usage =
    "Usage: quarfel.exe [--help]|[--disp h|v]|[--numb 20]\n"
    "\n"
    "--help :display help\n"
    "--disp :show model of question. You can select h(horizontal)  or v(vertical)\n"
    "--numb :question number\n"
    "\n";
constexpr std::string_view level_question = "Please select level([1]-18):";
constexpr std::string_view operator_question = "Please select operator([+],-):";
constexpr std::string_view hard_question = "Please select Hard([1]-60):";
constexpr std::string_view setup_questions =
    "Please select level([1]-18):Please select operator([+],-):Please select Hard([1]-60):";
// The round header's fields, each named before its value.
constexpr std::string_view header_head = "Level=";
constexpr std::string_view header_operator = ",Operator=";
constexpr std::string_view header_hard = ",Hard=";
constexpr std::string_view header_display = ",Disaplay=";
constexpr std::string_view header_number = ",Number=";
constexpr std::string_view time_used = QUARFEL_TIME_USED;
constexpr std::string_view right = QUARFEL_RIGHT;
constexpr std::string_view wrong = QUARFEL_WRONG;
constexpr std::string_view report_head =
    "right\twrong\tovertime \n--------------------------------- \n";
constexpr std::string_view score_head = "\nscore=";
constexpr std::string_view continue_prompt = "\nContinue this game\xA3\xBF([y]/n)";

// Each rating, from the top, with the lowest mark that earns it.
struct Rating {
    std::int64_t least;
    std::string_view word;
};
constexpr Rating ratings[] = {{100, "king"}, {90, "excellent"}, {80, "prefecct"},
                              {70, "ok"},    {60, "bad"},       {0, "low"}};

// The rating of a mark.
constexpr std::string_view rating(std::int64_t mark) {
    for (const Rating& each : ratings)
        if (mark >= each.least) return each.word;
    return ratings[std::size(ratings) - 1].word;
}

// The round header line for these settings.
inline std::string header(int level, char opt, int hard, char disp, int num) {
    return std::string(header_head) + std::to_string(level) + std::string(header_operator) + opt +
           std::string(header_hard) + std::to_string(hard) + std::string(header_display) + disp +
           std::string(header_number) + std::to_string(num) + "\n";
}

// The verdict on a right answer that took `seconds` (as shown, "0.25").
inline std::string timed_right(std::string_view seconds) {
    return std::string(time_used) + std::string(seconds) + std::string(right);
}

// The verdict on a wrong answer that took `seconds`, whose right result was `result`.
inline std::string timed_wrong(std::string_view seconds, std::int64_t result) {
    return std::string(time_used) + std::string(seconds) + std::string(wrong) +
           std::to_string(result) + QUARFEL_WRONG_END;
}

// The report's counts line, its blank before the line end included.
inline std::string counts(std::int64_t right, std::int64_t wrong, std::int64_t over) {
    return std::to_string(right) + "\t" + std::to_string(wrong) + "\t" + std::to_string(over) +
           " \n";
}

// The score line after the counts, with the empty line before it.
inline std::string score(std::int64_t mark) {
    return std::string(score_head) + std::to_string(mark) + "\t" + std::string(rating(mark)) + "\n";
}

// The whole report after a round.
inline std::string report(std::int64_t right, std::int64_t wrong, std::int64_t over,
                          std::int64_t mark) {
    return std::string(report_head) + counts(right, wrong, over) + score(mark);
}

}  // namespace texts

#endif

// The program's fixed texts, written out apart from the sources so that a change to any byte of
// them fails the tests. What looks like a mistake in them is kept on purpose, because players
// and their scripts know it, and must not be corrected, here or in the sources: "Disaplay",
// "prefecct", the GBK bytes 0xA3 0xBF of the continue prompt's question mark, the usage text's
// name quarfel.exe and two blanks before "or", and the blanks that end the report's lines.
#pragma once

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
constexpr std::string_view report_head =
    "right\twrong\tovertime \n--------------------------------- \n";
constexpr std::string_view continue_prompt = "\nContinue this game\xA3\xBF([y]/n)";

// The round header line for these settings.
inline std::string header(int level, char opt, int hard, char disp, int num) {
    return "Level=" + std::to_string(level) + ",Operator=" + opt + ",Hard=" + std::to_string(hard) +
           ",Disaplay=" + disp + ",Number=" + std::to_string(num) + "\n";
}

}  // namespace texts

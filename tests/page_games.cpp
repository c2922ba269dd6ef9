// Writes the output of one scripted game, played in-process by the program's own code, for the
// page's test of what it reads and words (web/tests/test_reading.mjs), which lists the rounds
// each game plays, and for the check of the texts (tests/texts.mjs): the manual's examples come
// from the games manual and columns, and the ratings game scores each rating's edges. The game is
// named by the one argument: vertical, horizontal, typos, usage, manual, columns or ratings; the
// argument texts writes testing/texts.h's texts instead, as JSON.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "session.h"
#include "texts.h"

namespace {

// `text` as a JSON string, each byte a character of the same code, as Latin-1 reads it.
std::string json(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// testing/texts.h's texts, those made by a function with the values of the games manual and
// columns: {"name": text, ...}, and "ratings" the rating of each mark from 0 to 100.
std::string texts_h() {
    const std::pair<const char*, std::string> named[] = {
        {"usage", std::string(texts::usage)},
        {"level_question", std::string(texts::level_question)},
        {"operator_question", std::string(texts::operator_question)},
        {"hard_question", std::string(texts::hard_question)},
        {"setup_questions", std::string(texts::setup_questions)},
        {"header_head", std::string(texts::header_head)},
        {"header_operator", std::string(texts::header_operator)},
        {"header_hard", std::string(texts::header_hard)},
        {"header_display", std::string(texts::header_display)},
        {"header_number", std::string(texts::header_number)},
        {"time_used", std::string(texts::time_used)},
        {"right", std::string(texts::right)},
        {"wrong", std::string(texts::wrong)},
        {"report_head", std::string(texts::report_head)},
        {"score_head", std::string(texts::score_head)},
        {"header(1, '+', 1, 'h', 10)", texts::header(1, '+', 1, 'h', 10)},
        {"header(3, '-', 1, 'v', 2)", texts::header(3, '-', 1, 'v', 2)},
        {"timed_right(\"3.27\")", texts::timed_right("3.27")},
        {"timed_wrong(\"4.06\", -5)", texts::timed_wrong("4.06", -5)},
        {"report(8, 1, 1, 85)", texts::report(8, 1, 1, 85)},
        {"continue_prompt", std::string(texts::continue_prompt)},
    };
    std::string out = "{";
    for (const auto& [name, text] : named) out += json(name) + ": " + json(text) + ",\n";
    out += "\"ratings\": [";
    for (int mark = 0; mark <= 100; ++mark) out += (mark ? ", " : "") + json(texts::rating(mark));
    return out + "]}\n";
}

std::string game(std::string_view name) {
    if (name == "vertical") {
        // Level 2, subtraction, hard 50 (11 s a problem), problems one above the other. Round 1:
        // 57-23 right in 2 s, 40-45 right in 12 s (over time), 10-3 wrong; a third right brings
        // a fourth problem. Round 2: four right, which brings level 3. Round 3: four wrong, then
        // no.
        return play({
            .args = {"--disp", "v", "--numb", "3"},
            .input = "2\n-\n50\n34\n-5\n8\ny\n1\n2\n3\n4\n\n0\n0\n0\n0\nn\n",
            .clock = answers_taking({2000, 12000, 1000, 500, 500, 500, 500, 100, 100, 100, 100}),
            .draws = {1057, 1023, 1040, 1045,  1010,  1003,  1005,  1004,  1007,  1005,  1008,
                      1005, 1009, 1005, 10100, 10001, 10200, 10002, 10300, 10003, 10400, 10004},
        });
    }
    if (name == "horizontal") {
        // The defaults, two problems a round: 7+5 right in 61 s (over the minute), 9+8 wrong.
        return play({
            .args = {"--numb", "2"},
            .input = "\n\n\n12\n16\nn\n",
            .clock = answers_taking({61000, 500}),
            .draws = {1007, 1005, 1009, 1008},
        });
    }
    if (name == "typos") {
        // Three problems: a line of blanks passed over, then "abc" (no number) for 7+5, "12xyz"
        // for 3+9 and a number past 64 bits for 1+2.
        return play({
            .args = {"--numb", "3"},
            .input = "\n\n\n  \nabc\n12xyz\n99999999999999999999\nn\n",
            .clock = answers_taking({700, 800, 900}),
            .draws = {1007, 1005, 1003, 1009, 1001, 1002},
        });
    }
    if (name == "usage") return play({.args = {"--help"}});
    if (name == "manual") {
        // The defaults, ten problems: the first right in 3.27 s, seven more right, one wrong and
        // one right over the minute, which makes the manual's report, 85 and its rating.
        std::string input = "\n\n\n";
        std::vector<int> draws;
        for (int i = 0; i < 10; ++i) {
            int x = i, y = (3 * i) % 10;
            draws.insert(draws.end(), {1000 + x, 1000 + y});
            input += std::to_string(x + y + (i == 8 ? 1 : 0)) + "\n";
        }
        return play({
            .args = {"--numb", "10"},
            .input = input + "n\n",
            .clock = answers_taking({3270, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 500, 61000}),
            .draws = draws,
        });
    }
    if (name == "columns") {
        // Level 3, subtraction, in columns: 123-45 right in 3.27 s, then 5-10 wrong in 4.06 s.
        return play({
            .args = {"--disp", "v", "--numb", "2"},
            .input = "3\n-\n\n78\n0\nn\n",
            .clock = answers_taking({3270, 4060}),
            .draws = {1123, 1045, 1005, 1010},
        });
    }
    if (name == "ratings") {
        // Rounds of 100 problems, all 0+0 until the level passes 3, whose marks are each
        // rating's edges: 89 down to 59, then 90, 99 and 100, which raise the level, and 0.
        std::string input = "\n\n\n";
        const int marks[] = {89, 80, 79, 70, 69, 60, 59, 90, 99, 100, 0};
        for (int mark : marks) {
            for (int i = 0; i < 100; ++i) input += i < mark ? "0\n" : "1\n";
            input += mark ? "y\n" : "n\n";
        }
        return play(
            {.args = {"--numb", "100"}, .input = input, .draws = std::vector<int>(3000, 1000)});
    }
    if (name == "texts") return texts_h();
    return {};
}

}  // namespace

int main(int argc, char* argv[]) {
    std::string output = argc == 2 ? game(argv[1]) : std::string();
    if (output.empty()) {
        std::fputs(
            "usage: quarfel_page_games "
            "vertical|horizontal|typos|usage|manual|columns|ratings|texts\n",
            stderr);
        return 2;
    }
    return std::fwrite(output.data(), 1, output.size(), stdout) == output.size() ? 0 : 1;
}

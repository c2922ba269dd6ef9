// Writes the output of one scripted game, played in-process by the program's own code, for the
// page's test of what it reads and words (web/tests/test_reading.mjs), which lists the rounds
// each game plays. The game is named by the one argument: vertical, horizontal, typos or usage.
#include <cstdio>
#include <string>
#include <string_view>

#include "session.h"

namespace {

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
    return {};
}

}  // namespace

int main(int argc, char* argv[]) {
    std::string output = argc == 2 ? game(argv[1]) : std::string();
    if (output.empty()) {
        std::fputs("usage: quarfel_page_games vertical|horizontal|typos|usage\n", stderr);
        return 2;
    }
    return std::fwrite(output.data(), 1, output.size(), stdout) == output.size() ? 0 : 1;
}

// Writes the output of one scripted game, played in-process by the program's own code, for
// progress_test.js to read with the page's Progress reader. The rounds it plays are listed there.
#include <cstdio>
#include <string>

#include "session.h"

int main() {
    // Level 2, subtraction, hard 50 (11 s a problem), problems one above the other. Round 1:
    // 57-23 right in 2 s, 40-45 right in 12 s (over time), 10-3 wrong; a third right brings a
    // fourth problem. Round 2: four right, which brings level 3. Round 3: four wrong, then no.
    std::string output = play({
        .args = {"--disp", "v", "--numb", "3"},
        .input = "2\n-\n50\n34\n-5\n8\ny\n1\n2\n3\n4\n\n0\n0\n0\n0\nn\n",
        .clock = answers_taking({2000, 12000, 1000, 500, 500, 500, 500, 100, 100, 100, 100}),
        .draws = {1057, 1023, 1040, 1045,  1010,  1003,  1005,  1004,  1007,  1005,  1008,
                  1005, 1009, 1005, 10100, 10001, 10200, 10002, 10300, 10003, 10400, 10004},
    });
    return std::fwrite(output.data(), 1, output.size(), stdout) == output.size() ? 0 : 1;
}

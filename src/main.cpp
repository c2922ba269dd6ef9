// quarfel: a console drill in mental arithmetic.
//
// Kept on purpose, because players and their scripts know them:
//   "Disaplay" in the round header and "prefecct" in the ratings, misspelt as always.
//   The continue prompt's question mark is the two GBK bytes 0xA3 0xBF, written untranslated.
//   The usage text names quarfel.exe and shows [--numb 20], whatever the program's name.
//   A bad command line prints the usage text on standard output, and the status is still 0.
//   A right answer over the time limit is shown as Right but counted as overtime.
// Faults this program does not have, and what it does instead:
//   The operand bound is held at 10^18 from level 18 on, so that every result fits.
//   Hardness, problems per round and level stop at INT32_MAX rather than overflow.
//   The answer's time is the unsigned difference of two 32-bit clock counts: right across a wrap.
//   End of input at a setup question ends the run without a round, instead of asking forever.
//   Setup lines of any length are read in bounded memory; no part becomes the next answer.
//   Each answer and each continue reply is its own line: the rest of the line is dropped, a bad
//   answer costs only its own problem, and a line may end in CR LF.
//   Once output is closed the run ends with status 0, rather than by SIGPIPE or playing on.
//   On 32-bit Linux the calendar is a 64-bit time_t: the seed still varies after January 2038.
#include <cstdint>

#include "console.h"
#include "quiz.h"
#include "setup.h"

char opt = '+';
char disp = 'h';
char repeat = 'y';
std::int32_t level = 1;
std::int32_t hard = 1;
std::int32_t num = 10;

double correct = 0;
double wrong = 0;
double overtime = 0;

std::int64_t x = 0;
std::int64_t y = 0;
std::int64_t ans = 0;
std::int64_t result = 0;
std::int64_t bound = 1;

int main(int argc, char* argv[]) {
    if (params(argc, argv, num, disp)) {
        input(level, opt, hard);
        seed_draws(calendar_seconds());
        while (repeat == 'y') {
            // The round header: the page reads it, every field and comma, to know each round's
            // settings, as web/site/texts.js writes it.
            write("Level=");
            write_number(level);
            write(",Operator=");
            write(opt);
            write(",Hard=");
            write_number(hard);
            // "Disaplay", misspelt, is kept on purpose: players and their scripts know it. Do not
            // correct it.
            write(",Disaplay=");
            write(disp);
            write(",Number=");
            write_number(num);
            write('\n');
            play_round();
            score(correct, wrong, overtime, num);
            adapt();
        }
    }
    flush_output();
    return 0;
}

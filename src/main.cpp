// quarfel: a console drill in mental arithmetic.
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
            write("Level=");
            write_number(level);
            write(",Operator=");
            write(opt);
            write(",Hard=");
            write_number(hard);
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

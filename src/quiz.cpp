#include "quiz.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "console.h"
#include "format.h"

namespace {

constexpr std::int64_t largest_bound = 1'000'000'000'000'000'000;  // 10^18

// Round after round of good play raises a dial without end; held at the top, it cannot overflow.
void step_up(std::int32_t& setting) {
    if (setting < std::numeric_limits<std::int32_t>::max()) ++setting;
}

// The longest problem, at its longest numbers, and the longest verdict line: each is written
// straight into the output in one piece.
static_assert(output_room >= 25 + 1 + 2 + 23 + 28 && output_room >= 12 + 10 + 11 + 20 + 3);

}  // namespace

std::int64_t bound_for(std::int32_t level) {
    std::int64_t bound = 1;
    for (std::int32_t i = 0; i < level && bound < largest_bound; ++i) bound *= 10;
    return bound;
}

// Draws are only 15 bits, so digits are appended until the value reaches the bound. Past 2^63
// the value wraps negative and the loop simply goes on.
std::int64_t make_operand(std::int64_t bound) {
    std::int64_t value = draw();
    while (value < bound) {
        auto next = static_cast<std::uint64_t>(value) * 10 + static_cast<std::uint64_t>(draw());
        value = static_cast<std::int64_t>(next);
    }
    return value % bound;
}

void problem(char disp, std::int64_t x, char opt, std::int64_t y) {
    char* at = output_cursor();
    if (disp == 'h') {
        at = put_number(at, x);
        *at++ = opt;
        at = put_number(at, y);
        *at++ = '=';
    } else if (disp == 'v') {
        // The columns of "%25lld\n" and "%c %23lld\n".
        at = put_number(at, x, 25);
        *at++ = '\n';
        *at++ = opt;
        *at++ = ' ';
        at = put_number(at, y, 23);
        at = put_text(at, "\n-------------------------\n=");
    }
    output_advance(at);
}

void judge(std::int32_t start, std::int32_t finish) {
    result = opt == '+' ? x + y : x - y;
    // Unsigned, so that a count that wraps between the two readings still gives the right time.
    auto millis = static_cast<std::uint32_t>(finish) - static_cast<std::uint32_t>(start);
    double elapsed = millis / 1000.0;
    double limit = 61.0 - hard;
    char* at = put_text(output_cursor(), "Time used = ");
    // "%.2f" of elapsed, from the count it was made of.
    at = put_seconds(at, millis);
    if (ans == result) {
        if (elapsed > limit) overtime += 1.0;
        else correct += 1.0;
        at = put_text(at, "\t=>Right.\n\n");
    } else {
        wrong += 1.0;
        at = put_text(at, "\t=>Wrong.\t(");
        at = put_number(at, result);
        at = put_text(at, ")\n\n");
    }
    output_advance(at);
}

// Kept out of main: GCC builds main, which runs once, for size, and would divide by the
// constants of every number's digits with the slow divide instruction.
[[gnu::noinline]] void play_round() {
    bound = bound_for(level);
    correct = wrong = overtime = 0;
    for (std::int32_t i = 0; i < num; ++i) {
        x = make_operand(bound);
        y = make_operand(bound);
        problem(disp, x, opt, y);
        std::int32_t start = clock_ms();
        read_answer(ans);
        std::int32_t finish = clock_ms();
        judge(start, finish);
    }
}

void score(double correct, double wrong, double overtime, double num) {
    // The blanks before both line ends, and the one after the tallies below, are kept on purpose:
    // players and their scripts know them. Do not trim them.
    // The page reads this head, its rule of 33 hyphens, the counts line and the mark's line:
    // tests/texts.mjs names every file that a change to them must change too.
    write("right\twrong\tovertime \n--------------------------------- \n");
    write_number(static_cast<std::int32_t>(correct));
    write('\t');
    write_number(static_cast<std::int32_t>(wrong));
    write('\t');
    write_number(static_cast<std::int32_t>(overtime));
    write(" \n");  // the counts line's end, as the page reads it
    auto mark = static_cast<std::int32_t>((0.5 * overtime + correct) * 100.0 / num);
    const char* rating = mark == 100 ? "king"
                         : mark > 89 ? "excellent"
                         // "prefecct", misspelt, is kept on purpose: players and their
                         // scripts know it. Do not correct it.
                         : mark > 79 ? "prefecct"
                         : mark > 69 ? "ok"
                         : mark > 59 ? "bad"
                                     : "low";
    write("\nscore=");  // read by the page, with the empty line before it
    write_number(mark);
    write('\t');
    write(rating);
    write('\n');
}

void adapt() {
    // The question mark, the GBK bytes of a full-width one, untranslated, is kept on purpose:
    // players and their scripts know it. Do not correct it.
    write("\nContinue this game\xA3\xBF([y]/n)");
    bool empty = true;
    bool yes = false;
    bool answered = read_line([&](std::string_view piece) {
        if (empty && !piece.empty()) yes = piece.front() == 'y' || piece.front() == 'Y';
        empty = empty && piece.empty();
    });
    repeat = answered && (empty || yes) ? 'y' : 'n';
    write('\n');

    if (overtime / num > 0.5) {
        if (--hard <= 0) hard = 1;
    } else if (correct / num < 0.5) {
        step_up(num);
    } else if (correct / num >= 0.9) {
        step_up(level);
    } else {
        step_up(hard);
    }
}

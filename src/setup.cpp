#include "setup.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string_view>

#include "console.h"
#include "quiz.h"

namespace {

// atoi fed piece by piece, so that an answer line of any length converts in bounded memory:
// any number of leading blanks and zeros is skipped, and digits past the 32-bit range give the
// nearest limit instead of overflowing.
struct Conversion {
    enum class Stage { blanks, digits, done } stage = Stage::blanks;
    bool negative = false;
    std::int64_t magnitude = 0;
};

void feed(Conversion& conversion, std::string_view piece) {
    if (conversion.stage == Conversion::Stage::done) return;
    for (char c : piece) {
        if (conversion.stage == Conversion::Stage::blanks) {
            if (std::isspace(static_cast<unsigned char>(c))) continue;
            conversion.stage = Conversion::Stage::digits;
            if (c == '-' || c == '+') {
                conversion.negative = c == '-';
                continue;
            }
        }
        if (c < '0' || c > '9') {
            conversion.stage = Conversion::Stage::done;
            return;
        }
        // Past 2^31 the value is pinned anyway; stopping there keeps it from overflowing.
        if (conversion.magnitude <= std::numeric_limits<std::int32_t>::max())
            conversion.magnitude = conversion.magnitude * 10 + (c - '0');
    }
}

std::int32_t value_of(const Conversion& conversion) {
    std::int64_t value = conversion.negative ? -conversion.magnitude : conversion.magnitude;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// One answer line: whether it was empty, its first character and its atoi value.
struct Answer {
    bool empty = true;
    char first = '\0';
    std::int32_t number = 0;
};

// Prints `question` and reads one line; false when input has ended.
bool ask(const char* question, Answer& answer) {
    write(question);
    Conversion conversion;
    answer = Answer{};
    bool got_line = read_line([&](std::string_view piece) {
        if (piece.empty()) return;
        if (answer.empty) answer.first = piece.front();
        answer.empty = false;
        feed(conversion, piece);
    });
    answer.number = value_of(conversion);
    // The run ends here, and whatever comes next, a shell's prompt say, starts on a new line.
    if (!got_line) write('\n');
    return got_line;
}

// Asks `question` until the answer is a whole number from 1 to `highest`; an empty line is 1.
bool ask_number(const char* question, std::int32_t highest, std::int32_t& setting) {
    Answer answer;
    std::int32_t value;
    do {
        if (!ask(question, answer)) return false;
        value = answer.empty ? 1 : answer.number;
    } while (value <= 0 || value > highest);
    setting = value;
    return true;
}

bool ask_operator(char& opt) {
    Answer answer;
    char value;
    do {
        if (!ask("Please select operator([+],-):", answer)) return false;
        value = answer.empty ? '+' : answer.first;
    } while (value != '+' && value != '-');
    opt = value;
    return true;
}

}  // namespace

std::int32_t to_int(std::string_view text) {
    Conversion conversion;
    feed(conversion, text);
    return value_of(conversion);
}

bool params(int argc, char* argv[], std::int32_t& num, char& disp) {
    auto usage = [] {
        help();
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view option = argv[i];
        bool has_value = i + 1 < argc;
        if (option == "--disp" && has_value) {
            std::string_view value = argv[++i];
            if (value != "h" && value != "v") return usage();
            disp = value.front();
        } else if (option == "--numb" && has_value) {
            std::int32_t value = to_int(argv[++i]);
            if (value <= 0) return usage();
            num = value;
        } else {
            return usage();  // --help, and anything else that is not a whole option
        }
    }
    return true;
}

// The name quarfel.exe, [--numb 20] and the two blanks before "or" are kept on purpose: players
// and their scripts know them. Do not correct them.
void help() {
    write(
        "Usage: quarfel.exe [--help]|[--disp h|v]|[--numb 20]\n"
        "\n"
        "--help :display help\n"
        "--disp :show model of question. You can select h(horizontal)  or v(vertical)\n"
        "--numb :question number\n"
        "\n");
}

void input(std::int32_t& level, char& opt, std::int32_t& hard) {
    if (!ask_number("Please select level([1]-18):", 18, level) || !ask_operator(opt) ||
        !ask_number("Please select Hard([1]-60):", 60, hard))
        repeat = 'n';
}

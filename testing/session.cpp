/*
 * Plays the program in-process on scripted input, clock and draws. play() shows the whole path:
 * restore the globals, point the console at the in-memory streams, run quarfel_main(), collect the
 * output and reset the console. The streams have static lifetime and are shared, so a new script
 * replaces the one before.
 */
#include "session.h"

#include <algorithm>
#include <sstream>

#include "console.h"
#include "quiz.h"

namespace {
// The program's start values, taken before any run changes them: a scripted run then starts
// where the program itself does, whatever main.cpp gives them. They are constants, so main.cpp
// has set them before this is made.
struct Game {
    char opt, disp, repeat;
    std::int32_t level, hard, num;
    double correct, wrong, overtime;
    std::int64_t x, y, ans, result, bound;
};
// Filled by position, so this order must stay that of Game's fields.
const Game at_start{opt,   disp,     repeat, level, hard, num,    correct,
                    wrong, overtime, x,      y,     ans,  result, bound};

std::istringstream scripted_input;
PiecewiseInput pieces;
std::istream piecewise_input(&pieces);
std::ostringstream scripted_output;
}  // namespace

// Moves on one piece a refill, the get area pointing straight into the stored string. Reads of
// {"4\n", "", "5\n"} give 4, then end of input, then 5.
PiecewiseInput::int_type PiecewiseInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (next_ == pieces_.size()) return traits_type::eof();
    std::string& piece = pieces_[next_++];
    setg(piece.data(), piece.data(), piece.data() + piece.size());
    return piece.empty() ? traits_type::eof() : traits_type::to_int_type(piece[0]);
}

void reset_game() {
    opt = at_start.opt;
    disp = at_start.disp;
    repeat = at_start.repeat;
    level = at_start.level;
    hard = at_start.hard;
    num = at_start.num;
    correct = at_start.correct;
    wrong = at_start.wrong;
    overtime = at_start.overtime;
    x = at_start.x;
    y = at_start.y;
    ans = at_start.ans;
    result = at_start.result;
    bound = at_start.bound;
}

void use_script(const Script& script) {
    scripted_output.str("");
    if (script.reads.empty()) {
        scripted_input.clear();
        scripted_input.str(script.input);
        script_console(scripted_input, scripted_output);
    } else {
        // The assignment also takes over the new buffer's empty get area, so nothing unread from
        // an earlier script remains.
        pieces = PiecewiseInput(script.reads);
        // An earlier script may have left the stream at end of input.
        piecewise_input.clear();
        script_console(piecewise_input, scripted_output);
    }
    script_clock([readings = script.clock, next = std::size_t{0}]() mutable {
        // Without this, size() - 1 below would wrap round for an empty list.
        if (readings.empty()) return std::int32_t{0};
        std::int32_t now = readings[std::min(next, readings.size() - 1)];
        ++next;
        return now;
    });
    if (script.calendar) {
        script_calendar([seconds = *script.calendar] { return seconds; });
        script_draws(nullptr);
        return;
    }
    // The fallback's state starts at 1 for each script, so its first draw is 1103527590 >> 16 =
    // 16838. The mask keeps draws within 0 to 32767.
    script_draws([draws = script.draws, next = std::size_t{0}, state = 1u]() mutable {
        if (next < draws.size()) return draws[next++];
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7fff);
    });
}

// The pointers hold only while `words` lives and is not changed.
std::vector<char*> argv_of(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

std::string take_output() {
    // Text still in the console's buffer has not reached the stream yet.
    flush_output();
    std::string output = scripted_output.str();
    scripted_output.str("");
    return output;
}

// Two readings an answer, start and end: {250, 400} gives 1000, 1250, 1250, 1650.
std::vector<std::int32_t> answers_taking(std::vector<std::int32_t> millis) {
    std::vector<std::int32_t> readings;
    std::int32_t now = 1000;
    for (std::int32_t spent : millis) {
        readings.push_back(now);
        readings.push_back(now += spent);
    }
    return readings;
}

std::optional<std::string> next_line() {
    std::string line;
    // A long line may come in several pieces, hence the appending. An empty line gives "", not
    // nullopt.
    if (!read_line([&](std::string_view piece) { line += piece; })) return std::nullopt;
    return line;
}

std::string play(const Script& script) {
    reset_game();
    use_script(script);
    std::vector<std::string> words = script.args;
    words.insert(words.begin(), "quarfel");
    quarfel_main(static_cast<int>(words.size()), argv_of(words).data());
    std::string output = take_output();
    reset_console();
    return output;
}

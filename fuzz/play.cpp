#include "play.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <limits>
#include <ostream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string_view>
#include <vector>

#include "console.h"
#include "find.h"
#include "quiz.h"
#include "session.h"
#include "setup.h"
#include "texts.h"

namespace {

constexpr std::string_view prompt = texts::continue_prompt;
// A problem's "=" and the verdict's time after it.
const std::string verdict_head = std::string("=").append(texts::time_used);
constexpr std::size_t whole_feed = 64;

// Standard output: appends to `text` and counts the continue prompts as they arrive.
class Sink : public std::streambuf {
  public:
    explicit Sink(std::string& text) : text(text) { text.clear(); }
    std::string& text;
    int prompts = 0;

  protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            char ch = traits_type::to_char_type(c);
            xsputn(&ch, 1);
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override {
        text.append(s, static_cast<std::size_t>(n));
        // A prompt may have begun in an earlier piece.
        std::size_t from = scanned_ >= prompt.size() ? scanned_ - prompt.size() + 1 : 0;
        while ((from = find_in(text, prompt, from)) != std::string::npos) {
            ++prompts;
            from += prompt.size();
        }
        scanned_ = text.size();
        return n;
    }

  private:
    std::size_t scanned_ = 0;
};

// Standard input: hands out at most one FEED-sized piece per read, and ends once the sink has
// seen `fuzz_round_cap` prompts.
class Feed : public std::streambuf {
  public:
    Feed(std::string_view input, std::string_view sizes, const Sink& sink)
        : sizes_(sizes), sink_(sink) {
        input_.assign(input);
    }

  protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (next_ == input_.size() || sink_.prompts >= fuzz_round_cap) next_ = input_.size();
        if (next_ == input_.size()) return traits_type::eof();
        std::size_t size = whole_feed;
        if (!sizes_.empty())
            size = static_cast<unsigned char>(sizes_[turn_++ % sizes_.size()]) % whole_feed + 1;
        size = std::min(size, input_.size() - next_);
        char* begin = input_.data() + next_;
        setg(begin, begin, begin + size);
        next_ += size;
        return traits_type::to_int_type(*begin);
    }

  private:
    // Reused from run to run, as the sinks' texts are: fresh memory for each would cost more
    // than the run itself.
    static inline std::string input_;
    std::string_view sizes_;
    const Sink& sink_;
    std::size_t next_ = 0;
    std::size_t turn_ = 0;
};

struct Parts {
    std::vector<std::string> args;
    std::string_view clock, feed, input;
};

// Splits off the next part up to a line end; the rest of the input when there is none.
std::string_view take_part(std::string_view& rest) {
    std::size_t end = rest.find('\n');
    std::string_view part = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return part;
}

bool split(std::string_view data, Parts& parts) {
    std::string_view args = take_part(data);
    parts.clock = take_part(data);
    parts.feed = take_part(data);
    parts.input = data;
    if (args.empty()) return true;
    for (;;) {
        std::size_t space = args.find(' ');
        parts.args.emplace_back(args.substr(0, space));
        if (parts.args.size() > static_cast<std::size_t>(fuzz_max_args)) return false;
        if (space == std::string_view::npos) return true;
        args.remove_prefix(space + 1);
    }
}

// What `params` makes of the arguments, and the usage text, written to nowhere.
bool dry_params(std::vector<std::string> words, std::int32_t& numb, std::string& usage) {
    static std::istringstream none;
    static std::ostringstream written;
    written.str("");
    script_console(none, written);
    if (usage.empty()) {
        help();
        flush_output();
        usage = written.str();
    }
    words.insert(words.begin(), "quarfel");
    std::vector<char*> argv = argv_of(words);
    char disp_seen = 'h';
    numb = 10;
    bool goes_on = params(static_cast<int>(words.size()), argv.data(), numb, disp_seen);
    reset_console();
    return goes_on;
}

// Reads an unsigned decimal at the front of `text`.
bool take_number(std::string_view& text, std::int64_t& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || value < 0) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool take(std::string_view& text, std::string_view literal) {
    if (find_in(text.substr(0, literal.size()), literal) != 0) return false;
    text.remove_prefix(literal.size());
    return true;
}

// Hardness climbs only while answers can still be in time: at 61 the limit is 0 s, met by an
// answer that takes no time; at 62 it is -1 s, which no answer meets, so it can go no higher.
constexpr std::int64_t highest_hard = 62;

// One round, from its header to the line end after its continue prompt: the header's settings
// are in range, every problem got one verdict with a time, and the report adds them up.
std::string check_round(std::string_view round) {
    std::int64_t level_shown, hard_shown, number;
    if (!take(round, texts::header_head) || !take_number(round, level_shown) || level_shown < 1 ||
        !take(round, texts::header_operator) || !(take(round, "+") || take(round, "-")) ||
        !take(round, texts::header_hard) || !take_number(round, hard_shown) || hard_shown < 1 ||
        hard_shown > highest_hard || !take(round, texts::header_display) ||
        !(take(round, "h") || take(round, "v")) || !take(round, texts::header_number) ||
        !take_number(round, number) || number < 1 || !take(round, "\n"))
        return "a malformed header or a setting out of range";
    const std::string_view report_head = texts::report_head;
    std::size_t report_at = find_in(round, report_head);
    if (report_at == std::string_view::npos) return "no report";
    std::string_view problems = round.substr(0, report_at);
    std::string_view report = round.substr(report_at + report_head.size());
    std::size_t timed = 0;
    for (std::size_t at = find_in(problems, verdict_head); at != std::string_view::npos;
         at = find_in(problems, verdict_head, at + 1)) {
        ++timed;
        std::size_t time_at = at + verdict_head.size();
        char first = time_at < problems.size() ? problems[time_at] : '\0';
        if (first < '0' || first > '9') return "a time that is not a plain number";
    }
    std::size_t rights = count(problems, texts::right);
    std::size_t wrongs = count(problems, texts::wrong);
    std::int64_t right, wrong, over, mark;
    if (!take_number(report, right) || !take(report, "\t") || !take_number(report, wrong) ||
        !take(report, "\t") || !take_number(report, over) || !take(report, " \n") ||
        !take(report, texts::score_head) || !take_number(report, mark) || mark > 100 ||
        !take(report, "\t"))
        return "a malformed report";
    std::size_t rating_end = report.find('\n');
    if (rating_end == std::string_view::npos) return "a report without its rating";
    report.remove_prefix(rating_end + 1);
    if (!take(report, prompt) || report != "\n") return "the continue prompt is not the end";
    if (static_cast<std::int64_t>(timed) != number ||
        static_cast<std::int64_t>(rights + wrongs) != number || right + wrong + over != number ||
        static_cast<std::int64_t>(rights) != right + over ||
        static_cast<std::int64_t>(wrongs) != wrong)
        return "the verdicts and the report do not add up to the round's problems";
    return "";
}

std::string check_run(std::string_view out, std::string_view usage) {
    if (out.empty() || out.back() != '\n') return "the output does not end with a line end";
    if (out.size() == usage.size() && find_in(out, usage) == 0) return "";
    if (find_in(out, "Usage:") != std::string_view::npos)
        return "the usage text among other output";
    if (find_in(out.substr(0, texts::level_question.size()), texts::level_question) != 0)
        return "no first setup question";
    if (repeat != 'n') return "the run ended while the player still wanted another round";
    if (level < 1 || num < 1 || hard < 1 || hard > highest_hard)
        return "a setting out of range: level=" + std::to_string(level) +
               " hard=" + std::to_string(hard) + " num=" + std::to_string(num);
    std::size_t headers = 0;
    for (std::size_t at = find_in(out, texts::header_head); at != std::string_view::npos;) {
        ++headers;
        std::size_t next = find_in(out, texts::header_head, at + 1);
        std::string fault = check_round(out.substr(at, next - at));
        if (!fault.empty()) return "round " + std::to_string(headers) + ": " + fault;
        at = next;
    }
    std::string line_ended_prompt = std::string(prompt) + "\n";
    if (count(out, line_ended_prompt) != headers) return "a continue prompt outside a round";
    return "";
}

// Standard input as the player meant it: each setup answer, problem answer and continue reply
// takes a line of its own, however the bytes arrived.
class PlayerLines {
  public:
    explicit PlayerLines(std::string_view input) : rest_(input) {}

    bool line(std::string_view& text) {
        if (rest_.empty()) return false;
        std::size_t end = rest_.find('\n');
        bool line_end = end != std::string_view::npos;
        text = rest_.substr(0, end);
        rest_.remove_prefix(line_end ? end + 1 : rest_.size());
        if (line_end && !text.empty() && text.back() == '\r') text.remove_suffix(1);
        return true;
    }

    // Its answer, or `previous` once input has ended.
    std::int64_t answer(std::int64_t previous) {
        while (!rest_.empty() &&
               std::string_view(" \t\n\v\f\r").find(rest_.front()) != std::string_view::npos)
            rest_.remove_prefix(1);
        if (rest_.empty()) return previous;
        bool negative = rest_.front() == '-';
        std::size_t end = negative || rest_.front() == '+' ? 1 : 0;
        while (end < rest_.size() && rest_[end] >= '0' && rest_[end] <= '9') ++end;
        // from_chars takes a '-' but no '+'; no digits leave 0, and past the 64-bit range only the
        // sign matters: the value is the nearest limit. (No __int128: 32-bit targets lack it.)
        std::size_t begin = rest_.front() == '+' ? 1 : 0;
        std::int64_t value = 0;
        if (std::from_chars(rest_.data() + begin, rest_.data() + end, value).ec ==
            std::errc::result_out_of_range)
            value = negative ? std::numeric_limits<std::int64_t>::min()
                             : std::numeric_limits<std::int64_t>::max();
        std::string_view ignored;
        line(ignored);
        return value;
    }

  private:
    std::string_view rest_;
};

// The verdicts and the continue decisions of a run against the answers and replies that the
// player's lines give; `out` has passed check_run.
std::string check_lines(std::string_view out, std::string_view input) {
    PlayerLines player(input);
    std::string_view ignored;
    std::size_t questions = count(out, texts::level_question) +
                            count(out, texts::operator_question) + count(out, texts::hard_question);
    for (std::size_t i = 0; i < questions; ++i) player.line(ignored);
    std::int64_t answer = 0;
    std::size_t at = find_in(out, texts::header_head);
    while (at != std::string_view::npos) {
        char op = out[find_in(out, ",Operator=", at) + 10];
        std::size_t problem_at = out.find('\n', at) + 1;
        std::size_t report_at = find_in(out, texts::report_head, at);
        for (std::size_t verdict_at;
             (verdict_at = find_in(out, verdict_head, problem_at)) < report_at;) {
            std::int64_t operands[2] = {0, 0};
            int found = 0;
            for (std::size_t i = problem_at; i < verdict_at && found < 2;) {
                if (out[i] < '0' || out[i] > '9') {
                    ++i;
                    continue;
                }
                auto parsed =
                    std::from_chars(out.data() + i, out.data() + verdict_at, operands[found++]);
                i = static_cast<std::size_t>(parsed.ptr - out.data());
            }
            std::int64_t result = op == '+' ? operands[0] + operands[1] : operands[0] - operands[1];
            answer = player.answer(answer);
            std::size_t tab = out.find('\t', verdict_at);
            std::string_view verdict = out.substr(tab, out.find("\n\n", tab) + 2 - tab);
            std::string expected =
                answer == result
                    ? std::string(texts::right)
                    : std::string(texts::wrong) + std::to_string(result) + QUARFEL_WRONG_END;
            if (verdict != expected)
                return "the answer " + std::to_string(answer) + " to " +
                       std::to_string(operands[0]) + op + std::to_string(operands[1]) + " got " +
                       std::string(verdict.substr(1, verdict.find('\n') - 1));
            problem_at = out.find("\n\n", tab) + 2;
        }
        std::string_view reply;
        bool plays_on = player.line(reply) && (reply.empty() || reply[0] == 'y' || reply[0] == 'Y');
        at = find_in(out, texts::header_head, at + 1);
        if (plays_on != (at != std::string_view::npos))
            return plays_on ? "the run ended on a reply to play on"
                            : "a round after a reply to stop";
    }
    return "";
}

// Plays the run with its transcript in `text`; all but the output of the FuzzRun.
FuzzRun play_parts(const Parts& parts, std::string_view feed, std::string_view usage,
                   std::string& text) {
    Sink sink(text);
    Feed source(parts.input, feed, sink);
    std::istream in(&source);
    std::ostream out(&sink);
    reset_game();
    script_console(in, out);
    script_clock(
        [bytes = parts.clock, turn = std::size_t{0},
         now = std::uint32_t{std::numeric_limits<std::int32_t>::max()} - 60000u]() mutable {
            if (!bytes.empty()) {
                std::uint32_t b = static_cast<unsigned char>(bytes[turn++ % bytes.size()]);
                now += b * b;
            }
            return static_cast<std::int32_t>(now);
        });
    static std::mt19937 engine;
    engine.seed(20240601);
    script_draws([] { return static_cast<int>(engine() >> 17); });
    std::vector<std::string> words = parts.args;
    words.insert(words.begin(), "quarfel");
    std::vector<char*> argv = argv_of(words);
    quarfel_main(static_cast<int>(words.size()), argv.data());
    flush_output();
    FuzzRun run;
    run.played = true;
    run.rounds = sink.prompts;
    run.fault = check_run(text, usage);
    // Past the round cap the input was cut short, so the player's lines no longer tell.
    if (run.fault.empty() && run.rounds < fuzz_round_cap)
        run.fault = check_lines(text, parts.input);
    reset_console();
    return run;
}

}  // namespace

FuzzRun play_fuzz_input(const std::uint8_t* data, std::size_t size, bool keep_output) {
    Parts parts;
    if (!split(std::string_view(reinterpret_cast<const char*>(data), size), parts)) return {};
    std::int32_t numb;
    static std::string usage, text, whole_text;
    if (dry_params(parts.args, numb, usage) && numb > fuzz_max_numb) return {};
    FuzzRun run = play_parts(parts, parts.feed, usage, text);
    if (keep_output) run.output = text;
    if (!run.fault.empty() || parts.feed.empty()) return run;
    FuzzRun whole = play_parts(parts, "", usage, whole_text);
    if (!whole.fault.empty()) {
        run.fault = "fed 64 bytes at a time: " + whole.fault;
    } else if (run.rounds < fuzz_round_cap && whole.rounds < fuzz_round_cap &&
               (text.size() != whole_text.size() || find_in(text, whole_text) != 0)) {
        run.fault = "the transcript changes with how the input is fed";
    }
    return run;
}

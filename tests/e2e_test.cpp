// Runs the built quarfel on scripted standard input and checks every byte it writes. Operands
// are random, so they are read from the output and the verdicts checked against them.
//
// QUARFEL_E2E_PROGRAM names another build to run, and QUARFEL_E2E_LAUNCHER a command to run it
// with, such as Wine for a Windows build (its words separated by ';', as in a CMake list). A
// Windows program, one whose name ends in .exe, is expected to end its lines with CR LF, as a
// Windows console program writes them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "find.h"
#include "texts.h"

namespace {

struct Outcome {
    std::string output;
    int status = -1;
    long peak_kib = 0;  // the run's peak resident size
};

std::string from_environment(const char* name, const char* otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? value : otherwise;
}

const std::string program = from_environment("QUARFEL_E2E_PROGRAM", QUARFEL_BINARY);

std::vector<std::string> launcher_words() {
    std::vector<std::string> words;
    std::string command = from_environment("QUARFEL_E2E_LAUNCHER", "");
    for (std::size_t begin = 0; begin < command.size();) {
        std::size_t end = std::min(command.find(';', begin), command.size());
        if (end > begin) words.push_back(command.substr(begin, end - begin));
        begin = end + 1;
    }
    return words;
}

const std::vector<std::string> launcher = launcher_words();
const bool windows_program =
    program.size() >= 4 && program.compare(program.size() - 4, 4, ".exe") == 0;

// `text` with its line ends as the program writes them.
std::string as_written(std::string_view text) {
    std::string written;
    for (char c : text) {
        if (c == '\n' && windows_program) written += '\r';
        written += c;
    }
    return written;
}

// Runs the program under test, with its launcher if it has one; never returns.
[[noreturn]] void exec_program(const std::vector<std::string>& args) {
    std::vector<std::string> words = launcher;
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// What quarfel's standard input is: a pipe, or one that no read can take from.
enum class Input { pipe, closed, folder };

// Starts quarfel with `args`; its standard input and output are pipes handed back.
pid_t start(const std::vector<std::string>& args, int& to_child, int& from_child,
            bool ignore_sigpipe = false, Input input = Input::pipe) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) std::abort();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        if (input == Input::closed) close(0);
        if (input == Input::folder && dup2(open("/", O_RDONLY | O_DIRECTORY), 0) != 0) _exit(126);
        // Set either way: the test process itself ignores SIGPIPE once run() has been called.
        signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
        exec_program(args);
    }
    close(in[0]);
    close(out[1]);
    to_child = in[1];
    from_child = out[0];
    return pid;
}

int wait_for(pid_t pid, long* peak_kib = nullptr) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (peak_kib) *peak_kib = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Plays a whole run with `zeros` bytes of '0' and then `input` on standard input, then end of
// input. The zeros are made as they are sent, so that a long input costs the test no memory.
Outcome run(const std::vector<std::string>& args, std::string_view input, std::size_t zeros = 0) {
    int to_child, from_child;
    pid_t pid = start(args, to_child, from_child);
    signal(SIGPIPE, SIG_IGN);
    Outcome result;
    static const std::string zero_piece(65536, '0');
    const std::size_t total = zeros + input.size();
    std::size_t sent = 0;
    bool input_open = true;
    if (total == 0) {
        close(to_child);
        input_open = false;
    }
    for (;;) {
        pollfd fds[2] = {{from_child, POLLIN, 0}, {input_open ? to_child : -1, POLLOUT, 0}};
        poll(fds, 2, -1);
        if (fds[0].revents) {
            char buffer[65536];
            ssize_t got = read(from_child, buffer, sizeof buffer);
            if (got <= 0) break;
            result.output.append(buffer, static_cast<std::size_t>(got));
        }
        if (input_open && fds[1].revents) {
            std::string_view piece = sent < zeros
                                         ? std::string_view(zero_piece).substr(0, zeros - sent)
                                         : input.substr(sent - zeros);
            ssize_t put = write(to_child, piece.data(), piece.size());
            if (put > 0) sent += static_cast<std::size_t>(put);
            if (put <= 0 || sent == total) {
                close(to_child);
                input_open = false;
            }
        }
    }
    if (input_open) close(to_child);
    close(from_child);
    result.status = wait_for(pid, &result.peak_kib);
    return result;
}

const std::string setup_questions(texts::setup_questions);
const std::string usage(texts::usage);
const std::string prompt(texts::continue_prompt);

// Whether `pid` is asleep in a read of its standard input, and has not woken since the last
// call that found it so: then no more output comes until more input does. False where the
// system does not show it (no /proc), and for a program run by a launcher that reads elsewhere.
bool waits_for_input(pid_t pid, long& switches_before) {
    std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string fd;
    call >> number >> fd;
    long switches = -1;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) switches = std::stol(line.substr(24));
    bool reading = number == SYS_read && fd == "0x0" && switches >= 0;
    bool asleep_since = reading && switches == switches_before;
    switches_before = reading ? switches : -1;
    return asleep_since;
}

// Walks a transcript: literal text must match byte for byte; operands and times are read. The
// first check that fails stops the walk, and every later one passes unchecked.
class Transcript {
  public:
    // The whole output of a run that has ended.
    explicit Transcript(std::string_view text) : text_(text) {}
    // Output as the program `pid` writes it to `from`, each check waiting for as much as it
    // needs. A check fails as soon as the output differs, ends, or cannot go on: when the program
    // waits for input, or, where that cannot be seen, after two minutes with no output. A
    // terminal's CRs are dropped.
    Transcript(int from, pid_t pid, bool terminal = false)
        : from_(from), pid_(pid), terminal_(terminal) {}

    bool failed() const { return failed_; }

    bool expect(std::string_view text) {
        if (failed_) return false;
        std::string written = as_written(text);
        for (;;) {
            std::string_view got = std::string_view(text_).substr(at_, written.size());
            bool agrees = got == std::string_view(written).substr(0, got.size());
            if (agrees && got.size() == written.size()) break;
            if (!agrees || !more()) {
                failed_ = true;
                EXPECT_EQ(got, written) << ended_ << why_ << "\nafter: " << shown_before();
                return false;
            }
        }
        at_ += written.size();
        return true;
    }

    std::int64_t number() {
        std::size_t length = 0;
        while (!failed_) {
            while (at_ + length < text_.size() &&
                   (std::isdigit(static_cast<unsigned char>(text_[at_ + length])) ||
                    (length == 0 && text_[at_] == '-')))
                ++length;
            if (at_ + length < text_.size() || !more()) break;
        }
        if (failed_) return 0;
        if (length == 0) {
            failed_ = true;
            ADD_FAILURE() << "a number before: " << std::string_view(text_).substr(at_, 200)
                          << ended_ << why_ << "\nafter: " << shown_before();
            return 0;
        }
        std::int64_t value = std::strtoll(text_.substr(at_, length).c_str(), nullptr, 10);
        at_ += length;
        return value;
    }

    // A time as %.2f writes it: whole seconds, a point and two digits, whatever the delay.
    double time() {
        double seconds = static_cast<double>(number());
        expect(".");
        std::string_view cents = take(2);
        if (failed_) return 0;
        if (cents.size() != 2 || !std::isdigit(static_cast<unsigned char>(cents[0])) ||
            !std::isdigit(static_cast<unsigned char>(cents[1]))) {
            failed_ = true;
            ADD_FAILURE() << "two digits of a time: " << cents << ended_ << why_;
            return 0;
        }
        return seconds + std::stod(std::string(cents)) / 100;
    }

    // One round: the header, each problem against the answer the program reads for it, and the
    // report. Returns the number of right answers.
    int round(const std::string& header, char layout, char op,
              const std::vector<std::int64_t>& answers) {
        expect(header);
        int right = 0;
        for (std::int64_t answer : answers) {
            std::int64_t x, y;
            if (layout == 'h') {
                x = number();
                expect(std::string(1, op));
                y = number();
            } else {
                x = column(25);
                expect(std::string{'\n', op, ' '});
                y = column(23);
                expect("\n-------------------------\n");
            }
            expect("=");
            expect(texts::time_used);
            time();
            std::int64_t result = op == '+' ? x + y : x - y;
            if (answer == result) {
                ++right;
                expect(texts::right);
            } else {
                expect(std::string(texts::wrong) + std::to_string(result) + QUARFEL_WRONG_END);
            }
            if (failed_) return right;
        }
        int count = static_cast<int>(answers.size());
        int mark = right * 100 / count;
        expect(texts::report(right, count - right, 0, mark) + prompt + "\n");
        return right;
    }

    // Nothing more: the output has ended.
    void end() {
        if (failed_) return;
        while (more()) {
        }
        EXPECT_EQ(std::string_view(text_).substr(at_), "") << why_;
        failed_ = failed_ || at_ < text_.size() || !why_.empty();
    }

  private:
    // Reads more output; false once it has ended, or when it cannot go on, saying why in `why_`.
    bool more() {
        if (from_ < 0) return false;
        long switches = -1;
        for (int quiet = 0;;) {
            pollfd ready{from_, POLLIN, 0};
            int events = poll(&ready, 1, 1000);
            if (events < 0 && errno == EINTR) continue;
            if (events > 0) {
                char buffer[4096];
                ssize_t got = read(from_, buffer, sizeof buffer);
                // The program has gone: a pipe then reads 0 bytes, a terminal fails with EIO.
                if (got <= 0) {
                    ended_ = "\nthe output has ended";
                    return false;
                }
                for (char c : std::string_view(buffer, static_cast<std::size_t>(got)))
                    if (!terminal_ || c != '\r') text_ += c;
                return true;
            }
            if (waits_for_input(pid_, switches)) {
                why_ = "\nthe program waits for input";
                return false;
            }
            if (++quiet == 120) {
                why_ = "\nno output for two minutes";
                return false;
            }
        }
    }

    // A number right-aligned in `width` columns.
    std::int64_t column(std::size_t width) {
        std::string_view shown = take(width);
        std::int64_t value = std::strtoll(std::string(shown).c_str(), nullptr, 10);
        std::string aligned = std::to_string(value);
        if (!failed_ &&
            shown != std::string(width - std::min(width, aligned.size()), ' ') + aligned) {
            failed_ = true;
            ADD_FAILURE() << "a number in " << width << " columns: " << shown << ended_ << why_;
        }
        return value;
    }

    // The next `size` bytes, or as many as come.
    std::string_view take(std::size_t size) {
        while (!failed_ && text_.size() < at_ + size && more()) {
        }
        std::string_view taken = std::string_view(text_).substr(at_, size);
        at_ += taken.size();
        return taken;
    }

    // What came before the failed check, for its message.
    std::string_view shown_before() const {
        std::size_t from = at_ - std::min<std::size_t>(at_, 200);
        return std::string_view(text_).substr(from, at_ - from);
    }

    std::string text_;
    std::size_t at_ = 0;
    int from_ = -1;
    pid_t pid_ = 0;
    bool terminal_ = false;
    bool failed_ = false;
    const char* ended_ = "";
    std::string why_;  // why the output cannot go on, though it has not ended
};

TEST(EndToEnd, HelpPrintsUsageOnly) {
    Outcome r = run({"--help"}, "");
    EXPECT_EQ(r.output, as_written(usage));
    EXPECT_EQ(r.status, 0);
    r = run({"--disp", "x"}, "5\n");
    EXPECT_EQ(r.output, as_written(usage));
    EXPECT_EQ(r.status, 0);
}

struct PlayedRound {
    std::string header;
    char layout;
    char op;
    std::vector<std::int64_t> answers;  // as the program reads them, one a problem
};

struct SessionCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::vector<PlayedRound> rounds;
};

void PrintTo(const SessionCase& c, std::ostream* os) {
    *os << c.name;
}

class Session : public ::testing::TestWithParam<SessionCase> {};

TEST_P(Session, EveryByteIsAsPlayed) {
    const SessionCase& c = GetParam();
    Outcome r = run(c.args, c.input);
    Transcript t(r.output);
    t.expect(setup_questions);
    for (const PlayedRound& round : c.rounds)
        t.round(round.header, round.layout, round.op, round.answers);
    t.end();
    EXPECT_EQ(r.status, 0);
}

const std::vector<std::int64_t> ten_zeros(10, 0);

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, Session,
    ::testing::Values(
        SessionCase{"played_to_a_no",
                    {},
                    "\n\n\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\nn\n",
                    {{texts::header(1, '+', 1, 'h', 10), 'h', '+', ten_zeros}}},
        SessionCase{"vertical_from_the_command_line",
                    {"--disp", "v", "--numb", "5"},
                    "\n\n\n7\n7\n7\n7\n7\nN",
                    {{texts::header(1, '+', 1, 'v', 5), 'v', '+', {7, 7, 7, 7, 7}}}},
        // Text that is not a number counts as 0 for its own problem only.
        SessionCase{"non_number_costs_one_problem",
                    {"--numb", "4"},
                    "3\n-\n\nabc\n1x\n2 3\n3\n",
                    {{texts::header(3, '-', 1, 'h', 4), 'h', '-', {0, 1, 2, 3}}}},
        // No answer is right, so one more problem; the rest of the reply goes with its line.
        SessionCase{"yes_plays_on",
                    {"--numb", "3"},
                    "\n\n\n100\n100\n100\nyes\n0\n0\n0\n0\nno\n",
                    {{texts::header(1, '+', 1, 'h', 3), 'h', '+', {100, 100, 100}},
                     {texts::header(1, '+', 1, 'h', 4), 'h', '+', {0, 0, 0, 0}}}},
        // A number at the very end of input answers its problem and every one after it.
        SessionCase{"end_of_input_mid_round_repeats_the_last_number",
                    {"--numb", "4"},
                    "\n\n\n5\n3",
                    {{texts::header(1, '+', 1, 'h', 4), 'h', '+', {5, 3, 3, 3}}}},
        // Input ends before the first answer, which is then 0, as is every later one. A hundred
        // problems, so that some have 0 for their result, and some 1, whatever the draws.
        SessionCase{
            "end_of_input_before_the_first_answer",
            {"--numb", "100"},
            "\n-\n\n",
            {{texts::header(1, '-', 1, 'h', 100), 'h', '-', std::vector<std::int64_t>(100)}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EndToEnd, CrLfIsOneLineEnd) {
    // An empty setup answer typed as CR LF is empty, and the CR of an answer's line goes with it.
    Outcome r = run({"--numb", "2"}, "\r\n\r\n\r\n7\r\n7\r\nn\r\n");
    Transcript t(r.output);
    t.expect(setup_questions);
    t.round(texts::header(1, '+', 1, 'h', 2), 'h', '+', {7, 7});
    t.end();
    EXPECT_EQ(r.status, 0);
}

TEST(EndToEnd, EndOfInputEndsTheRunWhereverItComes) {
    struct Case {
        const char* where;
        std::string input;
        std::string ends_with;
        std::size_t rounds;
    };
    const std::string answers = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10";
    const std::string level(texts::level_question), operator_(texts::operator_question),
        hard(texts::hard_question);
    const Case cases[] = {
        {"level question", "", level + "\n", 0},
        {"level asked again", "0\n", "):" + level + "\n", 0},
        {"operator question", "\n", operator_ + "\n", 0},
        {"operator after an unended level", "5", operator_ + "\n", 0},
        {"operator asked again", "\n*\n", "):" + operator_ + "\n", 0},
        {"hard question", "\n\n", hard + "\n", 0},
        {"hard asked again", "\n\n61\n", "):" + hard + "\n", 0},
        {"first answer, after an unended hard", "\n\n7", prompt + "\n", 1},
        {"first answer", "\n\n\n", prompt + "\n", 1},
        {"third answer", "\n\n\n1\n2\n", prompt + "\n", 1},
        {"continue prompt, the last answer unended", "\n\n\n" + answers, prompt + "\n", 1},
        {"continue prompt", "\n\n\n" + answers + "\n", prompt + "\n", 1},
        {"after a yes, before its line end", "\n\n\n" + answers + "\ny", prompt + "\n", 2},
        {"after a yes and its line end", "\n\n\n" + answers + "\ny\n", prompt + "\n", 2},
        {"in the second round", "\n\n\n" + answers + "\n\n1\n", prompt + "\n", 2},
        {"after a no", "\n\n\n" + answers + "\nn", prompt + "\n", 1},
    };
    for (const Case& c : cases) {
        Outcome r = run({}, c.input);
        EXPECT_EQ(r.status, 0) << c.where;
        std::string ends_with = as_written(c.ends_with);
        ASSERT_GE(r.output.size(), ends_with.size()) << c.where;
        EXPECT_EQ(r.output.substr(r.output.size() - ends_with.size()), ends_with) << c.where;
        EXPECT_EQ(count(r.output, texts::header_head), c.rounds) << c.where;
        EXPECT_EQ(count(r.output, as_written(prompt)), c.rounds) << c.where;
        EXPECT_LT(r.output.size(), 2000u * (c.rounds + 1)) << c.where;
    }
}

TEST(EndToEnd, InputThatCannotBeReadEndsTheRunAsEndOfInputDoes) {
    for (Input input : {Input::closed, Input::folder}) {
        int to_child, from_child;
        pid_t pid = start({}, to_child, from_child, false, input);
        close(to_child);
        const std::string expected = as_written(std::string(texts::level_question) + "\n");
        // A read error retried for ever would leave the test waiting: once the first question
        // shows, however slow a launcher is to start, the run has a few seconds left to end.
        std::string output;
        bool ended = false;
        for (int quiet_seconds = 0; !ended && quiet_seconds < 5;) {
            pollfd ready{from_child, POLLIN, 0};
            if (poll(&ready, 1, 1000) <= 0) {
                if (output.size() >= texts::level_question.size()) ++quiet_seconds;
                continue;
            }
            char buffer[4096];
            ssize_t got = read(from_child, buffer, sizeof buffer);
            if (got > 0) output.append(buffer, static_cast<std::size_t>(got));
            else ended = true;
        }
        close(from_child);
        if (!ended) kill(pid, SIGKILL);
        EXPECT_TRUE(ended) << "the program still reads, 5 s after its first question, from an "
                           << "input that gives only errors: it retries them";
        EXPECT_EQ(output, expected);
        EXPECT_EQ(wait_for(pid), ended ? 0 : 128 + SIGKILL);
    }
}

TEST(EndToEnd, EveryPromptIsShownBeforeTheProgramWaits) {
    int to_child, from_child;
    pid_t pid = start({"--numb", "3"}, to_child, from_child);
    auto answer = [&](const std::string& text) {
        ASSERT_EQ(write(to_child, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };
    // Each text must come before its answer is given: the program is waiting for it then.
    Transcript t(from_child, pid);
    for (std::string_view question :
         {texts::level_question, texts::operator_question, texts::hard_question}) {
        ASSERT_TRUE(t.expect(question));
        answer("\n");
    }
    ASSERT_TRUE(t.expect(texts::header(1, '+', 1, 'h', 3)));
    for (int i = 0; i < 3; ++i) {
        std::int64_t x = t.number();
        t.expect("+");
        std::int64_t y = t.number();
        ASSERT_TRUE(t.expect("="));
        answer(std::to_string(x + y) + "\n");
        t.expect(texts::time_used);
        t.time();
        ASSERT_TRUE(t.expect(texts::right));
    }
    ASSERT_TRUE(t.expect(texts::report(3, 0, 0, 100) + prompt));
    answer("n\n");
    t.expect("\n");
    t.end();
    close(to_child);
    close(from_child);
    EXPECT_EQ(wait_for(pid), 0);
}

// A player at a terminal mistypes the first answer. The later problems each wait for their own
// answer, and their times count from when they were shown.
TEST(EndToEnd, AtATerminalATypoCostsOnlyItsOwnProblem) {
    if (windows_program) GTEST_SKIP() << "a Windows console is not a pseudo-terminal";
    int terminal;
    pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) exec_program({"--numb", "4"});
    // A chroot or container without /dev/pts has no pseudo-terminal to give.
    int error = errno;
    ASSERT_GT(pid, 0) << "forkpty could not open a pseudo-terminal: " << std::strerror(error)
                      << " (errno " << error << ")";
    auto type = [&](const std::string& text) {
        ASSERT_EQ(write(terminal, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };
    // The terminal echoes what is typed, before the program's answer to it, and ends its lines
    // with CR LF.
    Transcript t(terminal, pid, true);
    ASSERT_TRUE(t.expect(texts::level_question));
    type("3\n");
    ASSERT_TRUE(t.expect("3\n" + std::string(texts::operator_question)));
    type("\n");
    ASSERT_TRUE(t.expect("\n" + std::string(texts::hard_question)));
    type("\n");
    ASSERT_TRUE(t.expect("\n" + texts::header(3, '+', 1, 'h', 4)));
    for (int i = 0; i < 4; ++i) {
        std::int64_t sum = t.number();
        t.expect("+");
        sum += t.number();
        ASSERT_TRUE(t.expect("="));
        if (i > 0) usleep(300000);
        std::string typed = i == 0 ? "1o" : std::to_string(sum);
        type(typed + "\n");
        t.expect(typed + "\n" + std::string(texts::time_used));
        double seconds = t.time();
        if (i == 0) {
            t.expect(sum == 1
                         ? std::string(texts::right)
                         : std::string(texts::wrong) + std::to_string(sum) + QUARFEL_WRONG_END);
        } else {
            t.expect(texts::right);
            EXPECT_GE(seconds, 0.3) << "problem " << i + 1 << " was answered before it was typed";
        }
        ASSERT_FALSE(t.failed());
    }
    ASSERT_TRUE(t.expect(texts::report(3, 1, 0, 75) + prompt));
    type("n\n");
    t.expect("n\n\n");
    t.end();
    // Closed first, so that a program still waiting for input is hung up rather than waited for.
    close(terminal);
    EXPECT_EQ(wait_for(pid), 0);
}

TEST(EndToEnd, ClosedOutputEndsTheRunWithStatusZero) {
    for (bool ignore_sigpipe : {false, true}) {
        int to_child, from_child;
        pid_t pid = start({"--numb", "2000000000"}, to_child, from_child, ignore_sigpipe);
        std::string input = "\n\n\nx\n";
        ASSERT_EQ(write(to_child, input.data(), input.size()), static_cast<ssize_t>(input.size()));
        close(to_child);
        char buffer[100];
        std::size_t got = 0;
        while (got < sizeof buffer) {
            ssize_t n = read(from_child, buffer + got, sizeof buffer - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        EXPECT_EQ(got, sizeof buffer);
        close(from_child);
        EXPECT_EQ(wait_for(pid), 0) << (ignore_sigpipe ? "SIGPIPE ignored" : "SIGPIPE delivered");
    }
}

// 256 MiB of digits with no line end, answering the first setup question: read in bounded
// memory, and none of it is taken as the answer to the next question.
TEST(EndToEnd, HugeSetupAnswerIsReadInBoundedMemory) {
    const std::size_t huge = std::size_t{256} << 20;
    Outcome small = run({"--numb", "1"}, "7\n\n\n");
    Outcome r = run({"--numb", "1"}, "", huge);
    EXPECT_EQ(r.status, 0);
    const std::string level(texts::level_question);
    EXPECT_EQ(r.output, as_written(level + level + "\n"));
    EXPECT_LT(r.peak_kib - small.peak_kib, 4096)
        << "peak " << r.peak_kib << " KiB against " << small.peak_kib << " KiB for a short run";
    r = run({"--numb", "1"}, "\n7\n-\n60\n", huge);
    EXPECT_EQ(r.status, 0);
    Transcript t(r.output);
    t.expect(level + std::string(texts::setup_questions));
    t.round(texts::header(7, '-', 60, 'h', 1), 'h', '-', {0});
    t.end();
    EXPECT_LT(r.peak_kib - small.peak_kib, 4096);
}

}  // namespace

/*
 * Checks the console's reading, buffered writing, clock, calendar and draws. Most tests go through
 * the ConsoleTest fixture, which feeds text from a string stream and collects the output in
 * another. Others put files or a pipe on the real standard descriptors, or use the real clock and
 * generator. The console's state is shared by the whole process, so a test that scripts it must
 * reset it before its streams go away.
 */
#include "console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#endif

#include "session.h"

namespace {

using namespace std::string_literals;

// The streams are members so that they outlive the test body: TearDown() takes the console off
// them before they are destroyed.
class ConsoleTest : public ::testing::Test {
  protected:
    void feed(const std::string& text) {
        in.str(text);
        script_console(in, out);
    }
    // Leaves the text in `out`, so a second call returns it again with what came since.
    std::string written() {
        flush_output();
        return out.str();
    }
    void TearDown() override { reset_console(); }

    std::istringstream in;
    std::ostringstream out;
};

struct AnswerCase {
    std::string input;
    // 77, the value the test starts from, means that the read must leave the variable alone.
    std::int64_t value;
    std::optional<std::string> next;  // the line that a line read finds afterwards
};

// GoogleTest calls this to show a failing case. The input is printed quoted and escaped, so
// control bytes can be seen.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.input);
}

class AnswerRead : public ConsoleTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerRead, TakesTheNumberAndDropsTheRestOfItsLine) {
    const AnswerCase& c = GetParam();
    feed(c.input);
    // Tells input that ended without an answer (still 77) from an answer that is not a number (0).
    std::int64_t value = 77;
    read_answer(value);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(next_line(), c.next);
}

constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();
const std::nullopt_t none = std::nullopt;

// Blanks and empty lines before an answer are skipped, a number out of range becomes the nearest
// limit, and a line with no number gives 0. Input with nothing but blanks left changes nothing. In
// "-x\n\n" the x goes with its line, so the next line is the empty one. The s suffix on "\0\nnext"
// keeps the text from ending at its NUL.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerRead,
    ::testing::Values(
        AnswerCase{"42\n", 42, none}, AnswerCase{"42\nnext\n", 42, "next"},
        AnswerCase{"\n\n  \t-17 \nnext", -17, "next"},
        AnswerCase{"\r\n\v\f\r 5\r\nnext\r\n", 5, "next"}, AnswerCase{"+8x\nnext", 8, "next"},
        AnswerCase{"12abc\nnext", 12, "next"}, AnswerCase{"12 34\n56\n", 12, "56"},
        AnswerCase{"abc\nnext", 0, "next"}, AnswerCase{"-x\n\n", 0, ""}, AnswerCase{"+", 0, none},
        AnswerCase{"0009", 9, none}, AnswerCase{"9223372036854775807\n", int64_max, none},
        AnswerCase{"-9223372036854775808\n", int64_min, none},
        AnswerCase{"9223372036854775808\n", int64_max, none},
        AnswerCase{"1234567890123456789012345678901234567890\nnext", int64_max, "next"},
        AnswerCase{"-99999999999999999999999999 1\nnext", int64_min, "next"},
        AnswerCase{"", 77, none}, AnswerCase{"  \n ", 77, none},
        AnswerCase{"\xff\x01\nnext", 0, "next"}, AnswerCase{"\0\nnext"s, 0, "next"},
        AnswerCase{"9223372036854775806\n", int64_max - 1, none},
        AnswerCase{"9000000000000000000\n", 9'000'000'000'000'000'000, none},
        // '/' and ':' stand either side of the digits.
        AnswerCase{"12/\nnext", 12, "next"}, AnswerCase{"9:\nnext", 9, "next"},
        // Only a LF ends the answer's line; a vertical tab is part of its rest.
        AnswerCase{"0\vn\nnext", 0, "next"}));

TEST_F(ConsoleTest, ABadAnswerCostsOnlyItsOwnLine) {
    feed("abc 5\n99999999999999999999 6\n-\n7\n");
    // Differs from all the expected answers, so each 0 below must have been stored by a read.
    std::int64_t value = 3;
    std::vector<std::int64_t> answers;
    for (int i = 0; i < 4; ++i) {
        read_answer(value);
        answers.push_back(value);
    }
    EXPECT_EQ(answers, (std::vector<std::int64_t>{0, int64_max, 0, 7}));
}

// The first read skips the empty line and takes 15 although no line end follows. The second finds
// nothing and must not turn the value into 0.
TEST_F(ConsoleTest, NumberEndingAtEndOfInputCountsThenLaterReadsKeepIt) {
    feed("\n15");
    std::int64_t value = 0;
    read_answer(value);
    EXPECT_EQ(value, 15);
    read_answer(value);
    EXPECT_EQ(value, 15);
    EXPECT_EQ(next_line(), none);
}

TEST_F(ConsoleTest, EndOfInputIsFinalThoughMoreIsTypedAfterIt) {
    // The empty piece reads as end of input, yet the stream would give "5\n" if asked again. The
    // console has to remember the end itself.
    use_script({.reads = {"4\n", "", "5\n", "more\n"}});
    std::int64_t value = 0;
    read_answer(value);
    read_answer(value);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(next_line(), none);
    read_answer(value);
    EXPECT_EQ(value, 4);
}

TEST_F(ConsoleTest, TheRestOfAnAnswerLineIsDroppedAcrossReads) {
    // The answer's line goes on past the first read; the next line comes in the same read as its
    // end, and a CR LF is split between reads.
    use_script({.reads = {"12 3", "4 56", "\r", "\nnext\r", "\r", "\n"}});
    std::int64_t value = 0;
    read_answer(value);
    EXPECT_EQ(value, 12);
    // The pieces join to "next\r\r\n": only the CR directly before the LF belongs to the line end,
    // so the other stays.
    EXPECT_EQ(next_line(), "next\r");
    EXPECT_EQ(next_line(), none);
}

TEST_F(ConsoleTest, LinesComeWholeOrInPiecesAndEndOfInputIsReported) {
    // next_line() joins the pieces it is given, so these zeros and the 7 must come back as one
    // line.
    std::string long_line(200000, '0');
    feed("first\n\r\n\rmid\rdle\r\n" + long_line + "7\r\nlast\r");
    std::vector<std::string> lines;
    while (auto line = next_line()) lines.push_back(*line);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"first", "", "\rmid\rdle", long_line + "7", "last\r"}));
}

TEST_F(ConsoleTest, ACrEndingAReadIsALineEndOnlyBeforeALf) {
    struct Case {
        std::vector<std::string> reads;
        std::vector<std::string> lines;
    };
    // A CR that ends a read can't be judged until the next byte is known. In the first case the
    // one after "ab" meets a LF and goes, the one after "cd" meets an x and stays, and the last
    // meets end of input and stays.
    const Case cases[] = {
        {{"ab\r", "\ncd\r", "x\r", "\r", "\n", "\r"}, {"ab", "cd\rx\r", "\r"}},
        {{"cd\r", "x\n"}, {"cd\rx"}},
        // An empty line alone at the buffer's start: nothing before it may be taken for its CR.
        {{"\n", "x\n"}, {"", "x"}},
    };
    for (const Case& c : cases) {
        // The case before ran to end of input, so a new script must also clear that state.
        use_script({.reads = c.reads});
        std::vector<std::string> lines;
        while (auto line = next_line()) lines.push_back(*line);
        EXPECT_EQ(lines, c.lines) << ::testing::PrintToString(c.reads);
    }
}

TEST_F(ConsoleTest, PiecesKeepTheirOrderAndRawBytes) {
    // Nothing is read here; this only points the console's output at `out`.
    feed("");
    write("a");
    write_number(42, 5);
    write('|');
    write('\t');
    write_number(int64_min);
    write("-\xA3\xBF");
    write('\0');
    // The length is given because the text holds a NUL, at which a plain conversion would stop: 1
    // + 5 + 1 + 1 + 20 + 3 + 1 = 32 bytes.
    EXPECT_EQ(written(), std::string("a   42|\t-9223372036854775808-\xA3\xBF\0", 32));
}

TEST_F(ConsoleTest, TextLongerThanTheBufferArrivesWhole) {
    feed("");
    std::string big(100000, 'q');
    write("<");
    // The "<" still waiting in the buffer must go out ahead of this text.
    write(big);
    write(">");
    EXPECT_EQ(written(), "<" + big + ">");
}

TEST_F(ConsoleTest, PaddedNumbersMatchPrintfColumns) {
    feed("");
    // int64_max takes 19 columns and int64_min 20, so the widths below fall under, on and above
    // the length of the longest numbers. A number wider than its column is written whole.
    const std::int64_t values[] = {0, 7, -7, 123456789, -999999999999999999, int64_max, int64_min};
    for (std::int64_t value : values) {
        for (std::size_t width : {0, 1, 2, 19, 20, 23, 25}) {
            write_number(value, width);
            write('|');
        }
    }
    // Built in the same order of values and widths as the writes above, with printf as the
    // reference.
    std::string expected;
    for (std::int64_t value : values) {
        for (int width : {0, 1, 2, 19, 20, 23, 25}) {
            char text[64];
            std::snprintf(text, sizeof text, "%*lld|", width, static_cast<long long>(value));
            expected += text;
        }
    }
    EXPECT_EQ(written(), expected);
}

TEST_F(ConsoleTest, WritesIntoANearlyFullBufferKeepTheOrder) {
    feed("");
    // Sizes around 65536 bytes: from 65500 the next 101 bytes run across that mark, from 65535 one
    // byte is left before it, and at 65536 none.
    for (std::size_t filled : {65500u, 65535u, 65536u}) {
        std::string before(filled, 'a');
        write(before);
        write(std::string(100, 'b') + "|");
        write_number(42);
        write('z');
        EXPECT_EQ(written(), before + std::string(100, 'b') + "|42z") << filled;
        // written() does not empty the stream, so the next size would otherwise find this text
        // too.
        out.str("");
    }
}

// Records what had been written each time the console asked for more input.
class WatchedInput : public std::streambuf {
  public:
    // Keeps a reference to `out`, which must therefore outlive this object.
    WatchedInput(std::string text, const std::ostringstream& out)
        : text_(std::move(text)), out_(out) {}
    std::vector<std::string> seen;

  protected:
    int_type underflow() override {
        // Recorded before the end check, so the refill that reports end of input is counted as
        // well.
        seen.push_back(out_.str());
        if (given_) return traits_type::eof();
        given_ = true;
        setg(text_.data(), text_.data(), text_.data() + text_.size());
        return traits_type::to_int_type(text_[0]);
    }

  private:
    std::string text_;
    const std::ostringstream& out_;
    bool given_ = false;
};

TEST(ConsoleFlush, OutputIsShownOnlyWhenAReadMustWait) {
    std::ostringstream out;
    // Both answers arrive in one refill. The second read is therefore served from what the console
    // already holds, and only the third has to ask for more, which must first push out "second="
    // and "third=".
    WatchedInput source("1\n2\n", out);
    std::istream in(&source);
    script_console(in, out);
    std::int64_t value = 0;
    write("first=");
    read_answer(value);
    write("second=");
    read_answer(value);
    EXPECT_EQ(out.str(), "first=") << "input was waiting, so nothing needed showing";
    write("third=");
    read_answer(value);
    // Takes the console off the local streams before they go out of scope.
    reset_console();
    ASSERT_EQ(source.seen.size(), 2u);
    EXPECT_EQ(source.seen[0], "first=");
    EXPECT_EQ(source.seen[1], "first=second=third=");
}

// Points a standard descriptor at a file while it lives.
class Redirect {
  public:
    // Creates `file` holding `text`, keeps a duplicate of the old descriptor and puts the file in
    // its place. The destructor undoes this, so redirects must end before anything else is meant
    // for the real descriptor.
    Redirect(int fd, const std::filesystem::path& file, const std::string& text)
        : fd_(fd), saved_(dup(fd)) {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before it is opened again. "r+b" needs the file to exist.
        std::ofstream(file, std::ios::binary) << text;
        // What stdio still holds belongs to the old output, not to the file.
        std::fflush(stdout);
        std::FILE* opened = std::fopen(file.string().c_str(), fd == 0 ? "rb" : "r+b");
        dup2(fileno(opened), fd);
        // Closes only the descriptor that fopen() made; `fd` keeps the file open.
        std::fclose(opened);
    }
    ~Redirect() {
        dup2(saved_, fd_);
        close(saved_);
    }

  private:
    int fd_;
    int saved_;
};

// Left in each of these states, the console reads standard input afresh once reset.
TEST(ConsoleReset, StandardInputAndOutputStartAfresh) {
    struct Case {
        const char* script;
        int answers;  // read from the script before the reset
    };
    const Case cases[] = {
        {"5\n6\n", 1},  // more input buffered
        {"5 more", 1},  // the rest of the answer's line still to drop
        {"5\n", 2},     // at end of input
    };
    auto folder = std::filesystem::temp_directory_path();
    for (const Case& c : cases) {
        std::istringstream in(c.script);
        std::ostringstream out;
        script_console(in, out);
        std::int64_t value = 0;
        for (int i = 0; i < c.answers; ++i) read_answer(value);
        // Not flushed here, so reset_console() has to deliver it to `out`.
        write("pending");
        reset_console();
        EXPECT_EQ(out.str(), "pending") << "what was written goes where it was meant to";
        {
            // The inner block puts the real descriptors back before the checks, whose failure
            // messages go to standard output.
            Redirect input(0, folder / "quarfel-reset-input", "12\n");
            Redirect output(1, folder / "quarfel-reset-output", "");
            read_answer(value);
            write("shown");
            // Must come while the redirect stands, or the text would leave through the real
            // standard output.
            flush_output();
        }
        // 12 is in none of the scripts, so it can only have come from the redirected input.
        EXPECT_EQ(value, 12) << c.script;
        std::ifstream shown(folder / "quarfel-reset-output", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(shown), {}), "shown") << c.script;
    }
    std::filesystem::remove(folder / "quarfel-reset-input");
    std::filesystem::remove(folder / "quarfel-reset-output");
}

#ifndef _WIN32
// Standard output is a pipe that nobody reads until it is full; a signal then cuts the blocked
// write() short, and the rest must follow from where it stopped.
TEST(ConsoleOutput, AShortWriteGoesOnWhereItStopped) {
#ifdef QUARFEL_EMULATED
    GTEST_SKIP() << "an emulator delivers the signal otherwise than the kernel";
#endif
    std::string text;
    // Counting numbers make a lost or repeated stretch show up as a difference. The text must be
    // longer than the pipe can hold, or the wait for a full pipe below would never end.
    for (int i = 0; text.size() < 200000; ++i) text += std::to_string(i) + '\n';
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    struct sigaction interrupt {
    }, before{};
    // The handler does nothing but has to be there: by default SIGUSR1 ends the process.
    interrupt.sa_handler = [](int) {};  // without SA_RESTART, so that the write returns
    sigaction(SIGUSR1, &interrupt, &before);
    std::fflush(stdout);
    int saved = dup(1);
    dup2(ends[1], 1);
    // Writes from its own thread, since the write blocks until this one starts reading.
    std::thread writer([&] {
        write(text);
        flush_output();
    });
    // Full: the writer has put in all it could and waits in write().
    for (pollfd room{ends[1], POLLOUT, 0}; poll(&room, 1, 0) == 1; room.revents = 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Aimed at the writer's thread, as a signal to the process could be taken by either one.
    pthread_kill(writer.native_handle(), SIGUSR1);
    std::string shown;
    char buffer[65536];
    while (shown.size() < text.size()) {
        ssize_t got = read(ends[0], buffer, sizeof buffer);
        // Under qemu-user the signal may reach this thread instead, cutting this read short.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    writer.join();
    // Standard output comes back before the checks, which may print. This also drops one of the
    // two descriptors open on the pipe's writing end; both must be closed before a read can report
    // the end.
    dup2(saved, 1);
    close(saved);
    close(ends[1]);
    // The loop above stops at the expected size; this one collects bytes written in excess, such
    // as a part sent twice.
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
        shown.append(buffer, static_cast<std::size_t>(got));
    close(ends[0]);
    sigaction(SIGUSR1, &before, nullptr);
    EXPECT_EQ(shown.size(), text.size());
    // Finds the first difference, so that a failure prints 40 bytes rather than the whole text.
    // The search stops at the end of the shorter text, so `at` is a valid start for both substr()
    // calls.
    auto at = static_cast<std::size_t>(
        std::mismatch(shown.begin(), shown.end(), text.begin(), text.end()).first - shown.begin());
    EXPECT_EQ(shown.substr(at, 40), text.substr(at, 40)) << "the first difference, at byte " << at;
}
#endif

TEST(ConsoleReset, TheClockCalendarAndDrawsAreRealAgain) {
    // Constant fakes, each of which would fail its check below if the reset left it in place.
    script_clock([] { return 7; });
    script_calendar([] { return 1u; });
    script_draws([] { return 9; });
    reset_console();
    std::int32_t start = clock_ms();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Subtracted as unsigned, so the difference holds even if the 32-bit reading wraps in between.
    // A clock stuck at 7 would give 0.
    EXPECT_GE(static_cast<std::uint32_t>(clock_ms()) - static_cast<std::uint32_t>(start), 19u);
    EXPECT_GT(calendar_seconds(), 1u);
    seed_draws(5);
    std::mt19937 engine(5);
    // The shift keeps the top 15 of the engine's 32 bits, so a draw lies in 0 to 32767.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(draw(), static_cast<int>(engine() >> 17));
}

TEST(ConsoleClock, RealClockCountsWallTimeWhileTheProgramWaits) {
    std::int32_t start = clock_ms();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto waited = static_cast<std::uint32_t>(clock_ms()) - static_cast<std::uint32_t>(start);
    EXPECT_GE(waited, 299u) << "sleeping uses no processor time, yet it must count";
}

TEST(ConsoleCalendar, ReadsTheSystemTimeInSeconds) {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    auto expected = static_cast<std::uint32_t>(seconds);
    // time() reads the kernel's coarse clock, which may still be a tick behind at a second's turn.
    auto apart = static_cast<std::int32_t>(calendar_seconds() - expected);
    // One second behind wraps to 0xffffffff in the unsigned subtraction and becomes -1 once
    // signed. One ahead is allowed because the second may turn between the two readings.
    EXPECT_GE(apart, -1) << "the seed must change from run to run";
    EXPECT_LE(apart, 1) << "the seed must change from run to run";
}

// A 32-bit time_t ends in January 2038: time() then fails, and every game would draw the same
// problems. 32-bit builds ask glibc for a 64-bit one (cmake/hardening.cmake).
TEST(ConsoleCalendar, SystemTimeRunsPast2038) {
    EXPECT_GE(sizeof(std::time_t), 8u);
}

TEST(ConsoleDraws, RealDrawsCoverTheRangeEvenlyAndRepeatForASeed) {
    seed_draws(2024);
    // 32768 possible draws in steps of 4096 make 8 groups, so 80000 draws should put about 10000
    // in each. The standard deviation is near 94, which makes the margin of 600 a wide one, and
    // the fixed seed gives the same counts on every run.
    std::vector<int> counts(8);
    std::vector<int> first;
    for (int i = 0; i < 80000; ++i) {
        int d = draw();
        // These bounds stop the test before a bad draw could index outside `counts`.
        ASSERT_GE(d, 0);
        ASSERT_LE(d, 32767);
        ++counts[d / 4096];
        if (i < 5) first.push_back(d);
    }
    for (int count : counts) EXPECT_NEAR(count, 10000, 600);
    seed_draws(2024);
    for (int d : first) EXPECT_EQ(draw(), d);
}

}  // namespace

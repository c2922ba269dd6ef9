// The steps of one problem, each on its own: drawing an operand, showing the problem, reading
// the clock, reading the answer and writing the verdict line.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <sstream>
#include <streambuf>
#include <string>

#include "console.h"
#include "quiz.h"

namespace {

// Output that goes nowhere, so that only the formatting into the buffer is measured.
class Discard : public std::streambuf {
  protected:
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

// The console scripted to discard its output and read `input` over and over.
class Console {
  public:
    explicit Console(std::string input = "") : in_(std::move(input)), out_(&discard_) { rewind(); }
    ~Console() { reset_console(); }
    void rewind() {
        in_.clear();
        in_.seekg(0);
        script_console(in_, out_);
    }

  private:
    Discard discard_;
    std::istringstream in_;
    std::ostream out_;
};

void BM_make_operand(benchmark::State& state) {
    seed_draws(1);
    std::int64_t bound = bound_for(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(make_operand(bound));
}
BENCHMARK(BM_make_operand)->ArgName("level")->Arg(1)->Arg(9)->Arg(18);

// Operands of the level given, shown in `layout`.
void BM_problem(benchmark::State& state, char layout) {
    Console console;
    std::int64_t bound = bound_for(static_cast<std::int32_t>(state.range(0)));
    std::int64_t x = bound / 10 * 7 + 3, y = bound / 10 * 4 + 1;
    for (auto _ : state) problem(layout, x, '+', y);
}
BENCHMARK_CAPTURE(BM_problem, horizontal, 'h')->ArgName("level")->Arg(1)->Arg(18);
BENCHMARK_CAPTURE(BM_problem, vertical, 'v')->ArgName("level")->Arg(1)->Arg(18);

// A right answer of level 1 or a wrong one of level 18, after 2.345 seconds.
void BM_verdict(benchmark::State& state, bool right) {
    Console console;
    opt = '+';
    hard = 1;
    x = right ? 7 : 999999999999999999;
    y = right ? 5 : 888888888888888888;
    ans = right ? 12 : 0;
    for (auto _ : state) judge(1000, 3345);
}
BENCHMARK_CAPTURE(BM_verdict, right, true);
BENCHMARK_CAPTURE(BM_verdict, wrong, false);

void BM_clock_ms(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(clock_ms());
}
BENCHMARK(BM_clock_ms);

// The operating system's monotonic clock called directly: what clock_ms must not exceed by much.
void BM_clock_gettime_monotonic(benchmark::State& state) {
    timespec now;
    for (auto _ : state) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        benchmark::DoNotOptimize(now);
    }
}
BENCHMARK(BM_clock_gettime_monotonic);

// Answers of `0` on lines of their own, as a scripted session gives them.
void BM_read_answer(benchmark::State& state) {
    constexpr int answers = 1 << 20;
    std::string input;
    for (int i = 0; i < answers; ++i) input += "0\n";
    Console console(std::move(input));
    std::int64_t value = 0;
    int left = answers;
    for (auto _ : state) {
        read_answer(value);
        benchmark::DoNotOptimize(value);
        if (--left == 0) {
            state.PauseTiming();
            console.rewind();
            left = answers;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_read_answer);

}  // namespace

BENCHMARK_MAIN();

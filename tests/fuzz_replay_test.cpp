// The fuzz harness (fuzz/play.h) itself, and every checked-in fuzz input replayed through it:
// the seed corpus and the regression inputs of faults the fuzzer found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "find.h"
#include "play.h"
#include "texts.h"

namespace {

using namespace std::string_literals;

FuzzRun play(const std::string& input) {
    return play_fuzz_input(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

TEST(FuzzHarness, RejectsRoundsLongerThanItsCap) {
    EXPECT_TRUE(play("--numb 50\n\n\n\n\n\n").played);
    EXPECT_FALSE(play("--numb 51\n\n\n\n\n\n").played);
    EXPECT_FALSE(play("--numb 3 --numb 2147483647\n\n\n").played);
    EXPECT_TRUE(play("--numb 2147483647 --disp x\n\n\n").played) << "only the usage is shown";
    EXPECT_TRUE(play("1 2 3 4 5 6 7 8\n").played);
    EXPECT_FALSE(play("1 2 3 4 5 6 7 8 9\n").played);
}

TEST(FuzzHarness, PartsAreArgsClockFeedAndInput) {
    FuzzRun run = play("--disp v  --numb 1\n");
    EXPECT_TRUE(run.played);
    EXPECT_EQ(run.fault, "");
    EXPECT_EQ(run.output.substr(0, 7), "Usage: ") << "an empty argument";
    // A clock that moves 255*255 ms at each reading: every answer takes 65.025 s.
    run = play("--numb 1\n\xff\n\n\n\n\n0\n");
    EXPECT_EQ(run.fault, "");
    EXPECT_NE(run.output.find(std::string(texts::time_used) + "65.0"), std::string::npos)
        << run.output;
}

TEST(FuzzHarness, EndsInputAfterItsRoundCap) {
    // A "y" line answers 0 or plays on; the cap ends the input well before the lines run out.
    std::string input = "--numb 1\n\n\x00\n\n\n\n"s;
    for (int i = 0; i < 400; ++i) input += "y\n";
    FuzzRun run = play(input);
    EXPECT_TRUE(run.played);
    EXPECT_EQ(run.fault, "");
    EXPECT_EQ(run.rounds, fuzz_round_cap) << "the input came a byte at a time";
    input[input.find('\x00')] = '\x3f';
    run = play(input);
    EXPECT_EQ(run.fault, "");
    EXPECT_GE(run.rounds, fuzz_round_cap);
    EXPECT_LE(run.rounds, fuzz_round_cap + 21) << "at most one more piece of 64 bytes";
    EXPECT_EQ(count(run.output, texts::header_head), static_cast<std::size_t>(run.rounds));
}

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzInputs, EveryCheckedInInputPlaysSoundly) {
    int played = 0;
    for (const char* folder : {"corpus", "regressions"}) {
        std::filesystem::path path = std::filesystem::path(QUARFEL_FUZZ_DIR) / folder;
        if (!std::filesystem::exists(path)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
            FuzzRun run = play(contents(entry.path()));
            EXPECT_TRUE(run.played) << entry.path();
            EXPECT_EQ(run.fault, "") << entry.path() << "\n" << run.output;
            ++played;
        }
    }
    EXPECT_GE(played, 10) << "the seed corpus is missing";
}

}  // namespace

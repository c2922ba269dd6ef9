// One fuzz input played as a whole run of quarfel, in-process, and checked.
//
// The input has four parts, each of the first three ended by a line end (a missing part is
// empty):
//
//     ARGS \n CLOCK \n FEED \n STDIN
//
// ARGS   the command-line arguments, split at every space, so that two spaces make an empty
//        argument; an empty line gives none.
// CLOCK  each reading of the clock moves it on by b*b milliseconds (0 to 65 s) for the next byte
//        b in turn, cycling; with no bytes it stands still. It starts a minute before its signed
//        32-bit count wraps.
// FEED   each read of standard input takes at most b % 64 + 1 bytes for the next byte b in turn,
//        cycling; with no bytes, 64.
// STDIN  standard input. Once `fuzz_round_cap` continue prompts have been written, the next read
//        that must wait finds end of input, so that a legitimately long game ends. At most 64
//        bytes are then left, and a round that goes on takes at least three (an answer line and
//        an empty reply line), so a run has at most fuzz_round_cap + 21 rounds, each of at most
//        fuzz_max_numb + 33 problems.
//
// Draws come from a Mersenne Twister with a fixed seed, as the real generator's are made.
// Inputs with more than `fuzz_max_args` arguments, or whose arguments would give more than
// `fuzz_max_numb` problems a round, are rejected unplayed. Every accepted run whose FEED is not
// empty is then played a second time with the input fed 64 bytes at a time; when neither run
// reached the round cap, the two transcripts must be the same, and every verdict and continue
// decision must be the one that the input's lines give, an answer or a reply a line each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int fuzz_max_args = 8;
constexpr std::int32_t fuzz_max_numb = 50;
constexpr int fuzz_round_cap = 12;

struct FuzzRun {
    bool played = false;  // false: rejected, see above
    std::string output;   // everything the run wrote, when kept
    int rounds = 0;       // continue prompts written
    std::string fault;    // empty when the run behaved soundly
};

// Not reentrant: the console and the game's settings are the process's own.
FuzzRun play_fuzz_input(const std::uint8_t* data, std::size_t size, bool keep_output = true);

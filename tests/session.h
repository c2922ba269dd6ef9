// Runs the whole program in-process on scripted input, clock and draws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

int quarfel_main(int argc, char* argv[]);

struct Script {
    std::vector<std::string> args;
    std::string input;
    // Readings of the clock in turn; once used up it stays at the last one.
    std::vector<std::int32_t> clock;
    // Draws in turn; once used up they come from a fixed sequence.
    std::vector<int> draws;
    // When set, the calendar reads these seconds and the draws come from the real generator,
    // seeded by the program; `draws` is then not used.
    std::optional<std::uint32_t> calendar;
};

// An argument vector for `words`, ending in a null pointer, pointing into them.
std::vector<char*> argv_of(std::vector<std::string>& words);

// The settings, tallies and operands back at their start values.
void reset_game();
// Scripts the console, clock and draws as `script` says; reset_console() undoes it.
void use_script(const Script& script);
// Everything written since the script began or since the last call.
std::string take_output();
// Clock readings for answers that take these many milliseconds each.
std::vector<std::int32_t> answers_taking(std::vector<std::int32_t> millis);
// Plays a whole run and returns everything written.
std::string play(const Script& script);

// Runs the whole program in-process on scripted input, clock and draws.
#pragma once

#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

int quarfel_main(int argc, char* argv[]);

// Standard input that hands out one piece a read; an empty piece reads as end of input.
class PiecewiseInput : public std::streambuf {
  public:
    explicit PiecewiseInput(std::vector<std::string> pieces = {}) : pieces_(std::move(pieces)) {}

  protected:
    int_type underflow() override;

  private:
    std::vector<std::string> pieces_;
    std::size_t next_ = 0;
};

struct Script {
    std::vector<std::string> args;
    std::string input;
    // When not empty, input arrives in these pieces, one a read, in place of `input`; an empty
    // piece is an end of input there, as Ctrl+D gives at a terminal, with more pieces after it.
    std::vector<std::string> reads;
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
// The next line of input, without its line end, or nothing at end of input.
std::optional<std::string> next_line();
// Plays a whole run and returns everything written.
std::string play(const Script& script);

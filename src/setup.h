// The command line, the usage text and the three setup questions.
#pragma once

#include <cstdint>
#include <string_view>

// atoi's reading of `text`, but held at the 32-bit limits where its digits pass them.
std::int32_t to_int(std::string_view text);

// False when the usage text has been shown and the run must end.
bool params(int argc, char* argv[], std::int32_t& num, char& disp);
void help();
// When input ends while a question waits, `repeat` becomes 'n' so that no round is played.
void input(std::int32_t& level, char& opt, std::int32_t& hard);

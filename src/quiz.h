// One round of problems, its report, the continue prompt and the difficulty adaptation, with the
// settings, tallies and operands that the whole program shares.
#pragma once

#include <cstdint>

// Game settings; main.cpp holds them with their start values.
extern char opt;            // '+' or '-'
extern char disp;           // 'h' horizontal or 'v' vertical
extern char repeat;         // 'y' while the player wants another round
extern std::int32_t level;  // digits per operand
extern std::int32_t hard;   // the time limit is 61 - hard seconds
extern std::int32_t num;    // problems per round

// Tallies of the current round.
extern double correct;
extern double wrong;
extern double overtime;

// Operands and answer of the current problem.
extern std::int64_t x;
extern std::int64_t y;
extern std::int64_t ans;
extern std::int64_t result;
extern std::int64_t bound;

// 10 to the power level, held at 10^18 from level 18 on so that every result fits.
std::int64_t bound_for(std::int32_t level);
std::int64_t make_operand(std::int64_t bound);
void problem(char disp, std::int64_t x, char opt, std::int64_t y);
// The verdict line for one answer, counted in the tallies.
void judge(std::int32_t start, std::int32_t finish);
void play_round();
void score(double correct, double wrong, double overtime, double num);
void adapt();

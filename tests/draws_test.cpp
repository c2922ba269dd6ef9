// The draws of the program's own generator against the standard Mersenne Twister's, which a seed
// must keep giving, draw for draw.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "console.h"

namespace {

TEST(Draws, EachSeedGivesTheStandardMersenneTwistersSequence) {
    for (std::uint32_t seed : {0u, 1u, 5489u, 1765000000u, 0xffffffffu}) {
        seed_draws(seed);
        std::mt19937 standard(seed);
        // Several refills of its 624 words of state.
        for (int i = 0; i < 5000; ++i) {
            int expected = static_cast<int>(standard() >> 17);
            ASSERT_EQ(draw(), expected) << "seed " << seed << ", draw " << i;
        }
    }
}

}  // namespace

#include "stream_format.h"

#include <gtest/gtest.h>

namespace crunch {
namespace {

TEST(GammaLength, MatchesTheCodeWidth)
{
    struct Case {
        std::int32_t value;
        std::int32_t bits;
    };
    for (const Case c : {Case{0, 1}, {1, 3}, {2, 3}, {3, 5}, {6, 5}, {7, 7}, {65533, 31}, {65534, 31}}) {
        EXPECT_EQ(gammaLength(c.value), c.bits) << c.value;
        EXPECT_EQ(gammaLength(c.value), 2 * gammaPrefixBits(c.value) + 1) << c.value;
    }
}

TEST(MatchCost, ShortAndLongForms)
{
    EXPECT_EQ(matchCostBits(1, 2), 10);
    EXPECT_EQ(matchCostBits(128, 2), 10);
    EXPECT_EQ(matchCostBits(129, 2), 14);
    EXPECT_EQ(matchCostBits(2046, 3), 16);
    EXPECT_EQ(matchCostBits(3, 9), 9 + 7);
}

} // namespace
} // namespace crunch

/*
 * Checks that the three rounding functions agree by default and that a length comes out in whole
 * metres.
 */
#include <gtest/gtest.h>

#include "calclib/overstep/OverstepRounding.h"

TEST(OverstepRounding, HalfUpByDefault)
{
    struct Case
    {
        double x;
        double value, towardZero, up;
    };
    // The results equal floor(x + 0.5): -2.5 gives -2, and 2.49 stays at 2.
    const std::vector<Case> cases{
        {2.5, 3, 3, 3}, {-2.5, -2, -2, -2}, {-2.7, -3, -3, -3}, {2.1, 2, 2, 2}, {2.49, 2, 2, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(RoundOverstepValue(c.x), c.value);
        EXPECT_EQ(RoundOverstepValueTowardZero(c.x), c.towardZero);
        EXPECT_EQ(RoundOverstepValueUp(c.x), c.up);
    }
}

TEST(OverstepRounding, LengthIsAtLeastOneMetre)
{
    // A span of 0.3 would round to 0 and is raised to 1.
    EXPECT_EQ(OverstepLengthMetres(10, 10.3), 1);
    EXPECT_EQ(OverstepLengthMetres(10, 12.5), 3);
    EXPECT_EQ(OverstepLengthMetres(12.5, 10), 3);
}

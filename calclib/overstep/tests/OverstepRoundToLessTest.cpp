/*
 * Rounds four values with the setting OVERSTEP_VALUE_ROUND_TO_LESS written to a file below a
 * temporary HOME, and expects floor, truncation and ceiling from the three rounding functions:
 * -2.5 gives -3, -2 and -2.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "baselib/folders/tests/TempFolder.h"
#include "calclib/overstep/OverstepRounding.h"

TEST(OverstepRounding, DirectedWhenTheDeveloperFileAsksForIt)
{
    TempFolder home;
    // HOME has to point at the temporary folder before the rounding calls, which find the setting
    // below it.
    setenv("HOME", home.Path().c_str(), 1);
    std::filesystem::create_directories(home.Path() / "Vornek3" / "config");
    home.Write("Vornek3/config/.debug", "OVERSTEP_VALUE_ROUND_TO_LESS=1\n");

    struct Case
    {
        double x;
        double value, towardZero, up;
    };
    const std::vector<Case> cases{{2.5, 2, 2, 3}, {-2.5, -3, -2, -2}, {-2.7, -3, -2, -2}, {2.1, 2, 2, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(RoundOverstepValue(c.x), c.value);
        EXPECT_EQ(RoundOverstepValueTowardZero(c.x), c.towardZero);
        EXPECT_EQ(RoundOverstepValueUp(c.x), c.up);
    }
    // The length of the fixed-length families does not depend on the setting.
    EXPECT_EQ(OverstepLengthMetres(10, 12.5), 3);
}

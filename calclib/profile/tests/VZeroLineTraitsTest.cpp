/*
 * Pins the constants and the do-nothing behaviour of the base traits, then the values that the
 * level and plan traits give in their place or keep.
 */
#include "calclib/profile/VZeroLineTraits.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/types/VSpeeds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

TEST(ZeroLineTraits, BaseTraitsChangeNothingAndGiveTheFixedConstants)
{
    const VZeroLineTraits traits;
    // The run of zeros at the end gives a trimming step something to remove, so an unchanged size
    // shows that none ran.
    const VPointList original{{0, 0}, {10, 5}, {20, 5}, {30, 0}, {40, 0}, {50, 0}};
    VPointList points = original;
    const VSpeeds speeds;
    EXPECT_FALSE(traits.Clean(points, original, speeds, true));
    EXPECT_FALSE(traits.Reduce(points, original, speeds, original, false));
    EXPECT_FALSE(traits.CheckDeviation(points, original));
    ASSERT_EQ(points.size(), original.size());
    EXPECT_EQ(traits.GetTransitionWeight(), 1.0);
    EXPECT_EQ(traits.GetMinRampSlope(), 0.005);
    EXPECT_EQ(traits.GetMaxRampSlope(), 50.0);
    EXPECT_EQ(traits.GetMinRampLength(), 10.0);
    EXPECT_EQ(traits.GetMinFlatLength(), 10.0);
}

TEST(ZeroLineTraits, LevelTransitionWeightDefaultsToOneAndAHalfWithoutTheDeveloperFile)
{
    // The option is read once per process: point the config folder at an empty home before the first read.
    const TempFolder home;
    // The last argument 1 replaces a HOME that is already set; with 0 the user's own folder would
    // stay in use.
    setenv("HOME", home.Path().c_str(), 1);
    // Held through the base type, so 1.5 instead of the base 1.0 shows that the call reaches the
    // level's override.
    const std::shared_ptr<VZeroLineTraits> level = std::make_shared<VZeroLineTraitsLevel>();
    EXPECT_EQ(level->GetTransitionWeight(), 1.5);
    EXPECT_EQ(VZeroLineTraitsPlan(true).GetTransitionWeight(), 1.0);
    EXPECT_EQ(VZeroLineTraitsLevel().GetMinLevel(), 10.0);
    EXPECT_TRUE(VZeroLineTraitsPlan(true).IsRich());
}

/*
 * Checks how two beacon lists, left and right, are merged into one list of movement records, and
 * how a record's shift is measured against a norm that depends on the curve radius. Build takes
 * the radius and the way coordinate from two callbacks, stubbed here, so no ride file is needed.
 * The second test fills a record by hand and then probes the norm table at its band edges.
 */
#include <gtest/gtest.h>

#include <vector>

#include "calclib/dataset/VRailMovement.h"

namespace
{

double RadiusAt(double x)
{
    return x < 1000 ? 320 : 50000;
}

VWayCoord WayCoordAt(double x)
{
    return VWayCoord(100, static_cast<float>(x));
}

} // namespace

TEST(RailMovement, BeaconsPairWithinFiveMetres)
{
    // 200 pairs with 204.9; 300 stays alone against 305; 400 and 401 compete for 402 and the first takes it;
    // 350 has no left partner.
    const std::vector<VBeacon> left{{200, 10, 1}, {300, 3, 0}, {400, 4, 0}, {401, 5, 0}};
    // The distance limit is strict: 4.9 pairs, exactly 5 does not. 350 is given out of order, yet
    // its record must come out sorted by coordinate.
    const std::vector<VBeacon> right{{204.9, 2, 0}, {305, 6, 0}, {402, 7, 0}, {350, 8, 0}};
    VRailMovementList list;
    ASSERT_TRUE(list.Build(left, right, RadiusAt, WayCoordAt));
    ASSERT_EQ(list.GetCount(), 6u);
    const std::vector<double> expected{202.45, 300, 305, 350, 401, 401};
    for (std::size_t i = 0; i < list.GetCount(); ++i)
        EXPECT_NEAR(list.GetItem(i).GetCoord(), expected[i], 1e-9) << i;
    const VRailMovement& pair = list.GetItem(0);
    EXPECT_TRUE(pair.leftPresent && pair.rightPresent);
    EXPECT_EQ(pair.leftFlag, 1);
    EXPECT_FLOAT_EQ(pair.rightShift, 2);
    EXPECT_DOUBLE_EQ(pair.radius, 320);
    EXPECT_NEAR(pair.wayCoord.m, 202.45f, 1e-3);
    // The right-only record sits at the right beacon.
    const VRailMovement& rightOnly = list.GetItem(3);
    EXPECT_FALSE(rightOnly.leftPresent);
    EXPECT_DOUBLE_EQ(rightOnly.rightCoord, 350);
    // 400 took 402; 401 stays alone.
    const VRailMovement& a = list.GetItem(4);
    const VRailMovement& b = list.GetItem(5);
    EXPECT_TRUE(a.leftPresent && a.rightPresent && a.leftCoord == 400);
    EXPECT_TRUE(b.leftPresent && !b.rightPresent && b.leftCoord == 401);
}

TEST(RailMovement, NormShareOfTheLargerSide)
{
    VRailMovement record;
    EXPECT_EQ(record.GetMaxNormShare(), 0);
    record.radius = 320;
    record.leftPresent = true;
    record.leftShift = 10;
    // At radius 320 the norm is 25, and a shift of 10 gives 5 * 10 / 25 = 2.
    EXPECT_DOUBLE_EQ(record.GetMaxNormShare(), 2);
    record.rightPresent = true;
    record.rightShift = 15;
    EXPECT_DOUBLE_EQ(record.GetMaxNormShare(), 3);
    // Each band includes its lower bound, hence the pairs 299/300, 349/350, 399/400 and 1999/2000.
    for (const auto& [radius, norm] : std::vector<std::pair<double, double>>{
             {299, 20}, {300, 25}, {349, 25}, {350, 30}, {399, 30}, {400, 35}, {1999, 35}, {2000, 40}, {50000, 40}})
        EXPECT_EQ(RailCreepNorm(radius), norm) << radius;
}

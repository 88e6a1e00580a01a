/*
 * Markers that stand for a whole stretch of a kilometre are built from two bounds and a situation,
 * and their coordinate, texts and tags are checked. The bounds may come in either order; the
 * coordinate is derived from them, while the kilometre and metre in the description come from the
 * situation.
 */
#include <gtest/gtest.h>

#include "calclib/overstep/VKmCorruptOverstep.h"
#include "calclib/overstep/tests/FamilyTestSupport.h"

TEST(KmMarkerOverstep, CorruptKilometre)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    const VKmCorruptOverstep corrupt(12000, 13000, situation);
    EXPECT_EQ(corrupt.GetKind(), KM_CORRUPT_TYPE);
    // The upper bound less one metre, 13000 - 1, which keeps the point inside the kilometre.
    EXPECT_EQ(corrupt.GetExactCoord(), 12999);
    EXPECT_EQ(situation.lastCoord, 12999);
    // The length is the full distance between the bounds, not shortened by the metre taken off the
    // coordinate.
    EXPECT_EQ(corrupt.GetLength(), 1000);
    EXPECT_EQ(corrupt.GetValue(), 0);
    EXPECT_EQ(corrupt.GetGroup(), 3);
    EXPECT_EQ(corrupt.GetPchName(), situation.pchName);
    EXPECT_TRUE(corrupt.GetPositionText().empty());
    EXPECT_TRUE(corrupt.GetValueText().empty());
    EXPECT_TRUE(corrupt.GetLengthText().empty());
    EXPECT_FALSE(corrupt.HasRestriction());
    // Value, length and speeds have nothing to show, and their separators remain as trailing
    // spaces that the hash includes.
    EXPECT_EQ(corrupt.GetDescription(), L"12 км 345 м (12999.00) отказ ГРК      ");
    EXPECT_EQ(corrupt.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (12999.00) отказ ГРК      "));
    ExpectRoundTrip(corrupt);
    // A kilometre counted backwards.
    EXPECT_EQ(VKmCorruptOverstep(13000, 12000, situation).GetExactCoord(), 12999);
}

TEST(KmMarkerOverstep, NoSpeedsAtTheEndOrInTheMiddle)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    struct Case
    {
        double start, end, coord;
    };
    // The span decides the place: at 10 m it is the middle, (100 + 110) / 2 = 105 in both
    // directions, while 10.5 m already gives the upper bound less one metre, 110.5 - 1 = 109.5.
    for (const Case& c :
         std::vector<Case>{{12000, 13000, 12999}, {100, 110, 105}, {110, 100, 105}, {100, 110.5, 109.5}})
    {
        const VKmNoSpeedsOverstep marker(c.start, c.end, situation);
        EXPECT_EQ(marker.GetExactCoord(), c.coord) << c.start << " " << c.end;
        EXPECT_EQ(marker.GetKind(), KM_NO_SPEEDS_TYPE);
        EXPECT_EQ(marker.GetGroup(), 3);
    }
    const VKmNoSpeedsOverstep marker(100, 110, situation);
    EXPECT_TRUE(marker.GetPositionText().empty());
    ExpectRoundTrip(marker);
}

// The rails of a thread from its rail lengths and its gaps.

#include <gtest/gtest.h>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VRails.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"

namespace
{
// A kilometre of track, one frame a metre: frame i lies at i m.
class Rails : public testing::Test
{
protected:
    void SetUp() override
    {
        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetKilometres(7, {1000, 1000});
        ride.FillAprinfo(aprinfo);
        coords.Create(1001, 1, 0);
        dpp.Create(1001, 1, 0);
        temperatures.Create(1001, 1, 0);
        for (std::uint64_t i = 0; i < 1001; ++i)
        {
            coords.GetItem(i) = static_cast<double>(i);
            dpp.GetItem(i) = static_cast<std::uint32_t>(5000 + i);
            temperatures.GetItem(i) = 20.0f + static_cast<float>(i) / 100;
        }
        temperatures.loaded = true;
        inputs.railLengths = &lengths;
        inputs.gaps = &gaps;
        inputs.coords = &coords;
        inputs.dppCounts = &dpp;
        inputs.aprinfo = &aprinfo;
        inputs.temperatures = &temperatures;
    }

    void Gaps(std::initializer_list<std::int64_t> frames, std::uint8_t flag = 0)
    {
        for (std::int64_t frame : frames)
            gaps.Add(VZazor(frame, 10, flag));
    }
    void Rail(std::int64_t frame, float length) { lengths.Add(VZazor(frame, length, 0)); }
    VRailList Build()
    {
        VRailList list;
        list.records.resize(3);
        BuildRails(list, inputs);
        return list;
    }

    VAprinfo aprinfo;
    VAbsCoordData coords;
    VTemplateParameter<std::uint32_t> dpp;
    VParameter temperatures;
    VZazorList lengths;
    VZazorList gaps;
    VRailInputs inputs;
};

TEST_F(Rails, ForwardRailsEndAtTheirRecordAndTakeTheNearestGaps)
{
    Gaps({100, 125, 150, 1000});
    Rail(20, 25);     // would start at -5 m: outside the ride
    Rail(125, 25);    // 100 .. 125 m
    Rail(150, 24.6f); // 125.4 .. 150 m: its start gap is the one at 125 m
    Rail(1000, 25);
    const VRailList list = Build();
    EXPECT_TRUE(list.loaded);
    ASSERT_EQ(list.GetCount(), 3u);

    const VRailRecord& first = list.GetItem(0);
    EXPECT_DOUBLE_EQ(first.GetStartAbs(), 100);
    EXPECT_EQ(first.GetStartJoint().gap.index, 100);
    EXPECT_EQ(first.GetEndJoint().gap.index, 125);
    EXPECT_TRUE(first.IsStandardLength());
    EXPECT_DOUBLE_EQ(first.GetScaledValue(), 25);
    EXPECT_DOUBLE_EQ(first.scale, 1);
    EXPECT_EQ(first.GetStartCoord().km, 7);
    EXPECT_FLOAT_EQ(first.GetStartCoord().m, 100);
    EXPECT_FLOAT_EQ(first.GetEndCoord().m, 125);
    // The joint reads the frame of its gap.
    EXPECT_EQ(first.GetEndJoint().dpp, 5125u);
    EXPECT_DOUBLE_EQ(first.GetEndJoint().coord, 125);
    EXPECT_TRUE(HasMarkTemperature(first.GetEndJoint()));
    EXPECT_DOUBLE_EQ(GetMarkTemperature(first.GetEndJoint()), 21);
    EXPECT_EQ(first.GetEndJoint().jointKind, -1);
    EXPECT_EQ(first.GetEndJoint().fasteningKind, 3);
    EXPECT_FALSE(first.HasWear());

    const VRailRecord& second = list.GetItem(1);
    EXPECT_NEAR(second.GetStartAbs(), 125.4, 1e-5);
    EXPECT_EQ(second.GetStartJoint().gap.index, 125);
    EXPECT_TRUE(second.IsStandardLength());

    // 975 m lies nearer the gap at 1000 m than the one at 150 m: both ends at one gap.
    EXPECT_EQ(list.GetItem(2).GetStartJoint().gap.index, 1000);
    EXPECT_FALSE(list.GetItem(2).IsStartJointConsistent());
    EXPECT_TRUE(list.GetItem(2).IsEndJointConsistent());
    EXPECT_FALSE(list.GetItem(2).IsStandardLength());
}

TEST_F(Rails, ReverseRailsStartAtTheirRecord)
{
    inputs.direction = -1;
    Gaps({100, 110, 125});
    Rail(100, 25); // 100 .. 125 m
    Rail(990, 25); // would end at 1015 m: outside the ride
    const VRailList list = Build();
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(list.GetItem(0).GetStartAbs(), 100);
    EXPECT_EQ(list.GetItem(0).GetStartJoint().gap.index, 100);
    EXPECT_EQ(list.GetItem(0).GetEndJoint().gap.index, 125);
}

TEST_F(Rails, EqualDistancesTakeTheEarlierGapAndTheFlagComesFromTheGapAtOrAfterTheEnd)
{
    Gaps({100, 110});
    Gaps({130}, 1);
    Rail(130, 25); // starts at 105 m, half-way between the gaps at 100 and 110 m
    const VRailList list = Build();
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetItem(0).GetStartJoint().gap.index, 100);
    EXPECT_FALSE(list.GetItem(0).GetStartJoint().faulty);
    EXPECT_TRUE(list.GetItem(0).GetEndJoint().faulty);
}

TEST_F(Rails, WearOverTheRailLeavesCorruptPointsOut)
{
    VParameter wear;
    wear.Create(1001, 1, 2.0f);
    for (std::uint64_t i = 300; i <= 310; ++i)
        wear.GetItem(i) = 7.6f;
    wear.SetCorrupt(320, true);
    wear.GetItem(320) = 50;
    for (std::uint64_t i = 500; i <= 525; ++i)
        wear.SetCorrupt(i, true);
    inputs.wear = &wear;
    Gaps({290, 325, 500, 525});
    Rail(325, 35);
    Rail(525, 25);
    const VRailList list = Build();
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_DOUBLE_EQ(list.GetItem(0).GetMaxWear(), 8);
    // 11 points of 7.6 and 24 of 2 over the 35 valid points of 290 .. 325 m.
    EXPECT_DOUBLE_EQ(list.GetItem(0).GetMeanWear(), std::round((11 * 7.6 + 24 * 2.0) / 35));
    EXPECT_TRUE(list.GetItem(0).HasWear());
    // No valid wear at all: 0, not a NaN.
    EXPECT_DOUBLE_EQ(list.GetItem(1).GetMeanWear(), 0);
    EXPECT_DOUBLE_EQ(list.GetItem(1).GetMaxWear(), 0);
    EXPECT_FALSE(list.GetItem(1).HasWear());
}

TEST_F(Rails, InsulatingPassportJointMarksTheJoint)
{
    VAprinfoBasicLabel joint;
    joint.coord = 127;
    aprinfo.insJointList.Add(joint);
    Gaps({100, 125});
    Rail(125, 25);
    const VRailList list = Build();
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetItem(0).GetEndJoint().jointKind, 1);
    EXPECT_EQ(list.GetItem(0).GetStartJoint().jointKind, -1);
}

TEST_F(Rails, ScaledLengthsFillTheSpanOfTheRecords)
{
    inputs.scaleLengths = true;
    Gaps({100, 125, 150});
    Rail(125, 24);
    Rail(150, 24);
    const VRailList list = Build();
    ASSERT_EQ(list.GetCount(), 2u);
    // |125 - 150| over the rails (48 m) and the gaps (3 × 10 / 100).
    const double scale = 25.0 / (48 + 0.3);
    EXPECT_DOUBLE_EQ(list.GetItem(0).scale, scale);
    EXPECT_DOUBLE_EQ(list.GetItem(0).GetScaledValue(), std::round(24 * scale * 100) / 100);
    // The start coordinate keeps the measured length.
    EXPECT_DOUBLE_EQ(list.GetItem(0).GetStartAbs(), 101);
}

TEST_F(Rails, NoLengthsOrNoGapsGiveAnEmptyLoadedList)
{
    EXPECT_EQ(Build().GetCount(), 0u);
    EXPECT_TRUE(Build().loaded);
    Rail(125, 25);
    EXPECT_EQ(Build().GetCount(), 0u);
}
} // namespace

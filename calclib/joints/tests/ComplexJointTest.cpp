// The joint record: its derived position, the defect records bound to the measured sides, the gap value and
// the oversteps and pictures kept per side.

#include <gtest/gtest.h>

#include "calclib/joints/VComplexJoint.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
VJointSide Side(std::int64_t index, float gap, double coord, std::uint32_t dpp)
{
    VJointSide side;
    side.gap = VZazor(index, gap, 0);
    side.coord = coord;
    side.dpp = dpp;
    return side;
}

VOverstepAnalysis Evaluation(double value)
{
    return VOverstepAnalysis(MakeTestOverstep(10, 11, value, 1));
}

TEST(ComplexJoint, PositionComesFromTheMeasuredSides)
{
    struct VCase
    {
        VJointSide left;
        VJointSide right;
        double coord;
        std::uint32_t dpp;
        std::int64_t index;
    };
    // With both sides measured the coordinate is their mean, (25.0 + 26.5) / 2 = 25.75, and the
    // index is (100 + 107) / 2 = 103.5 cut to 103, while dpp comes from the left side. A lone side
    // gives all three of its own values, and with no side the index is -1.
    const VCase cases[] = {
        {Side(100, 5, 25.0, 900), Side(107, 6, 26.5, 905), 25.75, 900, 103},
        {Side(100, 5, 25.0, 900), VJointSide(), 25.0, 900, 100},
        {VJointSide(), Side(107, 6, 26.5, 905), 26.5, 905, 107},
        {VJointSide(), VJointSide(), 0.0, 0, -1},
    };
    for (const VCase& c : cases)
    {
        const VComplexJoint joint(c.left, c.right);
        EXPECT_DOUBLE_EQ(joint.GetCoord(), c.coord);
        EXPECT_EQ(joint.GetDpp(), c.dpp);
        EXPECT_EQ(joint.GetIndex(), c.index);
        for (const std::int32_t side : {-1, 1})
        {
            // The counts below hold for a missing side too, so IsValid is what tells a measured
            // side from a default record.
            const VJointDefects& defects = joint.GetSideResult(side);
            EXPECT_EQ(defects.IsValid(), joint.HasSide(side));
            EXPECT_EQ(defects.lost_bolts, 1);
            EXPECT_EQ(defects.insuff_excess_ballast, 1);
            EXPECT_EQ(defects.deformed_head, 0);
        }
    }
}

TEST(ComplexJoint, GapValueIsTheOverstepOrTheSoundMeasuredGap)
{
    VJointSide faulty = Side(200, 9.6f, 50, 1);
    faulty.faulty = true;
    // The left gap of 12.4 reads back as the whole number 12. The right side has a gap of 9.6 but
    // is marked faulty, so its value is withheld and -1 stands for no value.
    VComplexJoint joint(Side(100, 12.4f, 25, 1), faulty);
    EXPECT_DOUBLE_EQ(joint.GetGapValue(-1), 12);
    EXPECT_FALSE(joint.HasGapValue(1));
    EXPECT_DOUBLE_EQ(joint.GetGapValue(1), -1);
    EXPECT_DOUBLE_EQ(joint.GetVerticalStep(1), -1);
    EXPECT_DOUBLE_EQ(VComplexJoint(VJointSide(), faulty).GetVerticalStep(-1), -1);

    // The first overstep of a side stays.
    joint.SetGapEvaluation(Evaluation(30), 1);
    joint.SetGapEvaluation(Evaluation(40), 1);
    // An overstep gives the side a value even though its own measurement is faulty.
    EXPECT_TRUE(joint.HasGapValue(1));
    EXPECT_DOUBLE_EQ(joint.GetGapValue(1), 30);
    EXPECT_DOUBLE_EQ(joint.GetPitValue(1), 0);
    // These getters throw on a miss, unlike the value getters above, which answer with a number.
    EXPECT_THROW(joint.GetEvaluation(1), std::out_of_range);
    EXPECT_THROW(joint.GetPicture(-1), std::out_of_range);
    // Any side but -1 is the right one.
    EXPECT_DOUBLE_EQ(joint.GetGapValue(2), 30);
}
} // namespace

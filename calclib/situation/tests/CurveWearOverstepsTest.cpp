// The wear oversteps of a curve, taken from the installed builder once per set of marks.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <stdexcept>

#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/situation/VCurveWearOverstepBuilder.h"
#include "calclib/situation/tests/CurveRideFixture.h"

namespace
{

// A wear overstep of the value at the coordinate that restricts the passenger speed.
class VWearAt : public VBasicOverstep
{
public:
    // The restriction covers passenger trains only, so a speed area read for that category can be
    // traced back to this overstep.
    VWearAt(double at, double wear, std::int32_t passenger)
    {
        coord = at;
        value = wear;
        speeds.SetSpeed(PassengerCategory, 120);
        restrictionSpeeds.SetSpeed(PassengerCategory, passenger);
    }
};

// Records what it is given and answers with its oversteps.
class VRecordingBuilder : public VCurveWearOverstepBuilder
{
public:
    VCurveWearOversteps GetWearOversteps(const std::deque<VKespParameterPtr>& frames, const VSituation&) const override
    {
        // The method is const, so the count and the frames are kept in mutable members.
        ++calls;
        given = frames;
        return answer;
    }

    VCurveWearOversteps answer;
    mutable int calls = 0;
    mutable std::deque<VKespParameterPtr> given;
};

class CurveWearOversteps : public CurveRide
{
protected:
    void SetUp() override
    {
        // The base goes first, as the ride has to exist before it can be filled.
        CurveRide::SetUp();
        // The measured peak rounds to 12 and the builder answers 9, so a result shows which source
        // it came from.
        Fill(PRM_UNI_WEAR, [](std::uint64_t i) { return i == 1150 ? 12.4 : 3.0; });
        builder->answer = {boost::make_shared<VWearAt>(1100, 9, 60)};
        SetCurveWearOverstepBuilder(builder);
    }
    // The builder is installed globally; without this, later tests would still reach it.
    void TearDown() override { SetCurveWearOverstepBuilder(nullptr); }

    std::shared_ptr<VRecordingBuilder> builder = std::make_shared<VRecordingBuilder>();
};

TEST_F(CurveWearOversteps, TheBuilderGetsTheFramesBetweenTheOuterMarksOnce)
{
    const VCurve curve = MakeMarkedCurve({{1000, 0}, {1050, 100}, {1250, 100}, {1300, 0}},
                                         {{990, 0}, {1050, 100}, {1250, 100}, {1310, 0}});
    const VCurveWearOversteps oversteps = curve.GetWearOversteps(*dataSet);
    ASSERT_EQ(oversteps.size(), 1u);
    EXPECT_EQ(oversteps[0], builder->answer[0]);
    // The level marks reach further out than the plan marks, so the range is 990 to 1310 m, both
    // ends included: 321 frames at 1 m.
    ASSERT_EQ(builder->given.size(), 321u);
    EXPECT_DOUBLE_EQ(builder->given.front()->absCoord, 990);
    EXPECT_DOUBLE_EQ(builder->given.back()->absCoord, 1310);
    // The frames lie in a curve of the curve's side.
    EXPECT_EQ(builder->given[160]->curveSign, 1);
    // Frame 160 of the range is 990 + 160 = 1150.
    EXPECT_EQ(builder->given[160]->pointNumber, 1150);

    // Every reader shares the one build.
    curve.GetWearOversteps(*dataSet);
    // Gives the builder's 9, not the measured 12, and uses the list that is already built.
    EXPECT_DOUBLE_EQ(curve.GetMaxWearOnElement(*dataSet, -1), 9);
    EXPECT_EQ(curve.GetSpeedAreasByWear(*dataSet, PassengerCategory, -1).at(0).speed, 60);
    EXPECT_EQ(builder->calls, 1);
}

TEST_F(CurveWearOversteps, ChangedOrCopiedCurvesBuildTheirOwn)
{
    VCurve curve = PassportCurve();
    curve.GetWearOversteps(*dataSet);
    // The copy starts without the cached list, so its first request is the second build.
    const VCurve copy = curve;
    copy.GetWearOversteps(*dataSet);
    EXPECT_EQ(builder->calls, 2);
    // An edit of the marks drops the cached list, so the same curve has to build again.
    curve.AddPlanMark(1400, 0);
    curve.GetWearOversteps(*dataSet);
    EXPECT_EQ(builder->calls, 3);
}

TEST_F(CurveWearOversteps, WithoutABuilderTheStatisticsGoByTheMeasuredWear)
{
    SetCurveWearOverstepBuilder(nullptr);
    const VCurve curve = PassportCurve();
    // Asking for the oversteps themselves fails without a builder, while the statistics below fall
    // back on the measured wear, 12.4 rounded to 12.
    EXPECT_THROW(curve.GetWearOversteps(*dataSet), std::runtime_error);
    EXPECT_DOUBLE_EQ(curve.GetMaxWearOnElement(*dataSet, -1), 12);
    EXPECT_EQ(curve.GetSpeedAreasByWear(*dataSet, PassengerCategory, -1),
              curve.GetSpeedAreas(*dataSet, PassengerCategory, -1));
}

} // namespace

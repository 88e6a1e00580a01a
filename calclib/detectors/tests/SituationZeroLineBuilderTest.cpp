// The zero-line creator of the chain with the builder over the track situation: the curves of a ride end up in
// the situation's level and plan zero lines.

#include <gtest/gtest.h>

#include "calclib/detectors/VCurveDetector.h"
#include "calclib/detectors/VSituationZeroLineBuilder.h"
#include "calclib/detectors/VZeroLineCreator.h"
#include "calclib/detectors/tests/FrameChainSupport.h"

namespace
{

// Runs before any test installs the process-wide situation.
TEST(SituationZeroLineBuilderInstance, NeedsAnInstalledSituation)
{
    ASSERT_FALSE(VSituation::IsInitialised());
    EXPECT_ANY_THROW(VSituationZeroLineBuilder{});
}

class SituationZeroLineBuilder : public testing::Test
{
protected:
    void SetUp() override { ResetChainOptions(); }
    void TearDown() override { ResetChainOptions(); }
};

// The frames through both curve detectors and the creator.
void RunChain(const std::vector<VKespParameterPtr>& frames, VZeroLineCreator& creator)
{
    VCurveDetector left(-1, false);
    VCurveDetector right(1, false);
    std::size_t out = 0;
    auto sink = MakeDataSink<VKespParameterPtr>([&](const VKespParameterPtr&) { ++out; });
    for (const auto& frame : frames)
    {
        left.Put(frame);
        PumpTo(left, right);
        PumpTo(right, creator);
        PumpTo(creator, sink);
    }
    FinishAndPump(left, right);
    FinishAndPump(right, creator);
    FinishAndPump(creator, sink);
    EXPECT_EQ(out, frames.size());
}

TEST_F(SituationZeroLineBuilder, EveryCurveOfTheRideGoesIntoTheSituationsZeroLines)
{
    // A right curve of R 800 and 90 mm at 2000-2420 m, a left one of R 600 at 6300-6720 m.
    const testkit::VSyntheticRide ride;
    const auto frames = ReadFrames(ride, {PRM_CURV, PRM_LEVEL, PRM_KURS, PRM_RICH_LEFT, PRM_RICH_RIGHT});
    for (const auto& f : frames)
    {
        f->means[0].curv = f->Slot(PRM_CURV);
        f->means[0].level = f->Slot(PRM_LEVEL);
        f->levelWeight = 1;
        f->levelWeightLeft = 1;
        f->levelWeightRight = 1;
    }
    VSituation& situation = VSituation::Instance();
    ASSERT_FALSE(situation.GetLevelZeroLineRef().HasPoints());
    VSituationZeroLineBuilder builder;
    VZeroLineCreator creator(builder);
    RunChain(frames, creator);

    const VZeroLine& level = situation.GetLevelZeroLineRef();
    const VZeroLine& plan = situation.GetPlanZeroLineRef();
    for (const testkit::VSyntheticCurve& curve : ride.GetCurves())
    {
        SCOPED_TRACE(curve.start);
        const double middle = curve.start + curve.transitionIn + curve.circle / 2;
        EXPECT_NEAR(level.GetValue(middle), curve.orientation * curve.level, 3);
        EXPECT_EQ(plan.GetSide(middle), curve.orientation);
        EXPECT_NEAR(level.GetValue(curve.start - 50), 0, 1);
        // The tags are the frames' numbers in the ride.
        const std::size_t peak = level.FindSegment(middle).left;
        EXPECT_NEAR(level.GetTag(peak), ride.GetFrame(level.GetPoint(peak).x), 1);
    }
}

} // namespace

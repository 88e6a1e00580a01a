// A synthetic ride file through the evaluation network: frames in, rated kilometres out.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/kmscore/VRideEvaluation.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VWidenOverstep.h"
#include "calclib/overstep/VZazorOverstep.h"
#include "calclib/situation/tests/SituationTestSupport.h"

namespace
{
// Counts the frames that pass it.
class VFrameCounter : public VQueuedDataProcessor<VKespParameterPtr, VKespParameterPtr>
{
public:
    // Keeps a reference, so the counter must outlive the network and must not move in memory.
    explicit VFrameCounter(std::size_t& count) : count(count) {}
    void Put(const VKespParameterPtr& frame) override
    {
        ++count;
        // Passing the frame on keeps the stages behind this one fed; the counter only observes.
        Emit(frame);
    }

private:
    std::size_t& count;
};

// Collects what it is given.
class VOverstepList : public VDataIn<VBasicOverstepPtr>
{
public:
    void Put(const VBasicOverstepPtr& overstep) override { oversteps.push_back(overstep); }
    std::vector<VBasicOverstepPtr> oversteps;
};

// Builds a ride with one known defect, writes it to a temporary folder, reads it back as a data
// set and installs its passport data, so each test starts from a ride that went through the real
// file format.
class RideEvaluation : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallDefaultDetectOptions();
        VCalcOptions::SetInitialized();
        // The defect has to be added before Write, since the network sees only what is read back
        // from the file.
        ride.AddDefect({PRM_WIDTH, 2600, 8, 22});
        const auto path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        // A fatal failure in SetUp keeps the test body from running on a data set that did not
        // open.
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read)) << data.GetLastError();
        // The results of these loads are not checked; only the coordinate channel after them is
        // required for the test to go on.
        for (std::int32_t code : testkit::VSyntheticRide::MeasuredCodes())
            data.Load(code);
        ASSERT_TRUE(data.Load(PRM_ABS_COORD));
        // Filled before it is installed; Run also passes this same member with each frame it
        // reads.
        ride.FillAprinfo(aprinfo);
        VSituation::Install(aprinfo);
    }

    // Every kilometre the network releases, while the ride streams and after its end.
    std::vector<VKESPKmDataPtr> Run(VRideEvaluation& network)
    {
        std::vector<VKESPKmDataPtr> kms;
        for (std::uint64_t i = 0; i < data.GetFrameCount(); ++i)
        {
            // Kilometres are taken as soon as HasData reports them, so the output is drained while
            // the ride is still streaming.
            network.Put(data.GetFrameRecord(aprinfo, i));
            for (; network.HasData(); network.Pop())
                kms.push_back(network.Front());
        }
        // The flush marks the end of input. The loop after it asks IsEmpty instead of HasData, to
        // take whatever is still in the network.
        network.Flush();
        for (; !network.IsEmpty(); network.Pop())
            kms.push_back(network.Front());
        return kms;
    }

    // The synthetic ride records the standard gauge channel only.
    VScopedDetectOption width{L"WIDTH_SOURCE", L"стандарт"};
    TempFolder folder;
    testkit::VSyntheticRide ride;
    VDataSet data;
    VAprinfo aprinfo;
};

std::vector<VBasicOverstepPtr> WideningsNear(const std::vector<VBasicOverstepPtr>& oversteps, double at)
{
    // The distance is taken both ways and includes its limit: for 2600 it accepts coordinates from
    // 2590 to 2610.
    std::vector<VBasicOverstepPtr> found;
    for (const VBasicOverstepPtr& o : oversteps)
        if (o->GetTypeCode() == static_cast<int>(WIDEN_TYPE) && std::fabs(o->GetCoord() - at) <= 10)
            found.push_back(o);
    return found;
}
} // namespace

TEST_F(RideEvaluation, EveryKilometreLeavesOnceInOrderWithItsOversteps)
{
    // Both ways of handling curves must give the same kilometres and the same widening, so each
    // pass builds its own tap and network over the one data set.
    for (const bool wholeCurves : {true, false})
    {
        SCOPED_TRACE(wholeCurves);
        // Declared before the network, which gets its address through the setup, so the tap is
        // destroyed after it.
        VOverstepList tap;
        VRideEvaluationSetup setup;
        setup.wholeCurveKmProcessor = wholeCurves;
        setup.overstepTap = &tap;
        VRideEvaluation network(setup);
        const auto kms = Run(network);
        // Fatal, because the loop below indexes the expected kilometres by the position of the
        // released ones.
        ASSERT_EQ(kms.size(), ride.GetKilometres().size());
        for (std::size_t i = 0; i < kms.size(); ++i)
            EXPECT_EQ(kms[i]->km, ride.GetKilometres()[i].km);

        // 22 mm over the 1520 mm gauge at 120 km/h: a degree-3 widening on km 102, which the tap saw first.
        const auto tapped = WideningsNear(tap.oversteps, 2600);
        ASSERT_EQ(tapped.size(), 1U);
        EXPECT_EQ(tapped.front()->GetDegree(), 3U);
        EXPECT_EQ(tapped.front()->GetValue(), 1542);
        const auto inKm = WideningsNear(kms.at(2)->CopyOversteps(), 2600);
        ASSERT_EQ(inKm.size(), 1U);
        // Compares pointers: the kilometre holds the very record that the tap saw, not an equal
        // copy.
        EXPECT_EQ(inKm.front(), tapped.front());
    }
}

TEST_F(RideEvaluation, TheOwnersStagesSeeEveryFrameAtTheirPoints)
{
    std::vector<VFrameChainPoint> points;
    // Sized up front, because the stages keep references to its elements and growing the vector
    // could move them.
    std::vector<std::size_t> counts(3, 0);
    VRideEvaluationSetup setup;
    setup.addStages = [&](VFrameChainPoint point, VFrameChain& chain)
    {
        points.push_back(point);
        // The point has just been appended, so the first call gets counts[0] and the third
        // counts[2].
        chain.AddProcessor(std::make_shared<VFrameCounter>(counts[points.size() - 1]));
    };
    VRideEvaluation network(setup);
    // Checked before any frame is put in: the constructor itself calls addStages, once per point
    // and in this order.
    EXPECT_EQ(points, (std::vector<VFrameChainPoint>{VFrameChainPoint::Head, VFrameChainPoint::AfterMeans,
                                                     VFrameChainPoint::AfterJoints}));
    Run(network);
    for (std::size_t count : counts)
        EXPECT_EQ(count, data.GetFrameCount());
}

TEST(RideEvaluationEnd, ARunOfClosedJointsOpenAtTheEndOfTheRideIsJudged)
{
    InstallDefaultDetectOptions();
    VCalcOptions::SetInitialized();
    VScopedDetectOption width(L"WIDTH_SOURCE", L"стандарт");
    // This test builds its own ride instead of using the fixture, because the defects depend on
    // the joint positions and must be in place before the file is written.
    testkit::VSyntheticRide ride;
    // The last five joints of the left rail closed, up to the end of the data.
    const auto joints = ride.GetJointFrames(-1);
    // The size is unsigned, so with fewer than five joints the subtraction below would wrap
    // around.
    ASSERT_GE(joints.size(), 5U);
    for (std::size_t i = joints.size() - 5; i < joints.size(); ++i)
        ride.AddDefect({PRM_ZAZOR_LEFT, ride.GetCoord(joints[i]), 1, 0});
    TempFolder folder;
    const auto path = folder.Path() / testkit::RideFileName;
    ride.Write(path);
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    for (std::int32_t code : testkit::VSyntheticRide::MeasuredCodes())
        data.Load(code);
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    VSituation::Install(aprinfo);
    VOverstepList tap;
    VRideEvaluationSetup setup;
    setup.overstepTap = &tap;
    VRideEvaluation network(setup);
    for (std::uint64_t i = 0; i < data.GetFrameCount(); ++i)
    {
        // The kilometres are popped and thrown away; the tap alone gives the result.
        network.Put(data.GetFrameRecord(aprinfo, i));
        for (; network.HasData(); network.Pop())
        {
        }
    }
    // No open joint follows the five closed ones, so nothing in the data ends the run and it has
    // to be judged by the end of the ride.
    network.Flush();
    for (; !network.IsEmpty(); network.Pop())
    {
    }
    std::size_t closed = 0;
    for (const VBasicOverstepPtr& o : tap.oversteps)
        if (o->GetTypeCode() == static_cast<int>(ZERO_ZAZOR_LEFT_TYPE))
        {
            ++closed;
            // Allows the overstep to lie up to 1 m before the first of the five closed joints.
            EXPECT_GE(o->GetCoord(), ride.GetCoord(joints[joints.size() - 5]) - 1);
        }
    // The five joints form one run and give one overstep, not five.
    EXPECT_EQ(closed, 1U);
}

// A kilometre leaves the evaluation network only with every overstep that belongs to it, however long the
// detectors could have held one back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/kmscore/VRideEvaluation.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/overstep/VZazorOverstep.h"
#include "calclib/situation/tests/SituationTestSupport.h"

namespace
{
class VOverstepList : public VDataIn<VBasicOverstepPtr>
{
public:
    void Put(const VBasicOverstepPtr& overstep) override { oversteps.push_back(overstep); }
    std::vector<VBasicOverstepPtr> oversteps;
};

bool IsPit(const VBasicOverstepPtr& o)
{
    return o->GetTypeCode() == static_cast<int>(PIT_LEFT_TYPE);
}

struct VEvaluatedRide
{
    std::vector<VKESPKmDataPtr> kms;
    // Every overstep the aggregators released.
    std::vector<VBasicOverstepPtr> released;
    std::vector<std::string> errors;
};

// The ride written as a ride file, loaded and its frames from the first given on run one by one, in the order the
// ride was driven, through the evaluation network, the kilometres taken as they come; the log errors include those
// of the network's end.
VEvaluatedRide Evaluate(const testkit::VSyntheticRide& ride, std::uint64_t firstFrame = 0)
{
    TempFolder folder;
    const auto path = folder.Path() / testkit::RideFileName;
    ride.Write(path);
    VDataSet data;
    if (!data.Open(platform::ToWide(path), VFileOpenMode::Read))
        throw std::runtime_error("the ride file does not open");
    for (std::int32_t code : testkit::VSyntheticRide::MeasuredCodes())
        data.Load(code);
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    VSituation::Install(aprinfo);

    VLogCapture log;
    VOverstepList tap;
    VEvaluatedRide result;
    {
        VRideEvaluationSetup setup;
        setup.overstepTap = &tap;
        VRideEvaluation network(setup);
        const std::uint64_t n = data.GetFrameCount();
        for (std::uint64_t i = firstFrame; i < n; ++i)
        {
            network.Put(data.GetFrameRecord(aprinfo, ride.IsDrivenBackwards() ? n - 1 - i + firstFrame : i));
            for (; network.HasData(); network.Pop())
                result.kms.push_back(network.Front());
        }
        network.Flush();
        for (; !network.IsEmpty(); network.Pop())
            result.kms.push_back(network.Front());
    }
    result.released = tap.oversteps;
    result.errors = log.Texts(LogLevelError);
    return result;
}

std::size_t OverstepsInKms(const VEvaluatedRide& run)
{
    std::size_t n = 0;
    for (const VKESPKmDataPtr& km : run.kms)
        n += km->CopyOversteps().size();
    return n;
}

void ExpectNothingUnplaced(const VEvaluatedRide& run)
{
    EXPECT_EQ(OverstepsInKms(run), run.released.size());
    for (const std::string& line : run.errors)
        EXPECT_EQ(line.find("Не обработано отступление"), std::string::npos) << line;
}
} // namespace

// Pits of the left rail on a rail that is flat everywhere else: after the last one no further extremum comes, so
// its far flank ends no wave until the end of the ride, while the kilometres behind it are whole as soon as the
// ride has entered the next one. Each pit reaches its kilometre, and nothing is left over.
TEST(KmRelease, AnOverstepAfterWhichTheRailStaysFlatReachesItsKilometre)
{
    InstallDefaultDetectOptions();
    VCalcOptions::SetInitialized();
    VScopedDetectOption width(L"WIDTH_SOURCE", L"стандарт");
    testkit::VSyntheticRide ride;
    const std::vector<double> pits{1500, 3500};
    for (const double at : pits)
        ride.AddDefect({PRM_PIT_LEFT, at, 4, 30});
    const VEvaluatedRide run = Evaluate(ride);
    ASSERT_EQ(run.kms.size(), ride.GetKilometres().size());
    // The two pits are alike, and so are their oversteps, each in its own kilometre.
    std::vector<std::ptrdiff_t> pitsFound;
    for (const double at : pits)
    {
        const auto found = run.kms.at(static_cast<std::size_t>(at / 1000))->CopyOversteps();
        pitsFound.push_back(std::count_if(found.begin(), found.end(),
                                          [at](const VBasicOverstepPtr& o)
                                          { return IsPit(o) && std::fabs(o->GetCoord() - at) < 5; }));
    }
    EXPECT_GT(pitsFound[0], 0);
    EXPECT_EQ(pitsFound[1], pitsFound[0]);
    ExpectNothingUnplaced(run);
}

// Closed joints over many kilometres: the run stays open in its detector until the first open joint, long after the
// kilometres it began in would have been released, and its overstep lies at the run's middle. The kilometres wait
// for it, in either direction of travel.
TEST(KmRelease, ARunOfClosedJointsOverSeveralKilometresReachesTheKilometreOfItsMiddle)
{
    struct Case
    {
        std::int32_t side;
        double from; // m, the first closed joint
        double to;   // m, the last one
        bool backwards;
        std::uint32_t type;
        std::int32_t km; // the kilometre of the run's middle
        std::size_t joints;
    };
    // Left joints lie at 10 m + 25 m·k, right ones at 15 m + 25 m·k; kilometre 104 runs from 4000 to 5100 m,
    // 105 from 5100 to 6100 m.
    const std::vector<Case> cases = {
        // 10 to 8010 m: middle 4010 m.
        {-1, 10, 8010, false, ZERO_ZAZOR_LEFT_TYPE, 104, 321},
        // Driven from 9015 down to 2015 m: middle 5515 m.
        {1, 2015, 9015, true, ZERO_ZAZOR_RIGHT_TYPE, 105, 281},
    };
    InstallDefaultDetectOptions();
    VCalcOptions::SetInitialized();
    VScopedDetectOption width(L"WIDTH_SOURCE", L"стандарт");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.km);
        testkit::VSyntheticRide ride;
        ride.SetDrivenBackwards(c.backwards);
        for (double joint = c.from; joint <= c.to; joint += 25)
            ride.AddDefect({c.side < 0 ? PRM_ZAZOR_LEFT : PRM_ZAZOR_RIGHT, joint, 1, 0});
        // From 2 m on: the gauge-channel correlation finding of the whole ride lies 1 m before the greater of its
        // ends, which on a ride that ends at 0 m lies outside the passport.
        const VEvaluatedRide run = Evaluate(ride, ride.GetFrame(2));
        ASSERT_EQ(run.kms.size(), ride.GetKilometres().size());
        std::vector<VBasicOverstepPtr> found;
        for (const VKESPKmDataPtr& km : run.kms)
            for (const VBasicOverstepPtr& o : km->CopyOversteps())
                if (o->GetTypeCode() == static_cast<int>(c.type))
                {
                    EXPECT_EQ(km->km, c.km);
                    found.push_back(o);
                }
        ASSERT_EQ(found.size(), 1U);
        EXPECT_DOUBLE_EQ(found[0]->GetValue(), static_cast<double>(c.joints));
        EXPECT_NEAR(found[0]->GetCoord(), (c.from + c.to) / 2, 1);
        ExpectNothingUnplaced(run);
    }
}

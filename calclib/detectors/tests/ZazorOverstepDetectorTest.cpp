#include <gtest/gtest.h>

#include <vector>

#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/detectors/VChainDetectorFactory.h"
#include "calclib/detectors/VZazorOverstepDetector.h"
#include "calclib/detectors/tests/DetectorTestSupport.h"
#include "calclib/detectors/tests/FrameChainSupport.h"
#include "calclib/overstep/VZazorOverstep.h"

using testkit::VSyntheticDefect;
using testkit::VSyntheticRide;

namespace
{
VRailGapSample Sample(double coord, double gap, double temperature = 20, std::uint8_t corrupt = 0)
{
    VRailGapSample sample;
    sample.gap.InitFlagged(coord, gap, corrupt);
    sample.temperature.Init(coord, temperature);
    return sample;
}

// The gap points of the rail from the ride file, one per frame (-1 where the frame holds no joint), each with a
// rail temperature.
std::vector<VRailGapSample> GapSamples(const VSyntheticRide& ride, std::int32_t code, double temperature = 20)
{
    TempFolder folder;
    const std::filesystem::path path = folder.Path() / "ride.c4f";
    ride.Write(path);
    VDataSet data;
    data.Open(platform::ToWide(path), VFileOpenMode::Read);
    if (!data.Load(PRM_ABS_COORD) || !data.Load(code))
        throw std::runtime_error("the synthetic ride does not load");
    const VZazorList& joints = data.GetZazorList(code);
    std::vector<VRailGapSample> samples;
    for (std::uint64_t i = 0; i < ride.GetFrameCount(); ++i)
    {
        const double coord = data.GetAbsCoord().GetItem(i);
        const std::int64_t at = joints.FindByIndex(i);
        if (at < 0)
            samples.push_back(Sample(coord, -1, temperature));
        else
        {
            const VZazor& joint = joints.GetItem(static_cast<std::uint64_t>(at));
            samples.push_back(Sample(coord, joint.GetValue(), temperature, joint.corrupt));
        }
    }
    return samples;
}

// Every test runs with the detection options as a program loads them.
class VChainOptions : public testing::Environment
{
public:
    void SetUp() override { ResetChainOptions(); }
};
const auto* const chainOptions = testing::AddGlobalTestEnvironment(new VChainOptions);

template <typename Node> std::vector<VBasicOverstepPtr> RunGaps(Node& node, const std::vector<VRailGapSample>& samples)
{
    std::vector<VBasicOverstepPtr> out;
    for (const VRailGapSample& sample : samples)
        node.Put(sample);
    node.Clear();
    node.Flush();
    while (!node.IsEmpty())
    {
        out.push_back(node.Front());
        node.Pop();
    }
    return out;
}
} // namespace

// At 120 km/h a gap above 24 mm is an overstep, above 20 mm near a switch of the rail. The left rail's joints lie
// at 10 m and every 25 m on; a defect opens the joint nearest to it.
TEST(ZazorOverstepDetector, WideGapsAlongTheRideAreOversteps)
{
    VSyntheticRide ride = StraightRide();
    for (auto [at, gap] :
         std::vector<std::pair<double, float>>{{10, 27}, {1010, 25}, {2010, 24}, {3010, 22}, {4010, 40}, {9985, 30}})
        ride.AddDefect(VSyntheticDefect{PRM_ZAZOR_LEFT, at, 1, gap});
    VFixedDetectorSituation situation;
    situation.leftSwitches = {3014};
    VZazorOverstepDetector detector(-1, situation, situation);
    const auto found = RunGaps(detector, GapSamples(ride, PRM_ZAZOR_LEFT));
    const std::vector<std::pair<double, double>> expected{{10, 27}, {1010, 25}, {3010, 22}, {4010, 40}, {9985, 30}};
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(found[i]->GetTypeCode(), static_cast<int>(ZAZOR_LEFT_TYPE));
        EXPECT_NEAR(found[i]->GetCoord(), expected[i].first, 1);
        EXPECT_EQ(found[i]->GetValue(), expected[i].second);
    }
}

TEST(ZazorOverstepDetector, ClosedOrCorruptGapsAreNoOversteps)
{
    VFixedDetectorSituation situation;
    VZazorOverstepDetector detector(1, situation, situation);
    EXPECT_TRUE(RunGaps(detector, {Sample(100, 0), Sample(125, 40, 20, 1), Sample(150, -1)}).empty());
}

TEST(ZeroZazorOverstepDetector, RunsOfClosedJoints)
{
    struct Case
    {
        const char* name;
        std::vector<VRailGapSample> samples;
        std::size_t count; // 0: no overstep
        double first, last; // the run's coordinates
    };
    const std::vector<Case> cases{
        {"two joints 25 m apart", {Sample(100, 0), Sample(125, 0), Sample(150, 8)}, 2, 100, 125},
        {"three readings of one joint", {Sample(100, 0), Sample(101, 0), Sample(102, 0), Sample(125, 8)}, 0, 0, 0},
        {"four readings",
         {Sample(100, 0), Sample(101, 0), Sample(102, 0), Sample(103, 0), Sample(125, 8)},
         4,
         100,
         103},
        {"a hot rail", {Sample(100, 0, 50), Sample(125, 0, 50), Sample(150, 8)}, 0, 0, 0},
        {"joints 30 m apart", {Sample(100, 0), Sample(130, 0), Sample(160, 0), Sample(190, 8)}, 0, 0, 0},
        {"five joints 30 m apart",
         {Sample(100, 0), Sample(130, 0), Sample(160, 0), Sample(190, 0), Sample(220, 0), Sample(250, 8)},
         0,
         0,
         0},
        {"a corrupt reading", {Sample(100, 0), Sample(125, 0, 20, 1), Sample(150, 8)}, 0, 0, 0},
        // Still open when the ride ends: closed there.
        {"at the end of the ride", {Sample(100, 8), Sample(125, 0), Sample(150, 0), Sample(175, 0)}, 3, 125, 175},
    };
    VFixedDetectorSituation situation;
    // The same joints met on a ride towards falling coordinates give the same runs.
    for (const double direction : {1.0, -1.0})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << (direction > 0 ? ", rising" : ", falling"));
            const auto mirror = [direction](double x) { return 5000 + direction * x; };
            std::vector<VRailGapSample> samples = c.samples;
            for (VRailGapSample& sample : samples)
                sample.gap.coord = sample.temperature.coord = mirror(sample.gap.coord);
            VZeroZazorOverstepDetector detector(-1, situation);
            const auto found = RunGaps(detector, samples);
            ASSERT_EQ(found.size(), c.count ? 1u : 0u);
            if (c.count)
            {
                EXPECT_EQ(found[0]->GetTypeCode(), static_cast<int>(ZERO_ZAZOR_LEFT_TYPE));
                EXPECT_EQ(found[0]->GetValue(), c.count);
                EXPECT_EQ(found[0]->GetStart(), mirror(c.first));
                EXPECT_EQ(found[0]->GetEnd(), mirror(c.last));
            }
        }
}

TEST(ZeroZazorOverstepDetector, ClosedJointsOfARideFile)
{
    VSyntheticRide ride = StraightRide();
    // The right rail's joints lie at 15 m and every 25 m on.
    for (double at : {2015.0, 2040.0, 2065.0})
        ride.AddDefect(VSyntheticDefect{PRM_ZAZOR_RIGHT, at, 1, 0});
    VFixedDetectorSituation situation;
    VZeroZazorOverstepDetector detector(1, situation);
    const auto found = RunGaps(detector, GapSamples(ride, PRM_ZAZOR_RIGHT));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->GetTypeCode(), static_cast<int>(ZERO_ZAZOR_RIGHT_TYPE));
    EXPECT_NEAR(found[0]->GetStart(), 2015, 1);
    EXPECT_NEAR(found[0]->GetEnd(), 2065, 1);
}

// The rail temperature that a gap overstep states is the measured one; a ride without the temperature channel
// states none (its frames carry a corrupt temperature), where one with it states the degrees.
TEST(ZazorOverstepDetector, TheTemperatureCommentNeedsAMeasuredTemperature)
{
    VSyntheticRide ride; // its passport speeds, 120/80 km/h there
    ride.AddDefect(VSyntheticDefect{PRM_ZAZOR_LEFT, 1010, 1, 40});
    const auto frames = ReadFrames(ride, {PRM_ZAZOR_LEFT});
    ASSERT_TRUE(frames[0]->Slot(PRM_TEMP_LEFT).corrupt);
    VRideDetectorSituation lookups(VSituation::Instance());
    VChainDetectorFactory factory(lookups);
    const auto comments = [&](const std::vector<VKespParameterPtr>& ride)
    {
        const auto detector = factory.MakeExtraDetector({VExtraDetector::Zazor, -1});
        std::vector<std::vector<std::wstring>> found;
        for (const auto& overstep : RunFrames(*detector, ride))
            found.push_back(overstep->GetComments());
        return found;
    };
    EXPECT_EQ(comments(frames), (std::vector<std::vector<std::wstring>>{{}}));
    for (const auto& frame : frames)
    {
        frame->Slot(PRM_TEMP_LEFT).value = 12.4f;
        frame->Slot(PRM_TEMP_LEFT).corrupt = false;
    }
    EXPECT_EQ(comments(frames), (std::vector<std::vector<std::wstring>>{{L"12°C"}}));
}

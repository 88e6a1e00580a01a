// A ride file through the evaluation network: the frame chain, then the three aggregators with the detectors of
// the ride's situation.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <string>
#include <vector>

#include "calclib/detectors/VChainDetectorFactory.h"
#include "calclib/detectors/VGeometryOverstepDetector.h"
#include "calclib/detectors/tests/FrameChainSupport.h"
#include "calclib/kmscore/VRideEvaluation.h"
#include "calclib/overstep/VAnpOverstep.h"
#include "calclib/overstep/VCurveInfoOverstep.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/overstep/VRichOverstep.h"
#include "calclib/overstep/VWidenOverstep.h"

using testkit::VSyntheticRide;

namespace
{
class DetectorChain : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetChainOptions();
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        // The synthetic ride measures the gauge in the standard channel only.
        SetDetectOption(L"WIDTH_SOURCE", L"стандарт");
    }
    void TearDown() override { ResetChainOptions(); }
};

class VOverstepList : public VDataIn<VBasicOverstepPtr>
{
public:
    void Put(const VBasicOverstepPtr& overstep) override { oversteps.push_back(overstep); }
    std::vector<VBasicOverstepPtr> oversteps;
};

// The oversteps the aggregators release over the ride, in the order they leave, then at the end of data. Each run
// starts from the given situation (the chain adds the zero lines of the curves it finds to the process-wide one)
// and takes fresh copies of the frames, which the chain's stages write into.
std::vector<VBasicOverstepPtr> RunChain(const std::vector<VKespParameterPtr>& frames, const VSituation& start)
{
    VSituation::Instance() = start;
    VOverstepList out;
    VRideEvaluationSetup setup;
    setup.overstepTap = &out;
    VRideEvaluation network(setup);
    for (const VKespParameterPtr& frame : frames)
    {
        network.Put(std::make_shared<VKespParameter>(*frame));
        for (; network.HasData(); network.Pop())
        {
        }
    }
    network.Flush();
    for (; !network.IsEmpty(); network.Pop())
    {
    }
    return out.oversteps;
}

std::vector<std::wstring> Descriptions(const std::vector<VBasicOverstepPtr>& oversteps)
{
    std::vector<std::wstring> lines;
    for (const VBasicOverstepPtr& o : oversteps)
        lines.push_back(o->GetDescription() + L" " + std::to_wstring(o->GetTypeCode()));
    return lines;
}

// The oversteps of the type within 10 m of the coordinate.
std::vector<VBasicOverstepPtr> Near(const std::vector<VBasicOverstepPtr>& oversteps,
                                    std::initializer_list<std::uint32_t> types, double at)
{
    std::vector<VBasicOverstepPtr> found;
    for (const VBasicOverstepPtr& o : oversteps)
        if (std::find(types.begin(), types.end(), static_cast<std::uint32_t>(o->GetTypeCode())) != types.end() &&
            std::fabs(o->GetCoord() - at) <= 10)
            found.push_back(o);
    return found;
}
} // namespace

TEST_F(DetectorChain, DefectsAtKnownPlacesGiveTheirOverstepsTheSameEveryRun)
{
    VSyntheticRide ride;
    ride.AddDefect({PRM_WIDTH, 2600, 8, 22});
    ride.AddDefect({PRM_PIT_LEFT, 3500, 6, 30});
    ride.AddDefect({PRM_RICH_RIGHT, 5600, 12, 40});
    // A widening in the ride's last metres.
    ride.AddDefect({PRM_WIDTH, 10090, 8, 22});
    const auto frames = ReadFrames(
        ride, {PRM_WIDTH, PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_LEVEL, PRM_CURV, PRM_KURS});
    const VSituation start = VSituation::Instance();
    const auto first = RunChain(frames, start);
    const auto second = RunChain(frames, start);
    EXPECT_EQ(Descriptions(first), Descriptions(second));

    // 22 mm over the 1520 mm gauge: degree 3 at 120 km/h, degree 2 at 100 km/h in the ride's last metres.
    const auto widening = Near(first, {WIDEN_TYPE}, 2600);
    ASSERT_EQ(widening.size(), 1U);
    EXPECT_EQ(widening.front()->GetDegree(), 3U);
    EXPECT_EQ(widening.front()->GetValue(), 1542);
    const auto atEnd = Near(first, {WIDEN_TYPE}, 10090);
    ASSERT_EQ(atEnd.size(), 1U);
    EXPECT_EQ(atEnd.front()->GetDegree(), 2U);

    // A bump is a wave on each of its flanks; the rail is flat after each bump, and the selector keeps the worst of
    // the two all the same.
    const auto pit = Near(first, {PIT_LEFT_TYPE}, 3500);
    ASSERT_EQ(pit.size(), 1U);
    for (const VBasicOverstepPtr& o : pit)
    {
        EXPECT_EQ(o->GetDegree(), 4U);
        EXPECT_EQ(o->GetValue(), 30);
    }
    const auto rich = Near(first, {RICH_TYPE, RICH_OTHER_RAIL_TYPE}, 5600);
    ASSERT_EQ(rich.size(), 1U);
    for (const VBasicOverstepPtr& o : rich)
        EXPECT_EQ(o->GetDegree(), 3U);
    // Nothing but these defects breaks a degree norm of the main geometry.
    for (const VBasicOverstepPtr& o : first)
        if (o->GetGroup() == OVERSTEP_GROUP_MAIN && o->GetDegree() >= 2)
        {
            const double x = o->GetCoord();
            EXPECT_TRUE(std::fabs(x - 2600) < 20 || std::fabs(x - 3500) < 20 || std::fabs(x - 5600) < 20 ||
                        std::fabs(x - 10090) < 20)
                << "at " << x << " type " << o->GetTypeCode();
        }
}

namespace
{
// The zero lines of the ride's right curve (R 800, 90 mm, transitions of 60 m from 2000 m), plan in rich units.
void SetCurveZeroLines()
{
    const double plan = 50000.0 / 800 / 1.4017381553125878;
    VSituation& situation = VSituation::Instance();
    situation.SetPlanZeroLine({{0, 0}, {2000, 0}, {2060, plan}, {2360, plan}, {2420, 0}, {10100, 0}});
    situation.SetLevelZeroLine({{0, 0}, {2000, 0}, {2060, 90}, {2360, 90}, {2420, 0}, {10100, 0}});
}
} // namespace

TEST_F(DetectorChain, TheRideSituationAnswersTheCurveChecks)
{
    VSyntheticRide ride;
    // The chain finds the right curve (R 800, 90 mm, circle 2060 to 2360 m) and the left one (R 600, 120 mm, from
    // 6300 m) and builds their zero lines. 120 km/h leaves 0.84 m/s² unbalanced on the right curve.
    const auto frames = ReadFrames(
        ride, {PRM_WIDTH, PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_LEVEL, PRM_CURV, PRM_KURS});
    const VSituation start = VSituation::Instance();
    const auto first = RunChain(frames, start);
    EXPECT_EQ(Descriptions(first), Descriptions(RunChain(frames, start)));

    const auto inRightCircle = [](const VBasicOverstepPtr& o) { return o->GetCoord() > 2060 && o->GetCoord() < 2360; };
    const auto inLeftCurve = [](const VBasicOverstepPtr& o) { return o->GetCoord() > 6300 && o->GetCoord() < 6800; };
    // Each curve has its information record; only the right one has oversteps to summarise.
    for (std::uint32_t type : {CURVE_INFO_TYPE, SUMMARY_CURVE_TYPE})
    {
        SCOPED_TRACE(type);
        std::vector<VBasicOverstepPtr> found;
        std::copy_if(first.begin(), first.end(), std::back_inserter(found),
                     [type](const VBasicOverstepPtr& o) { return o->GetTypeCode() == static_cast<int>(type); });
        ASSERT_EQ(found.size(), type == CURVE_INFO_TYPE ? 2U : 1U);
        EXPECT_TRUE(inRightCircle(found[0]));
        if (type == CURVE_INFO_TYPE)
        {
            EXPECT_TRUE(inLeftCurve(found[1]));
        }
    }
    std::size_t average = 0;
    for (const VBasicOverstepPtr& o : first)
        if (o->GetTypeCode() == static_cast<int>(ANP_AVERAGE_TYPE))
        {
            ++average;
            EXPECT_TRUE(inRightCircle(o));
            EXPECT_TRUE(o->HasRestriction());
            EXPECT_NEAR(o->GetValue(), 14400 * 62.5 / 650000 - 0.0061 * 90, 0.02);
        }
    EXPECT_GE(average, 1U);
}

TEST_F(DetectorChain, TheFactoryMakesEveryRowOfEveryTable)
{
    const auto frames = ReadFrames(VSyntheticRide(), {PRM_WIDTH});
    VRideDetectorSituation lookups(VSituation::Instance());
    VChainDetectorFactory factory(lookups);
    SetDetectOption(L"INSTRUCTION", L"ЦП-617");
    SetDetectOption(L"SHOW_PK_CORRUPT", L"Да");
    SetDetectOption(L"DETECT_LEVEL_ON_STRAIGHT", L"Да");
    {
        const VGeometryOverstepDetector geometry(factory);
        EXPECT_FALSE(geometry.GetTable().channelState.empty());
        EXPECT_EQ(geometry.GetTable().groups.size(), 7U);
    }
    for (const wchar_t* gate :
         {L"USE_ZAZOR_LEFT", L"USE_MAG_ZAZOR_LEFT", L"DETECT_ZERO_ZAZOR", L"USE_WEAR_LEFT", L"USE_CANTING_LEFT_PPR",
          L"USE_NPK_RIGHT_PPR", L"USE_GRADIENT", L"APPLY_PLAN_PROFILE_OVERSTEPS"})
        SetDetectOption(gate, L"Да");
    const VExtraOverstepDetector extra(factory);
    EXPECT_GE(extra.GetTable().detectors.size(), 5U);
    SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    const VExtraOverstepDetector extra436(factory);
    const VServiceOverstepDetector service(factory);
    EXPECT_EQ(service.GetTable().size(), 4U);
}

TEST_F(DetectorChain, UnderCp617TheRideRunsThroughItsOwnDetectors)
{
    SetDetectOption(L"INSTRUCTION", L"ЦП-617");
    VSyntheticRide ride;
    ride.AddDefect({PRM_WIDTH, 2600, 8, 30});
    for (double x : {3500.0, 3510.0, 3520.0})
    {
        ride.AddDefect({PRM_PIT_LEFT, x, 4, 30});
        ride.AddDefect({PRM_PIT_RIGHT, x + 1, 4, 30});
    }
    const auto frames = ReadFrames(
        ride, {PRM_WIDTH, PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_LEVEL, PRM_CURV, PRM_KURS});
    const VSituation start = VSituation::Instance();
    const auto first = RunChain(frames, start);
    EXPECT_EQ(Descriptions(first), Descriptions(RunChain(frames, start)));
    EXPECT_EQ(Near(first, {WIDEN_TYPE}, 2600).size(), 1U);
    EXPECT_EQ(Near(first, {PIT_GROUP_TYPE}, 3510).size(), 1U);
}

TEST_F(DetectorChain, TheRideSituationAnswersByItsPassportAndZeroLines)
{
    ReadFrames(VSyntheticRide(), {PRM_WIDTH});
    SetCurveZeroLines();
    VRideDetectorSituation lookups(VSituation::Instance());
    // The right curve: transitions of kind 2 around a circle of kind 3, side +1; straights of kind 1 off it.
    EXPECT_EQ(lookups.GetCurvePlanSide(2200), 1);
    EXPECT_EQ(lookups.GetCurveLevelSide(2030), 1);
    EXPECT_EQ(lookups.GetCurvePlanSide(3000), 0);
    EXPECT_EQ(lookups.GetCurvePlanKind(2030), 2);
    EXPECT_EQ(lookups.GetCurveLevelKind(2200), 3);
    EXPECT_EQ(lookups.GetCurvePlanKind(3000), 1);
    EXPECT_EQ(lookups.CountPlanZeroLinePoints(zel::interval<double>(2000, 2360, true, true)), 3U);
    EXPECT_EQ(lookups.GetCurveSpeedCategories(2000, 2420), (std::set<VSpeedCategory>{0, 1}));
    // The switch at 8200 m belongs to one rail only, and only near its point.
    const zel::interval<double> atSwitch(8195, 8205, true, true);
    EXPECT_NE(lookups.HasSwitchNear(atSwitch, -1), lookups.HasSwitchNear(atSwitch, 1));
    EXPECT_FALSE(lookups.HasSwitchNear(zel::interval<double>(8300, 8310, true, true), -1));
    EXPECT_FALSE(lookups.HasSwitchNear(zel::interval<double>(8300, 8310, true, true), 1));
    EXPECT_TRUE(lookups.IsOnSwitch(8200));
    // The switch zone lies around the frog.
    const double frog = VSituation::Instance().GetSwitches().cards.at(0).GetCorrectedPoint(SWITCH_FROG_KIND);
    EXPECT_FALSE(lookups.IsOffSwitchZone(frog + 7));
    EXPECT_TRUE(lookups.IsOffSwitchZone(frog + 8));
}

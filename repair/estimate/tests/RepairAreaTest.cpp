#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VCurveTables.h"
#include "repair/estimate/RepairSlopes.h"
#include "repair/estimate/tests/RepairAreaFixture.h"

using repairtest::RepairAreaFixture;

namespace
{
void ExpectOverstep(const VRepairOverstep& o, VRepairOverstepKind kind, double begin, double end, double extreme,
                    double value, double threshold, std::int32_t km)
{
    EXPECT_EQ(o.kind, kind);
    EXPECT_DOUBLE_EQ(o.range.begin, begin);
    EXPECT_DOUBLE_EQ(o.range.end, end);
    EXPECT_DOUBLE_EQ(o.extremeCoord, extreme);
    EXPECT_NEAR(o.value, value, 1e-4);
    EXPECT_DOUBLE_EQ(o.threshold, threshold);
    EXPECT_EQ(o.km, km);
}

// The lowest of Vкр, Vиз and Vпр of an FPO piece.
VSpeed LowestOf(const VCurveSpeedAreaInfo& piece)
{
    VSpeed lowest = piece.vkr;
    for (const VSpeed speed : {VSpeed(piece.viz), VSpeed(piece.vpr)})
        if (SpeedLess(speed, lowest))
            lowest = speed;
    return lowest;
}
} // namespace

TEST_F(RepairAreaFixture, AreaAfterTheRepairFindsDeviationsAndGradesEveryKilometre)
{
    const auto data = Load(After(), "после ремонта.c4f");
    VRepairArea area;
    area.grkMaxSpeeds[100] = VSpeeds(VSpeed(120), VSpeed(80));
    area.Estimate(*data, project, false, VRepairAreaOptions{});

    EXPECT_FALSE(area.isBefore);
    EXPECT_DOUBLE_EQ(area.range.begin, 100);
    EXPECT_DOUBLE_EQ(area.range.end, 2900);
    // Km 100 and 101 meet the project; km 103 does not.
    EXPECT_DOUBLE_EQ(area.meanSssp, 175);

    ASSERT_EQ(area.oversteps.size(), 3u);
    // 1520 + 10 (1 - cos) / 2 rounds above 1525 from 498.25 to 501.75 m, the peak at 500 m.
    ExpectOverstep(area.oversteps[0], VRepairOverstepKind::GaugeWidening, 498.25, 501.75, 500, 1530, 1525, 100);
    // The sharp curve's circle measures 60 mm against the design's 50 mm: 10 above the threshold of 8 at 120 km/h.
    // The mild curve has no design curve near it and gives nothing.
    ExpectOverstep(area.oversteps[1], VRepairOverstepKind::CurveLevelDeviation, 1100, 1300, 1200, 10, 8, 101);
    // The narrowing still runs at the area's end (2900 m): it is reported up to the last frame before it. Below
    // 1516.5 mm (rounded below 1517) from 2897.75 m on.
    const testkit::VSyntheticRide after = After();
    const double narrowest = after.Value(PRM_WIDTH, after.GetFrame(2899.75));
    ExpectOverstep(area.oversteps[2], VRepairOverstepKind::GaugeNarrowing, 2897.75, 2899.75, 2899.75, narrowest, 1517,
                   102);

    // Measured gradients 5 and 5 per mille against the design's 5 and 4.4; the merged rise is 1400 m long.
    EXPECT_DOUBLE_EQ(area.maxGradient, 5);
    EXPECT_NEAR(area.maxGradientDiff, 0.6, 1e-9);
    EXPECT_DOUBLE_EQ(area.minElementLength, 600);
    EXPECT_DOUBLE_EQ(area.maxReducedGradient, 5);
    EXPECT_DOUBLE_EQ(area.maxJaggyProfile, 7);

    ASSERT_EQ(area.kms.size(), 3u);
    const VRepairAreaKm& km100 = area.kms[0];
    const VRepairAreaKm& km101 = area.kms[1];
    const VRepairAreaKm& km102 = area.kms[2];
    EXPECT_EQ(km100.km, 100);
    EXPECT_EQ(km101.km, 101);
    EXPECT_EQ(km102.km, 102);

    EXPECT_FLOAT_EQ(km100.maxGaugeWidening, 10);
    EXPECT_FLOAT_EQ(km102.maxGaugeNarrowing, static_cast<float>(std::round(narrowest) - 1520));
    // Only the matched circle counts for the level; the other kilometres have no section.
    EXPECT_FLOAT_EQ(km100.maxLevelDeviation, -1);
    EXPECT_FLOAT_EQ(km101.maxLevelDeviation, 10);
    EXPECT_FLOAT_EQ(km102.maxLevelDeviation, -1);
    EXPECT_FLOAT_EQ(km101.maxJaggyProfile, 7);
    EXPECT_FLOAT_EQ(km100.maxJaggyProfile, 2);
    EXPECT_FLOAT_EQ(km102.maxJaggyPlan, 9);
    // Both design elements touch km 100, the second one km 101: 5 - 4.4 over the 800 m element.
    EXPECT_NEAR(km100.maxGradientDiff, 0.6, 1e-6);
    EXPECT_FLOAT_EQ(km100.maxGradientDiffLength, 800);
    EXPECT_NEAR(km101.maxGradientDiff, 0.6, 1e-6);
    EXPECT_FLOAT_EQ(km102.maxGradientDiff, 0);

    // The project's km results of km 101.
    EXPECT_EQ(km101.oversteps2, 3);
    EXPECT_EQ(km101.oversteps3, 1);
    EXPECT_EQ(km101.penalty, 40);
    EXPECT_EQ(km101.grkGrade, 4);
    EXPECT_EQ(km101.grkSpeed.GetValue(), 100);
    EXPECT_EQ(km100.grkSpeed.GetValue(), -1);
    EXPECT_EQ(km100.grkMaxSpeed.GetValue(), 120);
    EXPECT_EQ(km101.grkMaxSpeed.GetValue(), -1);

    // СССП 200 and 150 at 120 km/h: margins 80 (excellent) and 30 (satisfactory); km 102 has no statistics.
    ASSERT_TRUE(km100.sssp.has_value());
    EXPECT_FLOAT_EQ(*km100.sssp, 200);
    EXPECT_EQ(km100.ssspGrade, 5);
    EXPECT_EQ(km101.ssspGrade, 3);
    EXPECT_NE(km101.text.find(L"Запас сссп 30, оценка уд.\n"), std::wstring::npos) << WStringToUtf8(km101.text);
    EXPECT_FALSE(km102.sssp.has_value());
    EXPECT_EQ(km102.ssspGrade, 0);
    EXPECT_EQ(km102.text.find(L"Запас сссп"), std::wstring::npos);

    // The curves: the sharp one's pieces fail the unbalanced acceleration, and the kilometre keeps the lowest
    // speed of all its pieces, not the last piece's.
    EXPECT_EQ(km100.grade, 5);
    EXPECT_EQ(km101.grade, 2);
    EXPECT_NE(km101.text.find(L"Оценка км неуд. по данным кривых"), std::wstring::npos);
    VCurveList& curves = data->GetCurveList(PRM_CURVE_MARKS);
    const std::vector<VCurveSpeedAreaInfo> sharp = curves.GetItem(0).GetSpeedAreaInfo(*data);
    const std::vector<VCurveSpeedAreaInfo> mild = curves.GetItem(1).GetSpeedAreaInfo(*data);
    ASSERT_FALSE(sharp.empty());
    ASSERT_FALSE(mild.empty());
    ASSERT_TRUE(SpeedLess(LowestOf(sharp.front()), LowestOf(mild.back())));
    EXPECT_EQ(km101.curveSpeed.GetValue(), LowestOf(sharp.front()).GetValue());
    EXPECT_EQ(km100.curveSpeed.GetValue(), -1);

    EXPECT_EQ(km100.text.find(L"Км 100 оценен по инструкции 75р, участок после ремонта\n"), 0u);
    EXPECT_NE(km100.text.find(L"Макс. откл. уровня -1\n"), std::wstring::npos);
}

TEST_F(RepairAreaFixture, AreaBeforeTheRepairListsTheKilometresWithTheirSssp)
{
    const auto data = Load(Before(), "до ремонта.c4f");
    VRepairArea area;
    area.Estimate(*data, project, true, VRepairAreaOptions{});

    EXPECT_TRUE(area.isBefore);
    EXPECT_DOUBLE_EQ(area.meanSssp, 175);
    // The widening of the ride before is not looked for.
    EXPECT_TRUE(area.oversteps.empty());
    EXPECT_DOUBLE_EQ(area.minElementLength, 10000);
    ASSERT_EQ(area.kms.size(), 3u);
    for (const VRepairAreaKm& km : area.kms)
    {
        EXPECT_TRUE(km.isBefore);
        EXPECT_EQ(km.text, L"Км " + std::to_wstring(km.km) + L" оценен по инструкции 75р, участок до ремонта\n");
        EXPECT_EQ(km.grade, 0);
        EXPECT_EQ(km.ssspGrade, 0);
        EXPECT_FLOAT_EQ(km.maxLevelDeviation, 0);
        EXPECT_FLOAT_EQ(km.maxGaugeWidening, 0);
    }
    EXPECT_FLOAT_EQ(*area.kms[1].sssp, 150);
    EXPECT_FALSE(area.kms[2].sssp.has_value());
}

TEST_F(RepairAreaFixture, AGaugeExcessTakesTheThresholdOfTheFrameThatFinishedIt)
{
    // 120 km/h up to 500 m, 160 from there: the widening peaks at 498 m under the threshold of 1525 and is finished
    // by a frame past 500 m, whose threshold is 1523.
    ride.ClearPassport();
    ride.SetKilometres(100, {1000, 1000, 1000});
    ride.AddCurve(repairtest::SHARP);
    ride.AddCurve(repairtest::MILD);
    ride.AddSpeed({0, 500, 120, 80});
    ride.AddSpeed({500, ride.GetLength(), 160, 80});
    testkit::VSyntheticRide after = ride;
    after.AddDefect({PRM_WIDTH, 498, 8, 10});
    const auto data = Load(after, "после ремонта.c4f");
    VRepairArea area;
    area.Estimate(*data, project, false, VRepairAreaOptions{});
    const auto widening = std::find_if(area.oversteps.begin(), area.oversteps.end(), [](const VRepairOverstep& o)
                                       { return o.kind == VRepairOverstepKind::GaugeWidening; });
    ASSERT_NE(widening, area.oversteps.end());
    EXPECT_DOUBLE_EQ(widening->extremeCoord, 498);
    EXPECT_GT(widening->range.end, 500);
    EXPECT_DOUBLE_EQ(widening->threshold, 1523);
}

TEST_F(RepairAreaFixture, ALevelExcessThatLastsToTheEndOfAStraightIsReported)
{
    testkit::VSyntheticRide after = After();
    // 30 mm of level over 950-1050 m: the first straight ends at the sharp curve's first level mark (1050 m), and
    // its last point is 25 m before it.
    after.AddDefect({PRM_LEVEL, 1000, 100, 30});
    const auto data = Load(after, "после ремонта.c4f");
    VRepairAreaOptions options;
    options.evaluateStraights = true;
    VRepairArea area;
    area.Estimate(*data, project, false, options);

    const auto excess = std::find_if(area.oversteps.begin(), area.oversteps.end(), [](const VRepairOverstep& o)
                                     { return o.kind == VRepairOverstepKind::StraightLevelExcess; });
    ASSERT_NE(excess, area.oversteps.end()) << [&]
    {
        std::string all;
        for (const VRepairOverstep& o : area.oversteps)
            all += std::to_string(static_cast<int>(o.kind)) + " " + std::to_string(o.range.begin) + "-" +
                   std::to_string(o.range.end) + " " + std::to_string(o.value) + "\n";
        return all;
    }();
    EXPECT_DOUBLE_EQ(excess->range.end, 1024.75);
    EXPECT_GT(excess->range.Length(), 30);
    EXPECT_GT(excess->value, 8);
    EXPECT_DOUBLE_EQ(excess->threshold, 8);
    EXPECT_EQ(excess->km, excess->extremeCoord < 1000 ? 100 : 101);
    // The straights now count for the level of km 100.
    EXPECT_GT(area.kms[0].maxLevelDeviation, 8);
}

TEST(RepairLevelThreshold, BySpeedAndRepairType)
{
    struct Case
    {
        std::int32_t speed;
        std::int64_t type;
        double threshold;
    };
    for (const Case& c : {Case{120, 1, 8}, Case{-1, 1, 8}, Case{140, 2, 8}, Case{141, 3, 6}, Case{160, 1, 6},
                          Case{161, 1, 4}, Case{161, 4, 6}, Case{200, 10, 6}})
        EXPECT_EQ(RepairLevelThreshold(c.speed, c.type), c.threshold) << c.speed << " " << c.type;
}

namespace
{
// A slope list over marks at the coordinates with the heights (cm).
VSlopeList Slopes(const std::vector<std::pair<double, double>>& marks)
{
    VProfileMarkList list;
    std::uint64_t index = 0;
    for (const auto& [x, height] : marks)
        list.Add({index++, x, height, false});
    VSlopeList slopes;
    slopes.BuildForRepair(list);
    return slopes;
}
} // namespace

TEST(RepairSlopes, TheElementAtASignChangeOpensTheNextRun)
{
    // Rise 600 m, fall 600 m, rise 1200 m.
    const VSlopeList slopes = Slopes({{0, 0}, {600, 100}, {1200, 50}, {2400, 150}});
    const std::vector<VSlope> merged = MergeSlopesBySign(slopes);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_DOUBLE_EQ(merged[0].startX, 0);
    EXPECT_DOUBLE_EQ(merged[0].endX, 600);
    EXPECT_DOUBLE_EQ(merged[1].startX, 600);
    EXPECT_DOUBLE_EQ(merged[1].endX, 1200);
    EXPECT_DOUBLE_EQ(merged[2].startX, 1200);
    EXPECT_DOUBLE_EQ(merged[2].endX, 2400);
    // Only the last run is 1000 m long: 100 cm over 1200 m.
    EXPECT_DOUBLE_EQ(MaxReducedGradient(slopes), 0.8);
    // Two rises in a row merge; all shorter than 1000 m gives 0.
    EXPECT_EQ(MergeSlopesBySign(Slopes({{0, 0}, {400, 10}, {800, 30}})).size(), 1u);
    EXPECT_DOUBLE_EQ(MaxReducedGradient(Slopes({{0, 0}, {400, 10}, {800, 30}})), 0);
}

TEST(RepairSlopes, ElementsOfAKilometreByPolicy)
{
    const VSlopeList slopes = Slopes({{0, 0}, {600, 10}, {1500, 20}, {2000, 0}});
    const auto starts = [&](std::int32_t policy)
    {
        std::vector<double> taken;
        for (const VSlope& slope : SlopesInRange(slopes, 1000, 2000, policy))
            taken.push_back(slope.startX);
        return taken;
    };
    EXPECT_EQ(starts(1), (std::vector<double>{600, 1500}));
    // Middles 300, 1050 and 1750.
    EXPECT_EQ(starts(2), (std::vector<double>{600, 1500}));
    EXPECT_EQ(SlopesInRange(slopes, 0, 1000, 2).size(), 1u);
    EXPECT_EQ(SlopesInRange(slopes, 0, 1000, 1).size(), 2u);
    EXPECT_TRUE(SlopesInRange(slopes, 1000, 2000, 3).empty());
}

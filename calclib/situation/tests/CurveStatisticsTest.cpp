/*
 * Checks how a curve's marks are split into elements and how radius, elevation, ramp, gauge, wear
 * and offset figures are taken over them. Element -1 asks for the whole curve, 0 and up for one
 * circular part, and curvature is 50000 divided by the radius in metres. The bounds tests need
 * marks alone, while tests on the fixture read series of the open data set, some of them
 * overwritten with Fill first. Defects, corrupt stretches and switches must be added to a ride
 * before Open, which writes and loads it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "calclib/options/VCalcOptions.h"
#include "calclib/situation/CurveRangeStatistics.h"
#include "calclib/situation/VSidewayList.h"
#include "calclib/situation/tests/CurveRideFixture.h"

namespace
{

// One row of the bounds table: the curvature at each mark, the element asked for and the mark
// indices expected at its ends.
struct BoundCase
{
    std::vector<double> values;
    std::int64_t element;
    std::size_t start; // bound 0
    std::size_t end;   // bound 3
};

// Places the marks 10 frames apart from frame 100 on, without elevation marks; the expected bounds
// are mark indices, not frames.
VCurve PlanCurve(const std::vector<double>& values)
{
    std::vector<VCurveMark> marks;
    for (std::size_t i = 0; i < values.size(); ++i)
        marks.push_back({100 + 10 * i, values[i]});
    return MakeMarkedCurve(marks, {});
}

} // namespace

// For curvatures 1000 then 2000 the middle transition, marks 2 to 3, goes to element 1, which runs
// 2 ... 5 while element 0 ends at 2. With the values swapped element 0 keeps it and runs 0 ... 3.
// Between equal parts it goes to the second one.
TEST(CurveElements, BoundsGiveTheMiddleTransitionToTheSharperPart)
{
    const std::vector<BoundCase> cases{
        {{0, 100, 100, 0}, -1, 0, 3},
        {{0, 100, 100, 0}, 0, 0, 3},
        {{0, 1000, 1000, 2000, 2000, 0}, 0, 0, 2},
        {{0, 1000, 1000, 2000, 2000, 0}, 1, 2, 5},
        {{0, 2000, 2000, 1000, 1000, 0}, 0, 0, 3},
        {{0, 2000, 2000, 1000, 1000, 0}, 1, 3, 5},
        {{0, 1000, 1000, 1000, 1000, 0}, 0, 0, 2},
        {{0, 1000, 1000, 1000, 1000, 0}, 1, 2, 5},
        {{0, 1000, 1000, 2000, 2000, 0}, -1, 0, 5},
    };
    for (const BoundCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.values.size() << " marks, element " << c.element);
        const VCurve curve = PlanCurve(c.values);
        EXPECT_EQ(curve.GetElementBoundIndex(c.element, 0), c.start);
        EXPECT_EQ(curve.GetElementBoundIndex(c.element, 3), c.end);
    }
    const VCurve one = PlanCurve({0, 100, 100, 0});
    EXPECT_EQ(one.GetRadiusCount(), 1u);
    EXPECT_EQ(one.GetElementBoundIndex(0, 1), 1u);
    EXPECT_EQ(one.GetElementBoundIndex(0, 2), 2u);
    // Bounds are numbered 0 to 3; the number 7 gives index 0 and no exception.
    EXPECT_EQ(one.GetElementBoundIndex(0, 7), 0u);
    const VCurve two = PlanCurve({0, 1000, 1000, 2000, 2000, 0});
    EXPECT_EQ(two.GetRadiusCount(), 2u);
    EXPECT_EQ(two.GetElementBoundIndex(1, 1), 3u);
    EXPECT_EQ(two.GetElementBoundIndex(1, 2), 4u);
    // Kind 2 is a transition to or from straight track, 3 a circular part and 4 a transition
    // between two circular parts.
    EXPECT_EQ(two.GetSegmentKind(0), 2);
    EXPECT_EQ(two.GetSegmentKind(1), 3);
    EXPECT_EQ(two.GetSegmentKind(2), 4);
    EXPECT_EQ(two.GetSegmentKind(4), 2);
    // A transition between circles takes its sharper end: 50000 / 2000 = 25 m, not 50000 / 1000 =
    // 50 m.
    EXPECT_DOUBLE_EQ(two.GetSegmentRadius(2), 25);
    EXPECT_DOUBLE_EQ(PlanCurve({0, 1, 1, 0}).GetSegmentRadius(1), 50000);
    EXPECT_THROW(two.GetElementBoundFrame(0, 3, 4), std::out_of_range);
}

TEST(CurveElements, SeriesStatisticsOfTheCalculator)
{
    const std::vector<double> series{1, 2, 3};
    // The squared deviations from the given mean 2 add up to 2 and are divided by 4, one more than
    // the three values. The end of the range is exclusive.
    EXPECT_NEAR(SeriesSD(series, 2, 0, 3), std::sqrt(2.0 / 4.0), 1e-12);
    EXPECT_DOUBLE_EQ(SeriesMean(series, 0, 3), 2);
    // An empty range gives 0, and so does a range reaching past the last element.
    EXPECT_DOUBLE_EQ(SeriesMean(series, 1, 1), 0);
    EXPECT_DOUBLE_EQ(SeriesMean(series, 1, 4), 0);
    EXPECT_DOUBLE_EQ(SeriesSD(series, 2, 2, 5), 0);
}

TEST_F(CurveRide, MeanRadiusOfTwoCircularPartsIsTheHarmonicMeanOverTheirLengths)
{
    // 500 m and 1000 m, 100 m each, joined by a 50 m transition.
    const VCurve curve = MakeMarkedCurve({{900, 0}, {950, 100}, {1050, 100}, {1100, 50}, {1200, 50}, {1250, 0}}, {});
    // 200 / (100 / 500 + 100 / 1000) = 666.67. The joining transition does not count, and a plain
    // mean of the radii would give 750.
    EXPECT_NEAR(curve.GetMeanRadius(*dataSet, -1), 666.67, 0.005);
    EXPECT_DOUBLE_EQ(curve.GetMeanRadius(*dataSet, 0), 500);
    EXPECT_DOUBLE_EQ(curve.GetMeanRadius(*dataSet, 1), 1000);
    EXPECT_DOUBLE_EQ(PassportCurve().GetMeanRadius(*dataSet, -1), 500);
    EXPECT_DOUBLE_EQ(MakeMarkedCurve({{900, 0}, {950, 1}, {1050, 1}, {1100, 0}}, {}).GetMeanRadius(*dataSet, -1),
                     50000);
}

TEST_F(CurveRide, RadiusElevationAndRampsOfTheMeasuredCurve)
{
    const VCurve curve = PassportCurve();
    EXPECT_NEAR(curve.GetMaxRadius(*dataSet, 0), 500, 0.01);
    EXPECT_NEAR(curve.GetMinRadius(*dataSet, 0), 500, 0.01);
    EXPECT_NEAR(curve.GetRadiusSD(*dataSet, 0), 0, 1e-6);
    EXPECT_NEAR(curve.GetMeanLevel(*dataSet, -1), 100, 1e-4);
    EXPECT_NEAR(curve.GetMaxLevel(*dataSet, -1), 100, 1e-4);
    EXPECT_NEAR(curve.GetMinLevel(*dataSet, -1), 100, 1e-4);
    EXPECT_NEAR(curve.GetMeanMeasuredLevel(*dataSet, -1), 100, 0.5);
    EXPECT_DOUBLE_EQ(curve.GetLevelRampSlope(*dataSet, 0), 2);
    EXPECT_DOUBLE_EQ(curve.GetLevelRampSlope(*dataSet, 1), 2);
    EXPECT_DOUBLE_EQ(curve.GetCurvRampSlope(*dataSet, 0), 2);
    EXPECT_DOUBLE_EQ(curve.GetMaxLevelRampSlope(*dataSet, 0), 2);
    EXPECT_DOUBLE_EQ(curve.GetMaxCurvRampSlope(*dataSet, 1), 2);
    EXPECT_DOUBLE_EQ(curve.GetRampLength(*dataSet, 0), 50);
    EXPECT_DOUBLE_EQ(curve.GetRampMarkOffset(*dataSet, 0), 0);
    EXPECT_NEAR(curve.GetRampLevelChange(*dataSet, 0), 100, 1e-4);
    // The middle of the first ramp is 1025 m, and kilometre 1 ends at 1000 m.
    EXPECT_EQ(curve.GetRampMiddle(*dataSet, 0).km, 2);
    EXPECT_DOUBLE_EQ(curve.GetMiddleCoord(*dataSet), 1150);
    EXPECT_EQ(curve.GetSide(), 1);
    // The measured elevation follows the passport, so the model of the marks deviates from it by nothing.
    EXPECT_NEAR(curve.GetMaxLevelDeviation(*dataSet, -1), 0, 0.5);

    // A model curve takes its mean elevation and its ramp from the marks.
    const VCurve model = MakeMarkedCurve({{1000, 0}, {1050, 100}, {1250, 100}, {1300, 0}},
                                         {{1000, 0}, {1040, 60}, {1260, 70}, {1300, 0}}, true);
    // (60 + 70) / 2 = 65, although the ride's elevation is 100 mm. The slopes below are 60 / 40 =
    // 1.5 for the first ramp and 70 / 40 = 1.75 for the interval after mark 2.
    EXPECT_DOUBLE_EQ(model.GetMeanLevel(*dataSet, -1), 65);
    EXPECT_DOUBLE_EQ(model.GetLevelRampSlope(*dataSet, 0), 1.5);
    EXPECT_DOUBLE_EQ(model.GetLevelMarkSlope(*dataSet, 2), 1.75);
}

TEST_F(CurveRide, GaugeAndWearStatisticsKeepTheirValuesForMissingData)
{
    const VScopedDetectOption source(L"WIDTH_SOURCE", L"стандарт");
    const VCurve curve = PassportCurve();
    EXPECT_NEAR(curve.GetMeanWidth(*dataSet, -1), 1520, 0.5);
    EXPECT_NEAR(curve.GetMinWidth(*dataSet, -1), 1520, 0.5);
    EXPECT_NEAR(curve.GetMaxWidth(*dataSet, -1), 1520, 0.5);
    // Wear and pull are not there in this ride; the corrected wear is, without corrupt frames.
    EXPECT_DOUBLE_EQ(curve.GetCorrWearCorruptPercent(*dataSet, -1), 0);
    EXPECT_DOUBLE_EQ(curve.GetMeanWear(*dataSet, -1), 0);
    EXPECT_DOUBLE_EQ(curve.GetMaxPull(*dataSet, -1), 0);
    // A missing gauge difference counts as wholly corrupt, while missing wear gives a plain 0.
    EXPECT_DOUBLE_EQ(curve.GetWidthDiffCorruptFront(*dataSet, -1), 100);
    // The ride has no curve marks: its plan offset is taken from a straight ideal plan and is large in the curve.
    EXPECT_GT(curve.GetMaxPlanOffset(*dataSet, -1), 1000);
    EXPECT_LE(curve.GetMeanPlanOffset(*dataSet, -1), curve.GetMaxPlanOffset(*dataSet, -1));
    // The course turns by the length over the radius: (25 + 200 + 25) / 500.
    EXPECT_NEAR(curve.GetTurnAngle(*dataSet, -1), 0.5, 1e-3);

    // Wear put in place: the mean is whole millimetres, the corrupt frames are left out.
    Fill(PRM_UNI_WEAR, [](std::uint64_t i) { return i < 1150 ? 4.4 : 6.4; });
    // The wear steps up at 1150 m, the middle of the curve, so the mean is about 5.4 and comes out
    // as 5.
    EXPECT_DOUBLE_EQ(curve.GetMeanWear(*dataSet, -1), 5);
    Fill(PRM_DIFF_WIDTH, [](std::uint64_t i) { return i == 1100 ? 7.6 : 1.0; });
    // The single frame of 7.6 mm comes out as 8 but barely moves the mean, which stays near 1.
    EXPECT_DOUBLE_EQ(curve.GetMaxPull(*dataSet, -1), 8);
    EXPECT_DOUBLE_EQ(curve.GetMeanPull(*dataSet, -1), 1);
    Fill(PRM_PLAN_OFFSET, [](std::uint64_t i) { return i == 1100 ? -12.0 : 2.0; });
    // Offsets are compared by size, so -12 outweighs 2 and is returned without its sign.
    EXPECT_DOUBLE_EQ(curve.GetMaxPlanOffset(*dataSet, -1), 12);
}

TEST_F(CurveRide, GaugeOfCorruptFramesFallsBackToTheStandardGauge)
{
    testkit::VSyntheticRide corrupt = MakeRide();
    corrupt.AddDefect({PRM_WIDTH, 1150, 20, 10});
    // The corrupt stretch covers the whole circle 1050 ... 1250 m, which leaves no valid frame for
    // the mean, the minimum or the deviation.
    corrupt.AddCorrupt({PRM_WIDTH, 1040, 1260});
    Open(corrupt);
    const VScopedDetectOption source(L"WIDTH_SOURCE", L"стандарт");
    const VCurve curve = PassportCurve();
    EXPECT_DOUBLE_EQ(curve.GetMeanWidth(*dataSet, 0), 1520);
    EXPECT_DOUBLE_EQ(curve.GetMinWidth(*dataSet, 0), 1520);
    EXPECT_DOUBLE_EQ(curve.GetWidthSD(*dataSet, 0), 0);
    // The greatest gauge counts corrupt frames.
    EXPECT_NEAR(curve.GetMaxWidth(*dataSet, 0), 1530, 0.5);
}

TEST_F(CurveRide, InsertionSpeedAppliesUpTo25MetresPlusTheTolerance)
{
    VCalcOptions::SetInitialized();
    // Move every frame from 1325 on by 1 cm, so that the second curve can start 25.01 m after the first.
    VAbsCoordData& coords = dataSet->GetAbsCoord();
    for (std::uint64_t i = 1325; i < coords.GetCount(); ++i)
        coords.GetItem(i) += 0.01;
    const VCurve first = PassportCurve();
    const auto second = [](std::uint64_t start)
    {
        return MakeMarkedCurve({{start, 0}, {start + 50, -100}, {start + 250, -100}, {start + 300, 0}},
                               {{start, 0}, {start + 50, -100}, {start + 250, -100}, {start + 300, 0}});
    };
    // The first curve ends at 1300 m, so a start at frame 1324 leaves 24 m between the curves.
    // Frame 1325 now leaves 25.01 m, which the default tolerance does not admit.
    const int speed = VCurve::GetInsertionSpeed(*dataSet, first, second(1324));
    EXPECT_GT(speed, 0);
    EXPECT_EQ(speed % 5, 0);
    EXPECT_EQ(VCurve::GetInsertionSpeed(*dataSet, first, second(1325)), -1);
    // The tolerance is in millimetres: 10 mm admit the extra centimetre.
    VCalcOptions::Instance().GetVar(L"INSERTION_LENGTH_TOLERANCE").SetValue(L"10");
    EXPECT_EQ(VCurve::GetInsertionSpeed(*dataSet, first, second(1325)), speed);
    VCalcOptions::Instance().GetVar(L"INSERTION_LENGTH_TOLERANCE").ResetToDefault();
}

TEST_F(CurveRide, ShortSharpElementAtASwitchIsNoTrackElement)
{
    testkit::VSyntheticRide withSwitch = MakeRide();
    withSwitch.AddSwitch({1500});
    Open(withSwitch);
    const VCurve sharp = MakeMarkedCurve({{1490, 0}, {1495, 200}, {1505, 200}, {1510, 0}}, {});
    // Curvature 200 is R 250, here on a 10 m circle with the switch at its middle. R 500 at the
    // same place and R 250 about 100 m away both still count as track elements.
    EXPECT_FALSE(sharp.IsTrackElement(*dataSet, 0));
    const VCurve wide = MakeMarkedCurve({{1490, 0}, {1495, 100}, {1505, 100}, {1510, 0}}, {});
    EXPECT_TRUE(wide.IsTrackElement(*dataSet, 0));
    const VCurve away = MakeMarkedCurve({{1590, 0}, {1595, 200}, {1605, 200}, {1610, 0}}, {});
    EXPECT_TRUE(away.IsTrackElement(*dataSet, 0));
}

TEST_F(CurveRide, CurveOnASidewayExit)
{
    VSidewayList sideways;
    sideways.Add({1100, 1200, SIDEWAY_EXIT});
    // Both sideways lie within the circle 1050 ... 1250 m. One of 100 m is enough and one of 50 m
    // is not, so mere overlap does not decide.
    EXPECT_TRUE(PassportCurve().IsOnSideway(*dataSet, sideways));
    VSidewayList other;
    other.Add({1100, 1150, SIDEWAY_EXIT});
    EXPECT_FALSE(PassportCurve().IsOnSideway(*dataSet, other));
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "calclib/detectors/VRichCorrector.h"
#include "calclib/detectors/VWaveChecks.h"
#include "calclib/detectors/tests/DetectorTestSupport.h"
#include "calclib/overstep/tests/WaveTestSupport.h"

namespace
{
std::vector<VBasicOverstepPtr> Check(VWaveCheck& check, const VWave& wave)
{
    check.Put(std::make_shared<VWave>(wave));
    std::vector<VBasicOverstepPtr> out;
    while (check.HasData())
    {
        out.push_back(check.Front());
        check.Pop();
    }
    return out;
}

// A wave from `from` to `to` whose points every half metre rise steadily by the height, from 1 m before to 1 m
// after its ends.
VWave Ramp(double from, double to, double height)
{
    VWave wave = MakeTestWave(from, to, height);
    wave.points.clear();
    for (double x = from - 1; x <= to + 1; x += 0.5)
    {
        const double t = std::clamp((x - from) / (to - from), 0.0, 1.0);
        wave.points.push_back(WavePoint(x, t * height, static_cast<std::int32_t>(x)));
    }
    return wave;
}

// A wave whose points do not reach over its ends.
VWave Uncovered(double from, double to, double height)
{
    VWave wave = MakeTestWave(from, to, height);
    wave.points.clear();
    return wave;
}
} // namespace

TEST(CheckPit, LongWavesAreSplitUnderTheNewInstructionAndDroppedUnderTheOld)
{
    VFixedDetectorSituation situation;
    {
        VInstructionGuard instruction(L"ЦДИ-436/р");
        VCheckPit check(-1, situation, situation);
        const auto split = Check(check, MakeTestWave(100, 108, 16));
        ASSERT_EQ(split.size(), 1u);
        EXPECT_EQ(split[0]->GetCommentText(), L"*");
        EXPECT_EQ(split[0]->GetDegree(), 2u);
        EXPECT_EQ(split[0]->GetLength(), 6);
        // Without points over its ends it is checked whole: 8 m lies beyond the pit norms.
        EXPECT_TRUE(Check(check, Uncovered(100, 108, 16)).empty());
        EXPECT_TRUE(Check(check, MakeTestWave(200, 212, 30)).empty());
        const auto whole = Check(check, MakeTestWave(300, 305, 22));
        ASSERT_EQ(whole.size(), 1u);
        EXPECT_EQ(whole[0]->GetCommentText(), L"");
        EXPECT_EQ(whole[0]->GetDegree(), 3u);
    }
    {
        VInstructionGuard instruction(L"ЦП-617");
        VCheckPit check(-1, situation, situation);
        EXPECT_TRUE(Check(check, MakeTestWave(100, 107, 30)).empty());
        EXPECT_EQ(Check(check, MakeTestWave(100, 106, 30)).size(), 1u);
    }
}

TEST(CheckPit, ASplitWaveKeepsAPitOfItsHeadOrTailAtTheLeastNorm)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedDetectorSituation situation;
    // The least pit norm, 8 mm, is that of 201-250 km/h.
    situation.speeds = VSpeeds(VSpeed(250), VSpeed(90));
    VCheckPit check(-1, situation, situation);
    const double nan = std::nan("");
    struct Case
    {
        double firstValue, secondValue;
        // Values of the points at 105 to 107 m, all others 0.
        double hump;
        double value; // 0: no pit
    };
    const Case cases[] = {
        {0, 8, 0, 8},
        {0, 7.4, 0, 0},
        {-8, 0, 0, 8},
        {nan, 8, 0, 8},
        {0, nan, 0, 0},
        {0, 8, nan, 8},
        // The head rises 9 mm to the point at 106 m though the whole wave rises 1 mm.
        {0, 1, 9, 9},
        {0, 1, 7.4, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.firstValue << " " << c.secondValue << " " << c.hump);
        VWave wave = MakeTestWave(100, 108, 0);
        wave.first.value = c.firstValue;
        wave.second.value = c.secondValue;
        VPointSequence points(wave.points.begin(), wave.points.end());
        for (VPoint& point : points)
            if (point.coord >= 105 && point.coord <= 107)
                point.value = c.hump;
        wave.points = points;
        const auto found = Check(check, wave);
        ASSERT_EQ(found.size(), c.value > 0 ? 1u : 0u);
        if (c.value > 0)
        {
            EXPECT_EQ(found[0]->GetValue(), c.value);
            EXPECT_EQ(found[0]->GetCommentText(), L"*");
        }
    }
}

TEST(CheckPit, AWaveWithAnInvalidPointYieldsNothing)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedDetectorSituation situation;
    VCheckPit check(1, situation, situation);
    VWave wave = MakeTestWave(100, 104, 22);
    VPointSequence points(wave.points.begin(), wave.points.end());
    points[3].corrupt = 1;
    wave.points = points;
    EXPECT_TRUE(Check(check, wave).empty());
    points[3].corrupt = 0;
    points[3].sideway = 1;
    wave.points = points;
    EXPECT_TRUE(Check(check, wave).empty());
}

TEST(CheckRich, ZeroLineVerticesInsideTheWaveDecideItsValue)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedDetectorSituation situation;
    situation.curveSide = -1;
    VCheckRich check(-1, situation, situation);
    // Extremums 8 m apart (Lr 16): 20 mm rise, corrected by 1.118 to 22: degree 2.
    const VWave wave = Ramp(100, 108, 20);
    const auto plain = Check(check, wave);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0]->GetValue(), 22);
    EXPECT_EQ(plain[0]->GetDegree(), 2u);

    // One vertex inside: the least of the deviations over the start piece, the end piece and across them. The end
    // piece lies 12 mm higher, so across the pieces the rise is 8 mm (9 corrected): degree 0, nothing.
    situation.planVertices = {104};
    situation.planBreak = 104;
    situation.planAfterBreak = HorizontalLine(12);
    EXPECT_TRUE(Check(check, wave).empty());

    // Two vertices inside: dropped.
    situation.planAfterBreak = HorizontalLine(0);
    situation.planVertices = {102, 106};
    EXPECT_TRUE(Check(check, wave).empty());

    // No vertex inside but one within 5 m: the least of the amplitude and the deviation across the pieces.
    situation.planVertices = {111};
    situation.planBreak = 200;
    const auto near = Check(check, wave);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->GetValue(), 22);
}

TEST(CheckRich, LengthLimitsDependOnTheInstruction)
{
    VFixedDetectorSituation situation;
    situation.curveSide = 1;
    {
        VInstructionGuard instruction(L"ЦДИ-436/р");
        VCheckRich check(1, situation, situation);
        // 22 m between the extremums: checked as two 20 m halves, each Lr 40.
        const auto split = Check(check, Ramp(100, 122, 40));
        ASSERT_EQ(split.size(), 1u);
        EXPECT_EQ(split[0]->GetCommentText(), L"*");
        EXPECT_EQ(split[0]->GetLength(), 40);
        // Flat within 4 m of the centre: no rich.
        VWave flat = Ramp(100, 110, 20);
        VPointSequence points(flat.points.begin(), flat.points.end());
        for (VPoint& point : points)
            if (std::fabs(point.coord - 105) <= 4)
                point.value = 10;
        flat.points = points;
        EXPECT_TRUE(Check(check, flat).empty());
    }
    {
        VInstructionGuard instruction(L"ЦП-617");
        VCheckRich check(1, situation, situation);
        EXPECT_TRUE(Check(check, Ramp(100, 122, 40)).empty());
        EXPECT_EQ(Check(check, Ramp(100, 118, 40)).size(), 1u);
    }
}

TEST(CheckRich, UnderTheOldInstructionACurveKeepsOnlyTheRichOfItsSide)
{
    VInstructionGuard instruction(L"ЦП-617");
    VFixedDetectorSituation situation;
    situation.curveSide = -1;
    situation.planZeroLine = 30;
    const VWave wave = Ramp(100, 108, 30);
    VCheckRich curveRail(-1, situation, situation);
    const auto kept = Check(curveRail, wave);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_GE(kept[0]->GetDegree(), 2u);
    VCheckRich otherRail(1, situation, situation);
    EXPECT_TRUE(Check(otherRail, wave).empty());
}

TEST(CheckRich, SwitchZonesDecideByTheCurveRadius)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    struct Case
    {
        bool zoneA, zoneB, mark;
        double radius;
        bool kept;
    };
    // A rich of degree 2 on the other rail of straight track, which does not restrict: kept only by the switch rules.
    const std::vector<Case> cases{
        {true, false, false, 50000, false}, // the far rail of a switch: refused unless both sides are evaluated
        {false, true, false, 50000, true},  // the switch's rail, radius above 1000
        {false, true, false, 900, false},   //
        {false, true, true, 1200, false},   // a 1/22 crossing raises the threshold to 1500
        {false, false, false, 50000, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.radius);
        VFixedDetectorSituation situation;
        situation.switchZoneA = c.zoneA;
        situation.switchZoneB = c.zoneB;
        situation.switchMark = c.mark;
        situation.planZeroLineRadius = c.radius;
        VCheckRich check(1, situation, situation);
        EXPECT_EQ(Check(check, Ramp(100, 108, 20)).size(), c.kept ? 1u : 0u);
    }
}

TEST(CheckDistortion, ALongWaveIsSplitAndTwoLevelVerticesDropIt)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedDetectorSituation situation;
    VCheckDistortion check(situation, situation);
    const auto split = Check(check, MakeTestWave(100, 124, 30));
    ASSERT_EQ(split.size(), 1u);
    EXPECT_EQ(split[0]->GetCommentText(), L"*");
    EXPECT_EQ(split[0]->GetLength(), 20);
    situation.levelVertices = {110, 115};
    EXPECT_TRUE(Check(check, MakeTestWave(100, 120, 18)).empty());
    situation.levelVertices.clear();
    const auto whole = Check(check, MakeTestWave(100, 120, 18));
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0]->GetDegree(), 3u);
}

TEST(CheckDistortion, LevelVerticesInsideAndNearTheWaveDecideItsValue)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedDetectorSituation situation;
    VCheckDistortion check(situation, situation);
    struct Case
    {
        std::vector<double> vertices;
        double value; // 0: no overstep
        double height = 18;
        // How much the level line falls a metre.
        double fall = 0.5;
    };
    // The 18 mm rise from 100 to 110 m is 23 mm across the falling line; a vertex is near within 5 m.
    const Case cases[] = {
        {{}, 23},
        {{94.9, 115.1}, 23},
        // Near the wave only: the least of the amplitude and the rise across the line.
        {{95}, 18},
        {{115}, 18},
        {{80, 112, 130}, 18},
        // One vertex inside: the least over the pieces at its ends and across them.
        {{100}, 23},
        {{98, 105, 113}, 23},
        {{110}, 23},
        // Two inside: no value.
        {{100, 110}, 0},
        {{95, 103, 107, 115}, 0},
        // A rise below every norm that the line makes 10 mm, degree 1 at 120 km/h.
        {{}, 10, 5},
        {{104}, 10, 5},
        {{115}, 0, 5},
        // A rise of 8 mm that a line rising as steeply leaves at 3 mm.
        {{}, 0, 8, -0.5},
        {{104}, 0, 8, -0.5},
        {{115}, 0, 8, -0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.vertices.size() << " vertices, value " << c.value);
        situation.levelVertices = c.vertices;
        situation.levelZeroLinePiece = VLineEquation{c.fall, 1, 0};
        const auto found = Check(check, MakeTestWave(100, 110, c.height));
        ASSERT_EQ(found.size(), c.value > 0 ? 1u : 0u);
        if (c.value > 0)
        {
            EXPECT_EQ(found[0]->GetValue(), c.value);
        }
    }
    // A value below every distortion norm gives nothing, whatever the speeds.
    situation.levelVertices.clear();
    situation.levelZeroLinePiece = HorizontalLine(0);
    situation.speeds = VSpeeds(VSpeed(250), VSpeed(90));
    EXPECT_EQ(Check(check, MakeTestWave(100, 110, 7)).size(), 1u);
    EXPECT_TRUE(Check(check, MakeTestWave(100, 110, 6.4)).empty());
}

TEST(RichCorrector, TableAndPaletteFactors)
{
    VRichCorrectionTable table;
    const VSpeeds speeds = PF(130, 80);
    // On the line through (8, 1/1.3) and (10, 1/1.27) at 9 m.
    const double at9 = (1 / 1.3 + 1 / 1.27) / 2;
    EXPECT_EQ(table.Correct(2, speeds, 100, 9), std::round(100 * at9));
    EXPECT_EQ(table.Correct(2, speeds, 70, 30), 100);
    EXPECT_EQ(table.Correct(2, speeds, 70, 45), 100);
    EXPECT_EQ(table.Correct(2, speeds, 13, 5), 10);

    VInstructionGuard instruction(L"ЦП-617");
    VRichPalet palette;
    // 130 km/h, degree 3, 20 m: the lower boundary B2(20) = 13.4 maps onto the norm's lower bound 15.
    EXPECT_EQ(palette.Correct(3, speeds, 13.4, 20), 15);
    EXPECT_EQ(palette.Correct(3, speeds, 26.8, 20), 30);
    EXPECT_FALSE(palette.Correct(3, speeds, 20, 41));
    EXPECT_FALSE(palette.Correct(3, VSpeeds(), 20, 20));
    EXPECT_FALSE(palette.Correct(1, speeds, 20, 20));
}

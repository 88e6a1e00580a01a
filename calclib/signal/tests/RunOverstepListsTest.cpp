#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VCantingOverstep.h"
#include "calclib/overstep/VOtvodWidthOverstep.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/signal/VCantingOverstepList.h"
#include "calclib/signal/VDiffWidthOverstepList.h"

namespace
{

// Points 0.25 m apart from 500 m; value and corrupt flag by coordinate.
struct Series
{
    std::uint64_t count = 0;
    std::function<double(double)> value;
    std::function<bool(double)> corrupt = [](double) { return false; };

    static double CoordOf(std::uint64_t i) { return 500 + 0.25 * static_cast<double>(i); }

    VPointAt Points() const
    {
        return [this](std::uint64_t i)
        {
            VPoint point;
            const double x = CoordOf(i);
            point.InitFlagged(x, value(x), corrupt(x) ? 1 : 0);
            return point;
        };
    }
};

bool In(double x, double a, double b)
{
    return x >= a - 1e-9 && x <= b + 1e-9;
}

std::wstring LastLogLine()
{
    const std::size_t n = VProgramLog::Instance().GetVisibleCount();
    return n == 0 ? L"" : VProgramLog::Instance().GetVisibleRecord(n - 1).GetText();
}

class RunOverstepLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VCalcOptions::SetInitialized();
        VProgramLog::Instance().SetLevel(LogLevelDebug);
    }
    void TearDown() override
    {
        for (const wchar_t* key : {L"MAX_DIFF_WIDTH", L"EQUIVALENT_CONICITY_THRESHOLD", L"EQUIVALENT_CONICITY_LENGTH"})
            VCalcOptions::Instance().GetVar(key).ResetToDefault();
    }
    VFixedSituation situation;
};

} // namespace

TEST_F(RunOverstepLists, DiffWidthLimitsFollowTheOption)
{
    const VDiffWidthLimits instruction = DiffWidthLimits();
    EXPECT_EQ(instruction.radiusLimit, 650);
    EXPECT_EQ(instruction.minSpan, 5);
    VCalcOptions::Instance().GetVar(L"MAX_DIFF_WIDTH").SetValue(L"5");
    const VDiffWidthLimits given = DiffWidthLimits();
    EXPECT_EQ(given.radiusLimit, 50000);
    EXPECT_EQ(given.minSpan, 0);
}

TEST_F(RunOverstepLists, DiffWidthRunsInSharpCurvesWithTheStraightCheck)
{
    // Curves: 600 m on [510, 560], 700 m on [570, 590], 400 m from 600 to the end (625 m); straights elsewhere.
    const VDiffWidthPlace place{[](double x) { return x < 620; },
                                [](double x)
                                {
                                    if (In(x, 510, 560))
                                        return 600.0;
                                    if (In(x, 570, 590))
                                        return 700.0;
                                    return x >= 600 ? 400.0 : 0.0;
                                }};
    Series diff{501, [](double x)
                {
                    if (In(x, 512, 520) || In(x, 525, 529) || In(x, 535, 545) || In(x, 575, 585))
                        return 8.0;
                    if (In(x, 556, 562))
                        return 9.0; // the run leaves the curve: it ends there and is not joined to the next one
                    if (In(x, 600, 625))
                        return 7.0; // outside the track-distance sections from 620 m
                    return 1.0;
                }};
    diff.corrupt = [](double x) { return In(x, 540, 540); };
    VDiffWidthOverstepList list;
    ASSERT_TRUE(LoadDiffWidthOversteps(list, diff.count, diff.Points(), place, DiffWidthLimits(), situation));
    // [512, 520] spans 8 m; [525, 529] only 4 m; [535, 545] holds a corrupt point; the 700 m curve is not
    // searched; [556, 560] 4 m ends at the curve's end; [600, 619.75] ends where the section ends.
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetItem(0)->GetKind(), DIFF_WIDTH_TYPE);
    EXPECT_DOUBLE_EQ(list.GetItem(0)->GetStart(), 512);
    EXPECT_DOUBLE_EQ(list.GetItem(0)->GetEnd(), 520);
    EXPECT_DOUBLE_EQ(list.GetItem(0)->GetValue(), 8);
    EXPECT_DOUBLE_EQ(list.GetItem(1)->GetStart(), 600);
    EXPECT_DOUBLE_EQ(list.GetItem(1)->GetEnd(), 620); // 619.75 rounded
    // Straights: [500, 510), (560, 570) and (590, 600), 118 points of 1 mm but 8 of 9 mm.
    EXPECT_TRUE(list.straight_check_ok);
    EXPECT_TRUE(list.message.empty());
    EXPECT_EQ(LastLogLine(), L"Средние отжатия на прямых участках [1.5 мм]");

    // Loaded lists are not searched again.
    ASSERT_TRUE(LoadDiffWidthOversteps(list, diff.count, diff.Points(), place, DiffWidthLimits(), situation));
    EXPECT_EQ(list.GetCount(), 2u);
}

TEST_F(RunOverstepLists, DiffWidthUnderAGivenMaximumSearchesEveryCurve)
{
    VCalcOptions::Instance().GetVar(L"MAX_DIFF_WIDTH").SetValue(L"5");
    const VDiffWidthPlace place{[](double) { return true; }, [](double x) { return x < 520 ? 3000.0 : 50000.0; }};
    Series diff{121, [](double x) { return In(x, 510, 510.25) ? 6.0 : 3.0; }};
    VDiffWidthOverstepList list;
    ASSERT_TRUE(LoadDiffWidthOversteps(list, diff.count, diff.Points(), place, DiffWidthLimits(), situation));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(list.GetItem(0)->GetStart(), 510);
    // The straight mean of 3 mm asks for the equipment to be checked.
    EXPECT_FALSE(list.straight_check_ok);
    const std::wstring warning =
        L"Средние отжатия на прямых участках больше порога. Требуется проверка аппаратуры. [3.0 мм]";
    EXPECT_EQ(list.message, warning);
    EXPECT_EQ(LastLogLine(), warning);
}

TEST_F(RunOverstepLists, DiffWidthWithoutStraightsDoesNotPassTheCheck)
{
    const VDiffWidthPlace place{[](double) { return true; }, [](double) { return 500.0; }};
    Series diff{41, [](double) { return 0.0; }};
    VDiffWidthOverstepList list;
    ASSERT_TRUE(LoadDiffWidthOversteps(list, diff.count, diff.Points(), place, DiffWidthLimits(), situation));
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_FALSE(list.straight_check_ok);
    EXPECT_TRUE(list.message.empty());
}

TEST_F(RunOverstepLists, CantingRunsAndTheSwitchCheck)
{
    situation.switches = zel::interval<double>(540, 560);
    // A passport curve raised by 90 mm on [570, 590] whose record has the side code 1: its opposite is not the
    // right rail's side, so 1:31 is the right rail's flattest cant there.
    const VCantingPlace place{[](double x) { return In(x, 570, 590) ? -90.0 : 0.0; },
                              [](double x) { return In(x, 570, 590) ? 1 : 0; },
                              [](std::uint64_t i) { return Series::CoordOf(i) >= 595 && Series::CoordOf(i) < 597; }};
    Series cant{401, [](double x)
                {
                    if (In(x, 510, 516))
                        return 10.0; // 6 m steeper than 1:11
                    if (In(x, 520, 524))
                        return 10.0; // exactly 4 m
                    if (In(x, 545, 550))
                        return 1.0; // on the switch
                    if (In(x, 575, 580))
                        return 2.0; // flatter than 1:31 on the lower rail
                    if (In(x, 593, 600))
                        return 12.0; // crosses a side-track exit and reaches the end
                    return 5.0;
                }};
    cant.corrupt = [](double x) { return In(x, 513, 513) || In(x, 577, 577); };

    VCantingOverstepList right(1);
    ASSERT_TRUE(LoadCantingOversteps(right, cant.count, cant.Points(), place, situation));
    ASSERT_EQ(right.GetCount(), 3u);
    EXPECT_EQ(right.GetItem(0)->GetKind(), CANTING_RIGHT_TYPE);
    EXPECT_DOUBLE_EQ(right.GetItem(0)->GetStart(), 510);
    EXPECT_DOUBLE_EQ(right.GetItem(0)->GetEnd(), 516);
    EXPECT_DOUBLE_EQ(right.GetItem(1)->GetStart(), 575);
    EXPECT_DOUBLE_EQ(right.GetItem(1)->GetEnd(), 580);
    EXPECT_DOUBLE_EQ(right.GetItem(2)->GetStart(), 593);
    EXPECT_DOUBLE_EQ(right.GetItem(2)->GetEnd(), 600);
    ASSERT_EQ(right.switch_points.size(), 21u);
    EXPECT_DOUBLE_EQ(right.switch_points.front().coord, 545);
    EXPECT_DOUBLE_EQ(SwitchCantMedian(right.switch_points), 0.01);
    EXPECT_EQ(LastLogLine(), L"Подуклонка на стрелках [правая0.01] в норме");

    // For the left rail the opposite of the code is its own side: 2 is within 1:61.
    VCantingOverstepList left(-1);
    ASSERT_TRUE(LoadCantingOversteps(left, cant.count, cant.Points(), place, situation));
    EXPECT_EQ(left.GetCount(), 2u);

    // Loaded lists are not searched again.
    ASSERT_TRUE(LoadCantingOversteps(right, cant.count, cant.Points(), place, situation));
    EXPECT_EQ(right.GetCount(), 3u);
    EXPECT_EQ(right.switch_points.size(), 21u);
}

TEST_F(RunOverstepLists, SwitchCantBeyondTheNormIsAWarning)
{
    situation.switches = zel::interval<double>(500, 600);
    const VCantingPlace place{[](double) { return 0.0; }, [](double) { return 0; },
                              [](std::uint64_t) { return false; }};
    Series cant{41, [](double) { return 10.0; }};
    VCantingOverstepList left(-1);
    ASSERT_TRUE(LoadCantingOversteps(left, cant.count, cant.Points(), place, situation));
    EXPECT_EQ(left.GetCount(), 0u);
    EXPECT_EQ(left.switch_points.size(), 41u);
    EXPECT_EQ(LastLogLine(), L"Подуклонка на стрелках [левая0.1] требуется проверка");
}

TEST_F(RunOverstepLists, EquivalentConicityRunsInsideTrackDistances)
{
    Series conicity{401, [](double x) { return In(x, 510, 517) || In(x, 520, 523) || In(x, 560, 570) ? 0.5 : 0.3; }};
    // Leaving the section does not end a run: its points are only left out.
    conicity.value = [](double x)
    { return In(x, 510, 517) || In(x, 520, 523) || In(x, 560, 570) || In(x, 590, 600) ? 0.5 : 0.3; };
    conicity.corrupt = [](double x) { return In(x, 565, 565); };
    const auto inPch = [](double x) { return x < 550 || x >= 580; };
    VOverstepList list;
    ASSERT_TRUE(LoadEquivalentConicity(list, conicity.count, conicity.Points(), inPch, situation));
    // [510, 517] 7 m; [520, 523] 3 m is not more than 5 m; [560, 570] lies outside; [590, 600] reaches the end.
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetItem(0)->GetKind(), EQUIVALENT_CONICITY_TYPE);
    EXPECT_DOUBLE_EQ(list.GetItem(0)->GetStart(), 510);
    EXPECT_DOUBLE_EQ(list.GetItem(1)->GetEnd(), 600);

    // The length threshold comes from the options.
    VCalcOptions::Instance().GetVar(L"EQUIVALENT_CONICITY_LENGTH").SetValue(L"2");
    VOverstepList shorter;
    ASSERT_TRUE(LoadEquivalentConicity(shorter, conicity.count, conicity.Points(), inPch, situation));
    EXPECT_EQ(shorter.GetCount(), 3u);
}

#include "calclib/profile/VZeroLineTraits.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/geometry/Geodesy.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/numeric/NumericFunctions.h"
#include "baselib/types/VSpeeds.h"
#include "calclib/options/VDetectOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// The developer options keep their defaults: the config folder lies in an empty home for the whole run.
class EmptyHome : public ::testing::Environment
{
public:
    void SetUp() override { setenv("HOME", home.Path().c_str(), 1); }

private:
    TempFolder home;
};
const auto* const emptyHome = ::testing::AddGlobalTestEnvironment(new EmptyHome);

class ZeroLineTraitChecks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
        VProgramLog::Instance().SetLevel(4);
    }
    void TearDown() override { VDetectOptions::Instance().SetDefaults(); }

    static void SetOption(const wchar_t* key, const wchar_t* value)
    {
        ASSERT_TRUE(VDetectOptions::Instance().GetVar(key).SetValue(value));
    }
    static std::wstring LastLogText()
    {
        const std::size_t count = VProgramLog::Instance().GetVisibleCount();
        return count == 0 ? std::wstring() : VProgramLog::Instance().GetVisibleRecord(count - 1).GetText();
    }

    const VSpeeds noSpeeds{};
    const VPointList none{};
};

void ExpectPoints(const VPointList& actual, const VPointList& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(actual[i].x, expected[i].x);
        EXPECT_DOUBLE_EQ(actual[i].y, expected[i].y);
    }
}

} // namespace

TEST_F(ZeroLineTraitChecks, FourPointListsAreLeftToThePlanAndDroppedByTheLevelWhenInTheNoise)
{
    const VZeroLineTraitsPlan plan(false);
    const VZeroLineTraitsLevel level;
    const VPointList four{{0, 0}, {10, 2}, {20, 2}, {30, 0}};
    VPointList points = four;
    EXPECT_FALSE(plan.Clean(points, none, noSpeeds, false));
    EXPECT_FALSE(plan.Reduce(points, none, noSpeeds, none, false));
    EXPECT_EQ(points.size(), 4u);
    struct Case
    {
        double value;
        bool passport;
        bool removed;
    };
    for (const Case& c : std::vector<Case>{{9, false, true}, {9.5, false, false}, {5, true, true}, {6, true, false}})
    {
        SCOPED_TRACE(c.value);
        VPointList line{{0, 0}, {10, c.value}, {20, c.value}, {30, 0}};
        const VPointList reference = c.passport ? four : none;
        EXPECT_EQ(level.Reduce(line, none, noSpeeds, reference, false), c.removed);
        EXPECT_EQ(line.empty(), c.removed);
    }
    // Nothing left to remove: a caller that reduces while something changes stops.
    VPointList empty;
    EXPECT_FALSE(level.Reduce(empty, none, noSpeeds, none, false));
}

TEST_F(ZeroLineTraitChecks, PlanAngleRulesApplyATransitionBeforeACircularPart)
{
    const VZeroLineTraitsPlan plan(false);
    // A short flat inside the first ramp (a circular candidate) and a small step between two flats.
    VPointList points{{0, 0}, {50, 50}, {52, 50}, {100, 100}, {150, 100}, {155, 101}, {200, 101}, {250, 0}};
    const double threshold = DegMinSecToRadians(0, 40, 0);
    EXPECT_FALSE(plan.FindCircularCandidates(points, threshold).empty());
    EXPECT_FALSE(plan.FindTransitionCandidates(points, threshold).empty());
    ASSERT_TRUE(plan.Reduce(points, none, noSpeeds, none, false));
    const double joined = (50 * 100 + 45 * 101) / 95.0;
    ExpectPoints(points, {{0, 0}, {50, 50}, {52, 50}, {100, joined}, {200, joined}, {250, 0}});
    EXPECT_NE(LastLogText().find(L"Переходная может быть удалена."), std::wstring::npos);
}

TEST_F(ZeroLineTraitChecks, PlanRadiusRulesJoinCloseRadiiAndDropShortFlats)
{
    SetOption(L"ZERO_LINE_CHECK_ANGLE", L"Нет");
    const VZeroLineTraitsPlan plan(false);
    // Radii 500 and 510 m (in curvature / 1.4017 units): 2 % apart, below 20 %.
    const double a = 50000.0 / 500 / 1.4017381553125878;
    const double b = 50000.0 / 510 / 1.4017381553125878;
    VPointList points{{0, 0}, {30, a}, {60, a}, {70, b}, {100, b}, {130, 0}};
    ASSERT_TRUE(plan.Reduce(points, none, noSpeeds, none, false));
    EXPECT_EQ(points.size(), 4u);
    // Radii 500 and 1000 m stay; the 10 m flat inside the ramp goes.
    const double c = 50000.0 / 1000 / 1.4017381553125878;
    VPointList flats{{0, 0}, {30, a}, {60, a}, {70, c}, {200, c}, {210, c / 2}, {220, c / 2}, {300, 0}};
    ASSERT_TRUE(plan.Reduce(flats, none, noSpeeds, none, false));
    ExpectPoints(flats, {{0, 0}, {30, a}, {60, a}, {70, c}, {200, c}, {300, 0}});
}

TEST_F(ZeroLineTraitChecks, PlanCleanStraightensSmallCurvatures)
{
    const VZeroLineTraitsPlan plan(false);
    const VZeroLineTraitsPlan rich(true);
    const VSpeeds fast(160, 90);
    const VPointList line{{0, 0}, {10, 3.8}, {20, 3.8}, {30, 50}, {40, 50}, {50, 0}};
    struct Case
    {
        const VZeroLineTraitsPlan& traits;
        VSpeeds speeds;
        bool passport;
        bool cleaned; // 3.8 lies below the threshold
    };
    const std::vector<Case> cases = {
        {plan, fast, false, true},         // 50000 / 13000 = 3.85
        {plan, fast, true, false},         // 50000 / 15000 = 3.33
        {plan, VSpeeds(120), true, true},  // 50000 / 10000 = 5 for curvature units
        {plan, VSpeeds(120), false, true}, // 50000 / 5000 = 10
        {rich, VSpeeds(120), true, false}, // 5 / 1.4017 = 3.57
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        VPointList points = line;
        EXPECT_EQ(cases[i].traits.Clean(points, none, cases[i].speeds, cases[i].passport), cases[i].cleaned);
        EXPECT_EQ(points[1].y == 0, cases[i].cleaned);
        EXPECT_EQ(points[3].y, 50);
    }
}

TEST_F(ZeroLineTraitChecks, PlanDeviationWarnsAboveHalfADegree)
{
    const VZeroLineTraitsPlan plan(false);
    const VPointList line{{0, 0}, {100, 0}};
    // Residual r at 101 points over 100 m: area r · 100; half a degree is 436.33 curvature · m.
    const auto series = [](double r)
    {
        VPointList s;
        for (int x = 0; x <= 100; ++x)
            s.push_back({double(x), r});
        return s;
    };
    EXPECT_FALSE(plan.CheckDeviation(line, series(4.36)));
    EXPECT_TRUE(plan.CheckDeviation(line, series(4.37)));
    EXPECT_EQ(LastLogText(), L"Отклонение кривизны от нулевой линии на 0.50. Возможно пропущен радиус.");
}

TEST_F(ZeroLineTraitChecks, LevelSmallStepsJoinAndTheFirstOfEqualCandidatesIsApplied)
{
    const VZeroLineTraitsLevel level;
    const VSpeeds speeds(120);
    // Two steps of 8 mm (below 15 mm at 120 km/h) between plateaus above 10 mm.
    VPointList points{{0, 0}, {50, 12}, {100, 12}, {110, 20}, {200, 20}, {210, 28}, {300, 28}, {350, 0}};
    const VZeroLineCandidates candidates = level.FindTransitionCandidates(points, none, speeds, none, false);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates.begin()->second, 2u);
    ASSERT_TRUE(level.Reduce(points, none, speeds, none, false));
    const double joined = (50 * 12 + 90 * 20) / 140.0;
    ExpectPoints(points, {{0, 0}, {50, joined}, {200, joined}, {210, 28}, {300, 28}, {350, 0}});
    EXPECT_EQ(LastLogText(), L"Изменение возвышения меньше порога: 8.00. Переходная может быть удалена.");

    // Plateaus of 8 and 16 mm: 8 is not above the minimum level; with a switch the radius rules are skipped.
    const VPointList low{{0, 0}, {50, 8}, {100, 8}, {110, 16}, {200, 16}, {250, 0}};
    EXPECT_TRUE(level.FindTransitionCandidates(low, none, speeds, none, true).empty());
}

TEST_F(ZeroLineTraitChecks, LevelRadiusRulesHoldForCurvesOfEitherSide)
{
    const VZeroLineTraitsLevel level;
    // Plateaus of 30 and 60 mm on radii of 1200 and 600 m; the sign of the curve must not matter.
    const VPointList right{{0, 0}, {20, 30}, {40, 30}, {60, 60}, {160, 60}, {200, 0}};
    for (double side : {1.0, -1.0})
    {
        SCOPED_TRACE(side);
        VPointList points = right;
        VPointList curvature;
        for (double x = 0; x <= 200; x += 1)
            curvature.push_back({x, side * (x < 40 ? 50000.0 / 1200 : 50000.0 / 600)});
        for (point_t& p : points)
            p.y *= side;
        // The tighter radius carries the greater level: no rule removes the transition.
        EXPECT_TRUE(level.FindTransitionCandidates(points, curvature, noSpeeds, none, false).empty());
    }
    // One radius over both plateaus: the short step goes.
    VPointList one;
    for (double x = 0; x <= 200; x += 1)
        one.push_back({x, 50000.0 / 600});
    EXPECT_EQ(level.FindTransitionCandidates(right, one, noSpeeds, none, false).size(), 1u);
    EXPECT_DOUBLE_EQ(MeanRadiusOver(one, {0, 0}, {10, 0}), 600);
    EXPECT_EQ(MeanRadiusOver(one, {300, 0}, {310, 0}), 50000);
    EXPECT_EQ(MeanRadiusOver({{0, 0.5}}, {0, 0}, {10, 0}), 50000);
}

TEST_F(ZeroLineTraitChecks, LevelPlateauRuleRemovesTheShortestSmallPlateauUnlessSwitchedOff)
{
    const VZeroLineTraitsLevel level;
    // A 10 mm shelf inside the ramp up to 60 mm.
    const VPointList points{{0, 0}, {20, 10}, {30, 10}, {50, 60}, {150, 60}, {200, 0}};
    const VZeroLineCandidates candidates = level.FindPlateauCandidates(points, none, none);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates.begin()->first, 10);
    SetOption(L"ZERO_LINE_CHECK_DIFF_LEVEL", L"Нет");
    EXPECT_TRUE(level.FindPlateauCandidates(points, none, none).empty());
}

TEST_F(ZeroLineTraitChecks, LevelCleanKeepsAPlateauItsDirectionsConfirmOnAThird)
{
    const VZeroLineTraitsLevel level;
    // Directions are given on the first plateau only; the second has none and stays.
    const VPointList line{{0, 0}, {20, 40}, {110, 40}, {130, 20}, {200, 20}, {220, 0}};
    // Nine direction points on the first plateau; `agreeing` of them on its side.
    const auto directions = [](int agreeing)
    {
        VPointList d;
        for (int i = 0; i < 9; ++i)
            d.push_back({20.0 + 10 * i, i < agreeing ? 1.0 : -1.0});
        return d;
    };
    VPointList kept = line;
    EXPECT_FALSE(level.Clean(kept, directions(3), noSpeeds, false));
    EXPECT_EQ(kept.size(), line.size());
    VPointList cleaned = line;
    EXPECT_TRUE(level.Clean(cleaned, directions(2), noSpeeds, false));
    // The plateau becomes straight and the zeros in front of the second one are trimmed.
    ExpectPoints(cleaned, {{110, 0}, {130, 20}, {200, 20}, {220, 0}});
}

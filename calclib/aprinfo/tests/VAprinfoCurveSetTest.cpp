/*
 * Tests check how curve lists become continuous geometry lines, how missing lists are filled with
 * defaults, and how a coordinate turns into kilometre and metre. A curve check pads the gaps
 * between curves with filler records, yields line elements for the whole range and returns
 * warnings for overlaps. Defaults depend on the coordinate range and on loaded lists such as
 * speeds, so those are set before CompleteDefaults runs.
 */
#include "AprinfoTestRecords.h"
#include "calclib/aprinfo/VAprinfo.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

namespace
{

// Give at least one mark, in ascending coordinate order: base and end come from the first and
// last, and front() on an empty vector is undefined. isThere = 1 sets the curve apart from a
// filler, which has 0.
VAprinfoLevelCurve LevelCurve(std::initializer_list<std::pair<double, float>> marks)
{
    VAprinfoLevelCurve curve;
    curve.isThere = 1;
    for (auto [coord, value] : marks)
    {
        VAprinfoCrvLabel mark;
        mark.coord = coord;
        mark.value = value;
        curve.label.push_back(mark);
    }
    curve.base = curve.label.front().coord;
    curve.end = curve.label.back().coord;
    return curve;
}

// One expected piece of a line, with kind compared to zlType. In the level tests 1 is a straight
// covered by a norm, 0 a straight without one, 2 a transition and 3 a stretch of constant value.
struct Element
{
    double base, end;
    std::int32_t kind;
    double valueBase, valueEnd;
};

void ExpectLine(const VAprinfoParameter<VAprinfoZLRecord>& line, const std::vector<Element>& expected)
{
    // A failed ASSERT leaves only this helper, not the calling test, and keeps GetItem from
    // running past a shorter line.
    ASSERT_EQ(line.GetCount(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        const VAprinfoZLRecord& e = line.GetItem(i);
        EXPECT_DOUBLE_EQ(e.base, expected[i].base);
        EXPECT_DOUBLE_EQ(e.end, expected[i].end);
        EXPECT_EQ(e.zlType, expected[i].kind);
        EXPECT_DOUBLE_EQ(e.value_base, expected[i].valueBase);
        EXPECT_DOUBLE_EQ(e.value_end, expected[i].valueEnd);
    }
}

} // namespace

TEST(AprinfoCurveSet, NoCurvesGiveOneFillerAndAStraightLine)
{
    VAprinfo a;
    VAprinfoCurveSet set;
    EXPECT_TRUE(set.CheckLevel(0, 5000, a).empty());
    ASSERT_EQ(set.curveLevelList.GetCount(), 1u);
    EXPECT_EQ(set.curveLevelList.GetItem(0).isThere, 0);
    EXPECT_EQ(set.curveLevelList.GetItem(0).id, -1);
    ExpectLine(set.zlLevelList, {{0, 5000, 0, 0, 0}});
}

TEST(AprinfoCurveSet, LevelLineFollowsTheCurveAndTheStraightNorms)
{
    VAprinfo a;
    a.nlevelStraightList.Add(Index(0, 1000, 0));
    VAprinfoCurveSet set;
    set.curveLevelList.Add(LevelCurve({{100, 0}, {150, 120}, {350, 120}, {400, 0}}));
    set.CheckLevel(0, 1000, a);
    ASSERT_EQ(set.curveLevelList.GetCount(), 3u);
    EXPECT_DOUBLE_EQ(set.curveLevelList.GetItem(0).end, 100);
    EXPECT_DOUBLE_EQ(set.curveLevelList.GetItem(2).base, 400);
    ExpectLine(set.zlLevelList, {{0, 100, 1, 0, 0},
                                 {100, 150, 2, 0, 120},
                                 {150, 350, 3, 120, 120},
                                 {350, 400, 2, 120, 0},
                                 {400, 1000, 1, 0, 0}});

    // Starting inside the transition cuts it at 120, and the value is interpolated: 120 * (120 -
    // 100) / (150 - 100) = 48.
    set.BuildLevelLine(120, 1000, a);
    EXPECT_DOUBLE_EQ(set.zlLevelList.GetItem(0).base, 120);
    EXPECT_DOUBLE_EQ(set.zlLevelList.GetItem(0).value_base, 48);
}

TEST(AprinfoCurveSet, OverlapsAreReported)
{
    VAprinfo a;
    VAprinfoCurveSet set;
    set.curveLevelList.Add(LevelCurve({{0, 0}, {200, 0}}));
    set.curveLevelList.Add(LevelCurve({{150, 0}, {300, 0}}));
    // The second curve starts at 150, before the first ends at 200, so that stretch is reported;
    // both curves stay and no filler is inserted.
    const auto warnings = set.CheckLevelCurves(0, 300);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], L"Перекрывающиеся кривые на уровне на участке 150 - 200");
    EXPECT_EQ(set.curveLevelList.GetCount(), 2u);

    // Curves that merely meet at 200 are no overlap, yet a zero-length filler from 200 to 200
    // still goes between them.
    VAprinfoCurveSet touching;
    touching.curveLevelList.Add(LevelCurve({{0, 0}, {200, 0}}));
    touching.curveLevelList.Add(LevelCurve({{200, 0}, {300, 0}}));
    EXPECT_TRUE(touching.CheckLevelCurves(0, 300).empty());
    ASSERT_EQ(touching.curveLevelList.GetCount(), 3u);
    EXPECT_DOUBLE_EQ(touching.curveLevelList.GetItem(1).base, 200);
    EXPECT_DOUBLE_EQ(touching.curveLevelList.GetItem(1).end, 200);

    VAprinfoKmRecord km;
    km.km = 3;
    km.base = 0;
    km.end = 1000;
    km.len = 1000;
    a.kmList.Add(km);
    a.absCoordEnd = 1000;
    VAprinfoCurveSet lines;
    lines.curveLevelList.Add(LevelCurve({{100, 0}, {210, 0}}));
    lines.curveLevelList.Add(LevelCurve({{200, 0}, {300, 0}}));
    // The overlap of 200 to 210 is settled by moving both ends to its middle, 205. The kilometre
    // record above starts at 0 with number 3, which turns these coordinates into 3 km 200 m and 3
    // km 210 m in the warning.
    const auto lineWarnings = lines.BuildLevelLine(0, 1000, a);
    ASSERT_EQ(lineWarnings.size(), 1u);
    EXPECT_EQ(lineWarnings[0],
              L"Перекрывающиеся элементы паспортной линии на уровне в районе 3 км 200 м - 3 км 210 м\n");
    EXPECT_DOUBLE_EQ(lines.zlLevelList.GetItem(1).end, 205);
    EXPECT_DOUBLE_EQ(lines.zlLevelList.GetItem(2).base, 205);
}

TEST(AprinfoCurveSet, PlanLineWidthsAndThread)
{
    VAprinfo a;
    VAprinfoCurveSet set;
    set.curvePlanList.Add(RampedCurve(-1, 600, 1530, 4));
    set.CheckPlan(0, 1000, a);

    ASSERT_EQ(set.widthList.GetCount(), 5u);
    // The circle is the middle of five elements. The one before it leads in from the straight,
    // starting at width 1520 and reaching wear 4 at its end.
    const VAprinfoWidthRecord& circle = set.widthList.GetItem(2);
    EXPECT_EQ(circle.zlType, 3);
    EXPECT_FLOAT_EQ(circle.Radius, -600);
    EXPECT_FLOAT_EQ(circle.width_begin, 1530);
    EXPECT_FLOAT_EQ(set.widthList.GetItem(1).width_begin, 1520);
    EXPECT_FLOAT_EQ(set.widthList.GetItem(1).wear_end, 4);
    EXPECT_NEAR(set.zlRichList.GetItem(2).value_base, 83.3f / 1.4017381553125878, 1e-4);
    ASSERT_EQ(set.threadList.GetCount(), 3u);
    EXPECT_EQ(set.threadList.GetItem(1).value, 1);
    EXPECT_DOUBLE_EQ(set.threadList.GetItem(1).base, 100);
}

TEST(AprinfoCurveSet, GaugeNormProfileHasRampsAndDropsShortSections)
{
    // The step from 1520 to 1530 at 1000 is spread over a ramp of 100 centred on it, from 950 to
    // 1050. Four points thus bound three records.
    const auto points = MakeWidthNormSteps({Index(0, 1000, 1520), Index(1000, 2000, 1530)});
    ASSERT_EQ(points.size(), 4u);
    EXPECT_DOUBLE_EQ(points[1].coord, 950);
    EXPECT_DOUBLE_EQ(points[2].coord, 1050);
    EXPECT_DOUBLE_EQ(points[2].norm, 1530);
    EXPECT_EQ(MakeWidthRecords({Index(0, 1000, 1520), Index(1000, 2000, 1530)}, 1).size(), 3u);

    // The 1535 section is only 100 long and is dropped; the equal norms on both sides then join,
    // leaving the end points 0 and 2000.
    const auto merged = MakeWidthNormSteps({Index(0, 1000, 1520), Index(1000, 1100, 1535), Index(1100, 2000, 1520)});
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_DOUBLE_EQ(merged[0].coord, 0);
    EXPECT_DOUBLE_EQ(merged[1].coord, 2000);
    EXPECT_TRUE(MakeWidthNormSteps({}).empty());
}

TEST(AprinfoDefaults, EmptyListsGetDefaultsOverTheLoadedRange)
{
    VAprinfo empty;
    empty.CompleteDefaults();
    EXPECT_EQ(empty.pchList.GetCount(), 0u);

    VAprinfo a;
    a.absCoordBase = 0;
    a.absCoordEnd = 9000;
    VAprinfoKmRecord km;
    km.base = 0;
    km.end = 1000;
    km.len = 1000;
    a.kmList.Add(km);
    for (auto [base, end, speed] : {std::tuple{0.0, 5000.0, 160}, {5000.0, 9000.0, 100}})
    {
        VAprinfoDistRecord dist;
        dist.base = base;
        dist.end = end;
        a.pchList.Add(dist);
        VAprinfoSpeedRecord record;
        record.base = base;
        record.end = end;
        record.spd.SetSpeed(0, speed);
        a.speedList.Add(record);
    }
    a.CompleteDefaults();
    EXPECT_EQ(a.kmList.GetItem(0).pk.size(), 10u);
    ASSERT_EQ(a.wayCatList.GetCount(), 2u);
    EXPECT_EQ(a.wayCatList.GetItem(0).value, 0);
    EXPECT_EQ(a.wayCatList.GetItem(1).value, 3);
    // The flag tells a derived list from a supplied one: wayCatList was worked out here, pchList
    // was loaded above.
    EXPECT_TRUE(a.wayCatList.IsDefault());
    EXPECT_FALSE(a.pchList.IsDefault());
    EXPECT_EQ(a.nwidthStraightList.GetItem(0).value, 1520);
    EXPECT_TRUE(a.nwidthStraightList.IsDefault());
    EXPECT_EQ(a.holeList.GetItem(0).value, 36);
    EXPECT_EQ(a.railsType.GetItem(0).descr, L"р65");
    EXPECT_DOUBLE_EQ(a.pntList.GetItem(0).axis, 4500);
    EXPECT_EQ(a.switchList.GetItem(0).uid, VAprinfoSwitchRecord::NO_UID);
    EXPECT_EQ(a.checkSections.at(10).GetCount(), 1u);
    // A list can be both default and empty: no joint is invented, but the flag is still set.
    EXPECT_TRUE(a.insJointList.IsDefault());
    EXPECT_EQ(a.insJointList.GetCount(), 0u);
    EXPECT_TRUE(a.crvPassport.curvePlanList.IsDefault());
    EXPECT_EQ(a.crvPassport.zlPlanList.GetCount(), 1u);
    EXPECT_EQ(a.crvFact.threadList.GetItem(0).value, 1);
    EXPECT_TRUE(a.crvFact.threadList.IsDefault());
}

TEST(AprinfoKmList, FarAndDamagedCoordinatesGiveKilometreNumbersWithinRange)
{
    VAprinfo a;
    // The kilometre count exceeds int32_t, and casting such a double is undefined behaviour, so
    // the result is held at the limits of the type.
    EXPECT_EQ(a.GetWayCoord(1e300).km, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(a.GetWayCoord(-1e300).km, std::numeric_limits<std::int32_t>::min());

    VAprinfoKmRecord km;
    km.km = std::numeric_limits<std::int32_t>::max() - 5;
    km.base = 0;
    km.end = 1000;
    km.len = 1000;
    a.kmList.Add(km);
    a.absCoordEnd = 1000;
    // Counting on by 1e12 / 1000 = 1e9 kilometres from a number 5 below the maximum would
    // overflow, so the sum saturates too.
    EXPECT_EQ(a.GetWayCoord(1e12).km, std::numeric_limits<std::int32_t>::max());
    // A range whose ends are not numbers, as a damaged block may give.
    a.absCoordBase = std::numeric_limits<double>::quiet_NaN();
    a.absCoordEnd = std::numeric_limits<double>::quiet_NaN();
    // NaN fails every ordered comparison, so range tests cannot place 5000, and the result still
    // has to be a definite 0.
    EXPECT_EQ(a.GetWayCoord(5000).km, 0);
}

TEST(AprinfoKmList, WayCoordinatesContinueBeyondTheKilometres)
{
    VAprinfo a;
    EXPECT_EQ(a.GetKmDirection(), 0);
    EXPECT_EQ(a.GetWayCoord(2500).km, 2);
    EXPECT_FLOAT_EQ(a.GetWayCoord(2500).m, 500);

    VAprinfoKmRecord km;
    km.km = 5;
    km.base = 0;
    km.end = 1000;
    km.len = 1000;
    a.kmList.Add(km);
    a.absCoordEnd = 1000;
    EXPECT_EQ(a.GetKmDirection(), 1);
    struct Case
    {
        double x;
        std::int32_t km;
        float m;
    };
    // Beyond the single record, numbering goes on in steps of 1000. 3000 is 2000 past the end,
    // where kilometre 6 starts, giving 8 km 0 m. Backwards the kilometre is rounded down: -200 is
    // 4 km 800 m, and -1000.5 falls just into kilometre 3.
    for (const Case& c : std::vector<Case>{
             {500, 5, 500}, {1500, 6, 500}, {3000, 8, 0}, {-200, 4, 800}, {-1000, 4, 0}, {-1000.5, 3, 999.5}})
    {
        SCOPED_TRACE(c.x);
        const VWayCoord coord = a.GetWayCoord(c.x);
        EXPECT_EQ(coord.km, c.km);
        EXPECT_FLOAT_EQ(coord.m, c.m);
    }
    // Direction comes from the sign of len; base and end still ascend.
    a.kmList.GetItem(0).len = -1000;
    EXPECT_EQ(a.GetKmDirection(), -1);
}

TEST(AprinfoCurveSet, ARepeatedCheckAddsNoFillers)
{
    const VAprinfo a;
    VAprinfoCurveSet set;
    set.curveLevelList.Add(LevelCurve({{100, 0}, {150, 50}, {200, 0}}));
    set.curveLevelList.Add(LevelCurve({{200, 0}, {250, 40}, {300, 0}}));
    set.curveLevelList.Add(LevelCurve({{400, 0}, {450, 40}, {500, 0}}));
    set.CheckLevel(0, 1000, a);
    // [0, 100], [200, 200], [300, 400] and [500, 1000].
    ASSERT_EQ(set.curveLevelList.GetCount(), 7u);
    const std::size_t lineElements = set.zlLevelList.GetCount();
    // Later runs meet the four fillers left by the first one, including the zero-length one at
    // 200, and must not add to them.
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_TRUE(set.CheckLevel(0, 1000, a).empty());
        EXPECT_EQ(set.curveLevelList.GetCount(), 7u);
        EXPECT_EQ(set.zlLevelList.GetCount(), lineElements);
    }
}

TEST(AprinfoDefaults, MadeUpRange)
{
    VAprinfo a;
    // The range is cut every 1000 and numbered from the third argument, so the last kilometre
    // keeps the remaining 500 and gets 500 / 100 = 5 pk entries.
    ASSERT_TRUE(a.MakeDefaultRange(0, 2500, 1));
    ASSERT_EQ(a.kmList.GetCount(), 3u);
    const auto& kms = a.kmList.GetRecords();
    EXPECT_EQ(kms[0].km, 1);
    EXPECT_EQ(kms[2].km, 3);
    EXPECT_DOUBLE_EQ(kms[1].base, 1000);
    EXPECT_DOUBLE_EQ(kms[2].base, 2000);
    EXPECT_DOUBLE_EQ(kms[2].end, 2500);
    EXPECT_EQ(kms[2].len, 500);
    EXPECT_EQ(kms[2].pk.size(), 5u);
    // Kilometres and speeds made here count as loaded data, unlike pchList and holeList, which are
    // checked as defaults below.
    EXPECT_FALSE(a.kmList.IsDefault());
    EXPECT_FALSE(a.speedList.IsDefault());
    for (VSpeedCategory category : {PassengerCategory, FreightCategory, EmptyFreightCategory})
        EXPECT_EQ(a.GetSpeed(category, 2400), VSpeed(40));
    EXPECT_TRUE(a.isLoaded);
    EXPECT_EQ(a.message, L"");
    EXPECT_EQ(a.GetStraightWidthNorm(1200), 1520);
    EXPECT_EQ(a.GetHoleAt(1200), 36);
    EXPECT_EQ(a.GetPchFullName(1200), L"ПЧ-0");
    EXPECT_EQ(a.GetWayCategory(0, 2500), 6);
    EXPECT_TRUE(a.pchList.IsDefault());
    EXPECT_TRUE(a.holeList.IsDefault());
    EXPECT_EQ(a.GetWayCoord(2499).km, 3);

    VAprinfo untouched;
    // An end below the base is refused and leaves the object unloaded, whereas the zero-length
    // range at 7 further down is accepted but yields no kilometre.
    EXPECT_FALSE(untouched.MakeDefaultRange(10, 5, 1));
    EXPECT_EQ(untouched.kmList.GetCount(), 0u);
    EXPECT_FALSE(untouched.isLoaded);
    EXPECT_EQ(untouched.absCoordEnd, 0);

    VAprinfo point;
    EXPECT_TRUE(point.MakeDefaultRange(7, 7, 1));
    EXPECT_EQ(point.kmList.GetCount(), 0u);
}

TEST(AprinfoDefaults, WayCategoriesFollowThePassengerSpeedsOfEachDistance)
{
    VAprinfo a;
    VAprinfoKmRecord km;
    km.km = 1;
    km.end = 9000;
    km.len = 9000;
    a.kmList.Add(km);
    a.absCoordEnd = 9000;
    for (auto [base, end, speed] : {std::tuple{0.0, 5000.0, 160}, std::tuple{5000.0, 9000.0, 100}})
    {
        VAprinfoDistRecord pch;
        pch.base = base;
        pch.end = end;
        a.pchList.Add(pch);
        VAprinfoSpeedRecord record;
        record.base = base;
        record.end = end;
        // The second speed is 80 on both stretches while the categories differ, 0 for 160 and 3
        // for 100, so the first speed decides.
        record.spd = VSpeeds(VSpeed(speed), VSpeed(80));
        a.speedList.Add(record);
    }
    a.CompleteDefaults();
    ASSERT_EQ(a.wayCatList.GetCount(), 2u);
    EXPECT_EQ(a.wayCatList.GetItem(0).value, 0);
    EXPECT_EQ(a.wayCatList.GetItem(1).value, 3);
    EXPECT_TRUE(a.wayCatList.IsDefault());
}

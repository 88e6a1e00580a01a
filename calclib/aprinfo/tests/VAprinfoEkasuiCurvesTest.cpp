/*
 * Feeds short lists of track points to BuildCurvesFromCrvPoints and checks the curve set that it
 * fills. The first point list describes the line in plan and the second the level; either may be
 * empty. From neighbouring points come elements, and from these the curves with their labels and
 * radii, while the width, thread and straightening lists follow the plan elements. The helpers
 * turn records into plain tuples and pairs so that a whole list can be compared at once.
 */
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VAprinfoCurveLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

namespace
{
// Kilometres 0 to 4 of 1000 m from absolute 0: absolute coordinate x is km x / 1000, metre x % 1000.
VAprinfo FiveKms()
{
    VAprinfo aprinfo;
    for (std::int32_t i = 0; i < 5; ++i)
    {
        VAprinfoKmRecord km;
        km.km = i;
        km.base = 1000.0 * i;
        km.end = 1000.0 * (i + 1);
        km.len = 1000;
        aprinfo.kmList.Add(km);
    }
    aprinfo.absCoordBase = 0;
    aprinfo.absCoordEnd = 5000;
    return aprinfo;
}

// Splits the absolute x into kilometre and metre, which matches FiveKms only: 1300 becomes km 1,
// metre 300. The width 1530 and wear 10 are the same at each point, so the tests can tell them
// from the 1520 of a straight.
VCrvPoint Plan(double x, double riht)
{
    VCrvPoint point;
    point.coord = VWayCoord(static_cast<std::int32_t>(x / 1000), static_cast<float>(std::fmod(x, 1000)));
    point.riht = riht;
    point.shab = 1530;
    point.izn = 10;
    return point;
}

VCrvPoint Level(double x, double urov)
{
    VCrvPoint point = Plan(x, 0);
    point.urov = urov;
    return point;
}

using Element = std::tuple<double, double, std::int32_t>;

// The last tuple item is the element type. The tests below expect 1 for a straight, 2 for a
// transition, 3 for a circular part and 4 for a compound transition.
std::vector<Element> Elements(const VAprinfoParameter<VAprinfoZLRecord>& list)
{
    std::vector<Element> elements;
    for (const auto& record : list.GetRecords())
        elements.emplace_back(record.base, record.end, record.zlType);
    return elements;
}

std::vector<std::pair<double, float>> Labels(const VAprinfoBaseCurve& curve)
{
    std::vector<std::pair<double, float>> labels;
    for (const auto& label : curve.label)
        labels.emplace_back(label.coord, label.value);
    return labels;
}

// The list also holds records that are not curves, so IsThere has to filter them. The pointers
// lead into the given set and stay valid only while it lives and its list is unchanged.
std::vector<const VAprinfoPlanCurve*> PresentPlanCurves(const VAprinfoCurveSet& curves)
{
    std::vector<const VAprinfoPlanCurve*> present;
    for (const auto& curve : curves.curvePlanList.GetRecords())
        if (curve.IsThere())
            present.push_back(&curve);
    return present;
}
} // namespace

TEST(AprinfoEkasuiCurves, OneCurveInPlanGivesItsElementsLabelsAndRadius)
{
    const VAprinfo aprinfo = FiveKms();
    VAprinfoCurveSet curves;
    // Four points give five elements, because the stretches from 0 to the first point and from the
    // last point to 5000 are filled with straights.
    BuildCurvesFromCrvPoints(aprinfo, curves, {Plan(1000, 0), Plan(1100, 600), Plan(1300, 600), Plan(1400, 0)}, {});
    EXPECT_EQ(Elements(curves.zlPlanList),
              (std::vector<Element>{{0, 1000, 1}, {1000, 1100, 2}, {1100, 1300, 3}, {1300, 1400, 2}, {1400, 5000, 1}}));
    // Element values are 50000 divided by the radius, so 50000 / 600 gives 83.333. The transition
    // ends with the value that the circular part holds.
    EXPECT_NEAR(curves.zlPlanList.GetItem(1).value_end, 83.333, 1e-3);
    EXPECT_EQ(curves.zlRichList.GetCount(), 5u);
    EXPECT_EQ(curves.widthList.GetCount(), 5u);
    EXPECT_EQ(curves.threadList.GetCount(), 5u);
    // The side of a positive radius carries the reference thread -1 on the curve.
    EXPECT_EQ(curves.threadList.GetItem(2).value, -1);
    EXPECT_EQ(curves.threadList.GetItem(4).value, 1);

    const auto present = PresentPlanCurves(curves);
    ASSERT_EQ(present.size(), 1u);
    const VAprinfoPlanCurve& curve = *present[0];
    EXPECT_DOUBLE_EQ(curve.base, 1000);
    EXPECT_DOUBLE_EQ(curve.end, 1400);
    EXPECT_EQ(curve.orientation, 1);
    const auto labels = Labels(curve);
    // One circular part has four labels: zero at both ends of the curve and the full value where
    // the circular part begins and ends.
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0], std::make_pair(1000.0, 0.0f));
    EXPECT_DOUBLE_EQ(labels[1].first, 1100);
    EXPECT_NEAR(labels[1].second, 83.333, 1e-3);
    EXPECT_DOUBLE_EQ(labels[2].first, 1300);
    EXPECT_EQ(labels[3], std::make_pair(1400.0, 0.0f));
    ASSERT_EQ(curve.radius.size(), 1u);
    EXPECT_NEAR(curve.radius[0].radius, 600, 1e-3);
    EXPECT_NEAR(curve.radius[0].width, 1530, 1e-6);
    EXPECT_EQ(curves.dataSource, L"");
}

TEST(AprinfoEkasuiCurves, ASideChangeSplitsTheElementAtItsMiddle)
{
    const VAprinfo aprinfo = FiveKms();
    VAprinfoCurveSet curves;
    // The radius goes from 600 to -600 between 1000 and 1200 with no straight between. The element
    // is cut at 1100, where the value passes through zero, so each half lies on one side only.
    BuildCurvesFromCrvPoints(aprinfo, curves, {Plan(1000, 600), Plan(1200, -600)}, {});
    const auto& plan = curves.zlPlanList.GetRecords();
    ASSERT_EQ(plan.size(), 4u);
    EXPECT_EQ(Elements(curves.zlPlanList)[1], Element(1000, 1100, 2));
    EXPECT_EQ(Elements(curves.zlPlanList)[2], Element(1100, 1200, 2));
    EXPECT_DOUBLE_EQ(plan[1].value_end, 0);
    EXPECT_DOUBLE_EQ(plan[2].value_base, 0);
    ASSERT_EQ(curves.widthList.GetCount(), 4u);
    // Both points carry 1530, yet the width at the cut is the 1520 of a straight, as the value
    // there is zero.
    EXPECT_FLOAT_EQ(curves.widthList.GetItem(1).width_end, 1520);
    EXPECT_FLOAT_EQ(curves.widthList.GetItem(2).Radius, -600);
    EXPECT_EQ(curves.zlRichList.GetCount(), 4u);
    EXPECT_EQ(curves.threadList.GetCount(), 4u);
}

TEST(AprinfoEkasuiCurves, PointsBeforeTheRangeArePassedOver)
{
    VAprinfo aprinfo = FiveKms();
    aprinfo.absCoordBase = 500;
    VAprinfoCurveSet curves;
    // The points at 100 and 300 lie before the range start of 500. The first element therefore
    // starts at 500, not at a point, and ends at the one point inside the range.
    BuildCurvesFromCrvPoints(aprinfo, curves, {Plan(100, 0), Plan(300, 600), Plan(1000, 0)}, {});
    ASSERT_GE(curves.zlPlanList.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(curves.zlPlanList.GetItem(0).base, 500);
    EXPECT_DOUBLE_EQ(curves.zlPlanList.GetItem(0).end, 1000);
}

TEST(AprinfoEkasuiCurves, TwoTransitionsWithoutACircularPartGiveOneRadius)
{
    const VAprinfo aprinfo = FiveKms();
    VAprinfoCurveSet curves;
    BuildCurvesFromCrvPoints(aprinfo, curves, {Plan(1000, 0), Plan(1100, 500), Plan(1200, 0)}, {});
    const auto present = PresentPlanCurves(curves);
    ASSERT_EQ(present.size(), 1u);
    ASSERT_EQ(present[0]->radius.size(), 1u);
    EXPECT_NEAR(present[0]->radius[0].radius, 500, 1e-3);
    const auto labels = Labels(*present[0]);
    ASSERT_EQ(labels.size(), 4u);
    // The peak is a single point at 1100, so the two inner labels are set 1 m to either side of
    // it. This keeps the pattern of four labels per circular part. Their value is 50000 / 500 =
    // 100.
    EXPECT_DOUBLE_EQ(labels[1].first, 1099);
    EXPECT_DOUBLE_EQ(labels[2].first, 1101);
    EXPECT_FLOAT_EQ(labels[1].second, 100);
}

TEST(AprinfoEkasuiCurves, WithoutPointsEachLineIsOneStraightElement)
{
    const VAprinfo aprinfo = FiveKms();
    VAprinfoCurveSet curves;
    BuildCurvesFromCrvPoints(aprinfo, curves, {}, {});
    // An empty point list is valid input: the whole range becomes one straight with the standard
    // width and the default thread.
    EXPECT_EQ(Elements(curves.zlPlanList), (std::vector<Element>{{0, 5000, 1}}));
    EXPECT_EQ(Elements(curves.zlLevelList), (std::vector<Element>{{0, 5000, 1}}));
    ASSERT_EQ(curves.widthList.GetCount(), 1u);
    EXPECT_FLOAT_EQ(curves.widthList.GetItem(0).width_begin, 1520);
    EXPECT_FLOAT_EQ(curves.widthList.GetItem(0).width_end, 1520);
    ASSERT_EQ(curves.threadList.GetCount(), 1u);
    EXPECT_EQ(curves.threadList.GetItem(0).value, 1);
    EXPECT_TRUE(PresentPlanCurves(curves).empty());
}

TEST(AprinfoEkasuiCurves, LevelCurvesStartAndEndAtZero)
{
    const VAprinfo aprinfo = FiveKms();
    VAprinfoCurveSet curves;
    // Elevation 50 already at the first point: the curve opens on its circular part.
    BuildCurvesFromCrvPoints(aprinfo, curves, {}, {Level(1000, 50), Level(1200, 50), Level(1300, 0)});
    std::vector<const VAprinfoLevelCurve*> present;
    for (const auto& curve : curves.curveLevelList.GetRecords())
        if (curve.IsThere())
            present.push_back(&curve);
    ASSERT_EQ(present.size(), 1u);
    ASSERT_GE(present[0]->label.size(), 2u);
    // The outer labels are zero although the first point already has elevation 50, so a reader of
    // the labels can rely on a closed curve.
    EXPECT_FLOAT_EQ(present[0]->label.front().value, 0);
    EXPECT_FLOAT_EQ(present[0]->label.back().value, 0);
    ASSERT_EQ(present[0]->radius.size(), 1u);
    EXPECT_DOUBLE_EQ(present[0]->radius[0].level, 50);
}

TEST(AprinfoEkasuiCurves, AShortLevelCircularPartBetweenCompoundTransitionsBecomesOne)
{
    const VAprinfo aprinfo = FiveKms();
    // Only the length of the level part between the two rises differs. At 4 m it counts as part of
    // the compound transition (4), at 6 m it is a circular part (3), so the limit lies between the
    // two.
    for (const auto& [length, kind] : std::vector<std::pair<double, std::int32_t>>{{4, 4}, {6, 3}})
    {
        SCOPED_TRACE(length);
        VAprinfoCurveSet curves;
        BuildCurvesFromCrvPoints(aprinfo, curves, {},
                                 {Level(1000, 20), Level(1100, 60), Level(1100 + length, 60), Level(1200, 100)});
        // Item 0 is the stretch before the first point; items 1 to 3 are the rise to 60, the level
        // part and the rise to 100.
        ASSERT_GE(curves.zlLevelList.GetCount(), 4u);
        EXPECT_EQ(curves.zlLevelList.GetItem(1).zlType, 4);
        EXPECT_EQ(curves.zlLevelList.GetItem(2).zlType, kind);
        EXPECT_EQ(curves.zlLevelList.GetItem(3).zlType, 4);
    }
}

TEST(AprinfoEkasuiCurves, ALevelCurveBetweenStraightsIsFound)
{
    const VAprinfo aprinfo = FiveKms();
    VAprinfoCurveSet curves;
    // The elevation starts and ends at zero inside the range, so the straights on both sides must
    // not count as curves of their own.
    BuildCurvesFromCrvPoints(aprinfo, curves, {}, {Level(1000, 0), Level(1100, 100), Level(1400, 100), Level(1500, 0)});
    std::vector<const VAprinfoLevelCurve*> present;
    for (const auto& curve : curves.curveLevelList.GetRecords())
        if (curve.IsThere())
            present.push_back(&curve);
    ASSERT_EQ(present.size(), 1u);
}

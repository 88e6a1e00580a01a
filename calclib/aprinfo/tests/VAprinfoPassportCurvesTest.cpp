/*
 * Checks how lookups by coordinate read the curve, level line, width and thread lists of a
 * container's passport. The tests put records straight into the lists, so no loading step is
 * needed before a query. Curves come from PlanCurve, and Details turns the exception of a refused
 * lookup into text that can be compared. The last test works on a bare curve list and measures its
 * span without a container.
 */
#include "calclib/aprinfo/VAprinfo.h"

#include "baselib/strlib/VException.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

// The marks must be in ascending order and not empty, because base and end are taken from the
// first and the last one. Orientation is fixed at -1.
VAprinfoPlanCurve PlanCurve(std::initializer_list<double> marks, std::initializer_list<double> radii)
{
    VAprinfoPlanCurve curve;
    curve.isThere = 1;
    curve.id = 77;
    curve.orientation = -1;
    for (double coord : marks)
    {
        VAprinfoCrvLabel mark;
        mark.coord = coord;
        curve.label.push_back(mark);
    }
    for (double radius : radii)
    {
        VAprinfoPlanRadius element;
        element.radius = radius;
        element.width = 1530;
        curve.radius.push_back(element);
    }
    curve.base = curve.label.front().coord;
    curve.end = curve.label.back().coord;
    return curve;
}

// Returns the details of the exception, or "no error" when the lookup succeeds, so a missing
// exception shows up as a text mismatch. The exception's general text is checked on the way.
std::wstring Details(const VAprinfo& a, double x)
{
    try
    {
        a.GetPassportCircularPart(x);
    }
    catch (const VSimpleException& e)
    {
        EXPECT_EQ(e.what(), std::wstring(L"Ошибка Aprinfo"));
        return e.GetDetails();
    }
    return L"no error";
}

} // namespace

TEST(AprinfoPassportCurves, RadiusOfTransitionsAndCircularParts)
{
    VAprinfo one(1);
    // Four marks give a transition at 100-150, a circular part at 150-450 and a transition at
    // 450-500, all served by the single radius 800.
    one.crvPassport.curvePlanList.Add(PlanCurve({100, 150, 450, 500}, {800}));
    for (double x : {120.0, 300.0, 480.0})
        EXPECT_EQ(one.GetPassportRadius(x), 800) << x;
    EXPECT_EQ(one.GetPassportRadius(90), 50000);
    EXPECT_EQ(one.GetPassportRadius(510), 50000);
    EXPECT_EQ(one.GetPassportCircularPart(300).radius, 800);
    // The circular part lookup is stricter than the radius lookup: 120 has a radius, but it lies
    // on a transition and is refused.
    EXPECT_EQ(Details(one, 120), L"Выбранная точка не лежит на круговой кривой");
    EXPECT_EQ(Details(one, 600), L"Точка за пределами направления");
    EXPECT_EQ(one.GetPassportCurveId(300), 77);
    // An orientation of -1 comes back as sign 1.
    EXPECT_EQ(one.GetPassportCurveSign(300), 1);
    EXPECT_EQ(one.GetPassportRadiusCount(300), 1u);

    VAprinfo two(1);
    // Six marks and two radii make a compound curve: 50-300 has radius 1000 and 350-600 has 600.
    // The transition at 300-350 between them reports 600, while the outer ones take the radius of
    // the circular part they adjoin.
    two.crvPassport.curvePlanList.Add(PlanCurve({0, 50, 300, 350, 600, 650}, {1000, 600}));
    EXPECT_EQ(two.GetPassportRadius(25), 1000);
    EXPECT_EQ(two.GetPassportRadius(325), 600);
    EXPECT_EQ(two.GetPassportRadius(625), 600);
    EXPECT_EQ(two.GetPassportRadius(450), 600);

    // This record covers 1500 but is not marked as a present curve. The circular part lookup
    // therefore gives a different reason than for a point beyond the records, while the radius is
    // still 50000.
    VAprinfoPlanCurve absent;
    absent.base = 1000;
    absent.end = 2000;
    two.crvPassport.curvePlanList.Add(absent);
    EXPECT_EQ(Details(two, 1500), L"В выбранной точке отсутствует кривая");
    EXPECT_EQ(two.GetPassportRadius(1500), 50000);

    // Marks without the radii they need reach past the radius list.
    VAprinfo broken(1);
    broken.crvPassport.curvePlanList.Add(PlanCurve({0, 50, 300, 350}, {}));
    EXPECT_THROW(broken.GetPassportRadius(25), std::out_of_range);
}

TEST(AprinfoPassportCurves, LinesNormsAndThreads)
{
    VAprinfo a(1);
    VAprinfoZLRecord element;
    element.base = 1000;
    element.end = 1100;
    // 1050 is halfway along the record, so a line from 0 to 100 gives 50.
    element.value_end = 100;
    element.zlType = 2;
    a.crvPassport.zlLevelList.Add(element);
    EXPECT_FLOAT_EQ(a.GetPassportLevelLine(1050), 50);
    EXPECT_EQ(a.GetPassportLevelLine(900), 0);
    EXPECT_TRUE(a.IsInLevelCurve(1050));
    EXPECT_FALSE(a.IsInPlanCurve(1050));

    EXPECT_EQ(a.GetPassportCurveWidthNorm(500), 1520);
    VAprinfoWidthRecord norm;
    norm.base = 0;
    norm.end = 100;
    norm.width_begin = 1520;
    norm.width_end = 1530;
    a.crvPassport.widthList.Add(norm);
    EXPECT_FLOAT_EQ(a.GetPassportCurveWidthNorm(50), 1525);

    // Both lists cover 50 and the passport value -1 wins. At 150 only the straight list applies
    // and gives 2, and at 250 neither does, which gives 1.
    VAprinfoIndexRecord thread;
    thread.base = 0;
    thread.end = 100;
    thread.value = -1;
    a.crvPassport.threadList.Add(thread);
    thread.end = 200;
    thread.value = 2;
    a.threadStraightList.Add(thread);
    EXPECT_EQ(a.GetRichThread(50), -1);
    EXPECT_EQ(a.GetRichThread(150), 2);
    EXPECT_EQ(a.GetRichThread(250), 1);
}

TEST(AprinfoPassportCurves, SpanRunsFromTheLeastBeginToTheGreatestEnd)
{
    VAprinfoParameter<VAprinfoPlanCurve> curves;
    EXPECT_EQ(GetCurvesSpan(curves), 0);
    curves.Add(PlanCurve({2000, 2100, 2400, 2500}, {700}));
    VAprinfoPlanCurve filler;
    filler.base = 2500;
    filler.end = 4000;
    curves.Add(filler);
    curves.Add(PlanCurve({4000, 4100, 4200, 4300}, {900}));
    // 4300 - 2000 = 2300. The filler lies inside that span and is left out only by the count of
    // present curves.
    EXPECT_EQ(GetCurvesSpan(curves), 2300);
    EXPECT_EQ(CountPresentCurves(curves), 2u);
}

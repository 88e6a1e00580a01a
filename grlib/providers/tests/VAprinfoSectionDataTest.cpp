/*
 * Checks the providers that turn curves, radii, repairs, speeds and curve marks of a VAprinfo into
 * labelled sections or points. Each test fills the lists by hand or from a synthetic ride, builds
 * a provider and compares everything it answers through Points(). Speed sections also depend on
 * the process-wide VDetectOptions, which InitDetectOptions has to set before such a provider is
 * built. That state outlives a test, so the test that needs it unset skips itself when another has
 * run first.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VDetectOptions.h"
#include "grlib/providers/VAprinfoSectionData.h"
#include "grlib/providers/tests/ProviderIndexChecks.h"

namespace
{

// A point as a provider answers it.
struct Point
{
    double x;
    double sizeX;
    std::wstring label;
    double y = 0;
    double sizeY = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// googletest finds this function by argument-dependent lookup and uses it to print points of a
// failed comparison. The label is not printed, so points that differ only in their label look
// alike in the output.
void PrintTo(const Point& p, std::ostream* os)
{
    *os << "{" << p.x << ", " << p.sizeX << ", y " << p.y << ", sizeY " << p.sizeY << "}";
}

std::vector<Point> Points(const VDataProvider& provider)
{
    std::vector<Point> points;
    for (std::uint64_t i = 0; i < provider.GetCount(); ++i)
    {
        EXPECT_EQ(provider.GetFlags(i), 0u);
        points.push_back(
            {provider.GetX(i), provider.GetSizeX(i), provider.GetLabel(i), provider.GetY(i), provider.GetSizeY(i)});
    }
    return points;
}

// A present passport plan curve with its marks (coordinate, curvature 0) and the radii of its circular parts.
VAprinfoPlanCurve PlanCurve(const std::vector<double>& marks, const std::vector<double>& radii)
{
    VAprinfoPlanCurve curve;
    curve.isThere = 1;
    for (double coord : marks)
    {
        VAprinfoCrvLabel mark;
        mark.coord = coord;
        curve.label.push_back(mark);
    }
    for (double r : radii)
    {
        VAprinfoPlanRadius radius;
        radius.radius = r;
        curve.radius.push_back(radius);
    }
    // The extent of the curve follows its outer marks. Without marks front() and back() would be
    // undefined behaviour, so base and end are then left for the caller to set.
    if (!marks.empty())
    {
        curve.base = marks.front();
        curve.end = marks.back();
    }
    return curve;
}

// Puts the shared options into a known state: defaults first, then the instruction, and the
// initialised flag last. ASSERT_TRUE returns only from this helper, so after a refused value the
// calling test still runs on, without the flag being set here.
void InitDetectOptions(const wchar_t* instruction)
{
    VDetectOptions::Instance().SetDefaults();
    ASSERT_TRUE(VDetectOptions::Instance().GetVar(L"INSTRUCTION").SetValue(instruction));
    VDetectOptions::SetInitialized();
}

} // namespace

TEST(AprinfoSectionData, CurveAndRadiusSections)
{
    VAprinfo aprinfo;
    aprinfo.crvPassport.curvePlanList.Add(PlanCurve({100, 150, 400, 450}, {600}));
    aprinfo.crvPassport.curvePlanList.Add(PlanCurve({1000, 1020, 1100, 1110, 1200, 1220}, {650, 1234.5}));

    const VAprinfoCurveSectionData curves(aprinfo, 0, 5000);
    // A curve section spans the first to the last mark: 450 - 100 = 350 and 1220 - 1000 = 220.
    EXPECT_EQ(Points(curves), (std::vector<Point>{{100, 350, L""}, {1000, 220, L""}}));
    EXPECT_DOUBLE_EQ(curves.GetMinX(), 100);
    EXPECT_DOUBLE_EQ(curves.GetMaxX(), 1000);
    ExpectIndexPastTheEndThrows(curves);

    const VAprinfoRadiusSectionData radii(aprinfo, 0, 5000);
    // Each radius takes the next pair of inner marks: radius i runs from mark 2i+1 to mark 2i+2.
    // In the second curve R=650 lies between 1020 and 1100 (80), and R=1234.5 between 1110 and
    // 1200 (90).
    EXPECT_EQ(Points(radii), (std::vector<Point>{{150, 250, L"R=600"}, {1020, 80, L"R=650"}, {1110, 90, L"R=1234.5"}}));
    EXPECT_DOUBLE_EQ(radii.GetMaxX(), 1110);
    ExpectIndexPastTheEndThrows(radii);

    // Only the curves that overlap the range.
    EXPECT_EQ(VAprinfoRadiusSectionData(aprinfo, 500, 5000).GetCount(), 2u);
    // The first curve ends exactly at 450 and the second begins exactly at 1000; touching a bound
    // is no overlap.
    EXPECT_EQ(VAprinfoCurveSectionData(aprinfo, 450, 1000).GetCount(), 0u);
}

TEST(AprinfoSectionData, CurveWithTooFewMarksOrNone)
{
    VAprinfo aprinfo;
    aprinfo.crvPassport.curvePlanList.Add(PlanCurve({100, 150, 400, 450}, {600, 700}));
    // The second radius would need marks 3 and 4, but four marks end at index 3, so the
    // constructor throws instead of reading past them.
    EXPECT_THROW(VAprinfoRadiusSectionData(aprinfo, 0, 5000), std::out_of_range);

    // A curve without marks has nothing to show in the curve band and is left out.
    VAprinfo unmarked;
    // Base and end are set by hand inside the queried range, so it is the lack of marks, not the
    // position, that leaves this curve out.
    VAprinfoPlanCurve empty = PlanCurve({}, {});
    empty.base = 100;
    empty.end = 200;
    unmarked.crvPassport.curvePlanList.Add(empty);
    unmarked.crvPassport.curvePlanList.Add(PlanCurve({300, 310, 390, 400}, {800}));
    const VAprinfoCurveSectionData curves(unmarked, 0, 5000);
    EXPECT_EQ(Points(curves), (std::vector<Point>{{300, 100, L""}}));
}

TEST(AprinfoSectionData, EmptySectionProvidersAnswerZeroExtremes)
{
    // Needed for the speed provider below, which throws from its constructor when the options are
    // not initialised.
    InitDetectOptions(L"ЦП-617");
    const VAprinfo aprinfo;
    const VAprinfoCurveSectionData curves(aprinfo, 0, 1000);
    const VAprinfoRadiusSectionData radii(aprinfo, 0, 1000);
    const VAprinfoRepairSectionData repairs(aprinfo, 0, 1000);
    const VAprinfoSpeedSectionData speeds(aprinfo, 0, 1000);
    const VAprinfoCurvesData marks(aprinfo);
    const VAprinfoLevelData levels(aprinfo);
    for (const VDataProvider* provider :
         std::vector<const VDataProvider*>{&curves, &radii, &repairs, &speeds, &marks, &levels})
    {
        EXPECT_EQ(provider->GetCount(), 0u);
        EXPECT_EQ(provider->GetMinX(), 0);
        EXPECT_EQ(provider->GetMaxX(), 0);
        EXPECT_THROW(provider->GetX(0), std::out_of_range);
    }
}

TEST(AprinfoSectionData, RepairsClippedAndLabelledWithTypeAndEndDate)
{
    VAprinfo aprinfo;
    const auto repair = [](double base, double end, const std::wstring& type, VDateTime date)
    {
        VAprinfoRepairRecord record;
        record.isThere = 1;
        record.base = base;
        record.end = end;
        record.type_descr = type;
        record.end_date = date;
        return record;
    };
    aprinfo.repairList.Add(repair(500, 1200, L"Капитальный ремонт", VDateTime(2023, 6, 15)));
    aprinfo.repairList.Add(repair(1500, 2500, L"T", VDateTime(2024, 1, 2)));

    // Repairs are cut to the range on both sides: 500..1200 becomes 1000..1200, extent 200, and
    // 1500..2500 becomes 1500..2000, extent 500. The label keeps the repair's own end date.
    const VAprinfoRepairSectionData repairs(aprinfo, 1000, 2000);
    EXPECT_EQ(Points(repairs),
              (std::vector<Point>{{1000, 200, L"Капитальный ремонт 15.06.2023"}, {1500, 500, L"T 02.01.2024"}}));
    EXPECT_DOUBLE_EQ(repairs.GetMinX(), 1000);
    EXPECT_DOUBLE_EQ(repairs.GetMaxX(), 1500);
    ExpectIndexPastTheEndThrows(repairs);
}

TEST(AprinfoSectionData, SpeedSectionsReachTheHighestSpeedWithTheInstructionsText)
{
    VAprinfo aprinfo;
    const auto speed = [](double base, double end, const VSpeeds& speeds)
    {
        VAprinfoSpeedRecord record;
        record.base = base;
        record.end = end;
        record.spd = speeds;
        return record;
    };
    // With fast freight the short and the full text differ.
    const VSpeeds fast(VSpeed(140), VSpeed(90), VSpeed(), VSpeed());
    // If both texts were equal, the cases below could not tell which of them the provider had
    // chosen.
    ASSERT_NE(fast.ToShortText(), fast.ToText());
    const VSpeeds slow(VSpeed(60), VSpeed(80));
    aprinfo.speedList.Add(speed(900, 2100, fast));
    aprinfo.speedList.Add(speed(2100, 3000, slow));
    aprinfo.speedList.Add(speed(3000, 4000, VSpeeds()));

    struct Case
    {
        const wchar_t* instruction;
        std::wstring fastText;
        std::wstring slowText;
    };
    // The first instruction calls for the short text, the second for the full one; the sections
    // themselves must be the same under both.
    for (const Case& c :
         {Case{L"ЦДИ-436/р", fast.ToShortText(), slow.ToShortText()}, Case{L"ЦП-617", fast.ToText(), slow.ToText()}})
    {
        SCOPED_TRACE(testing::Message() << c.fastText);
        InitDetectOptions(c.instruction);
        const VAprinfoSpeedSectionData speeds(aprinfo, 1000, 2000);
        // The section 900..2100 is cut to 1000..2000. Its height is the larger of 140 and 90, and
        // the next section begins at 2100, outside the range.
        EXPECT_EQ(Points(speeds), (std::vector<Point>{{1000, 1000, c.fastText, 0, 140}}));
        const VAprinfoSpeedSectionData wide(aprinfo, 0, 5000);
        // The wide range cuts nothing: 2100 - 900 = 1200. The slow section reaches 80, its second
        // speed, and a section without speeds gets the height -1 and the same text under either
        // instruction.
        EXPECT_EQ(Points(wide), (std::vector<Point>{{900, 1200, c.fastText, 0, 140},
                                                    {2100, 900, c.slowText, 0, 80},
                                                    {3000, 1000, VSpeeds().ToShortText(), 0, -1}}));
        EXPECT_DOUBLE_EQ(wide.GetMaxX(), 3000);
        ExpectIndexPastTheEndThrows(wide);
    }
}

TEST(AprinfoSectionData, SpeedSectionsNeedTheDecodingOptions)
{
    // The flag belongs to the process and InitDetectOptions sets it, so this check can run only
    // before the tests that call that helper, or alone.
    if (VDetectOptions::IsInitialized())
        GTEST_SKIP() << "the decoding options were initialised by an earlier test of this process";
    const VAprinfo aprinfo;
    try
    {
        VAprinfoSpeedSectionData speeds(aprinfo, 0, 1000);
        FAIL() << "built without decoding options";
    }
    catch (const std::exception& e)
    {
        // Only a fragment of the message is compared, letter for letter, so rewording the
        // exception breaks this test.
        EXPECT_NE(std::string(e.what()).find("is not initialaized."), std::string::npos) << e.what();
    }
}

TEST(AprinfoSectionData, PassportMarksOfTheWholeSection)
{
    testkit::VSyntheticRide ride;
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    const VAprinfoCurvesData curvature(aprinfo);
    const VAprinfoLevelData level(aprinfo);

    // Every mark of every curve, curve after curve: curvature 50000 / R and the level on the circle, signed by the
    // curve's side as the passport keeps them, 0 at the ends.
    std::vector<Point> expectedCurvature;
    std::vector<Point> expectedLevel;
    for (const testkit::VSyntheticCurve& curve : ride.GetCurves())
    {
        // The four marks of a curve: its start, the end of the entry transition, the end of the
        // circle and the end of the curve.
        const double marks[] = {curve.start, curve.start + curve.transitionIn,
                                curve.start + curve.transitionIn + curve.circle, curve.End()};
        for (std::size_t i = 0; i < 4; ++i)
        {
            const bool onCircle = i == 1 || i == 2;
            const float sign = static_cast<float>(curve.orientation);
            // Points are compared exactly, so the expected value goes through single precision as
            // well. A radius of 800, for example, gives 62.5, negated for a curve with orientation
            // -1.
            expectedCurvature.push_back(
                {marks[i], 0, L"", onCircle ? sign * static_cast<float>(50000 / curve.radius) : 0});
            expectedLevel.push_back({marks[i], 0, L"", onCircle ? sign * curve.level : 0});
        }
    }
    // Two curves of four marks each. Without this check a ride with no curves would pass by
    // comparing empty lists.
    ASSERT_EQ(expectedCurvature.size(), 8u);
    EXPECT_EQ(Points(curvature), expectedCurvature);
    EXPECT_EQ(Points(level), expectedLevel);
    EXPECT_DOUBLE_EQ(curvature.GetMinX(), ride.GetCurves().front().start);
    EXPECT_DOUBLE_EQ(level.GetMaxX(), ride.GetCurves().back().End());
    ExpectIndexPastTheEndThrows(curvature);
}

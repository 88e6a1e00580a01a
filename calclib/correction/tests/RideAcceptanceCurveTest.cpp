// Whole rides of the test kit with curves, through the re-decoding as the admin program runs it: a curve whose
// unbalanced acceleration (Анп), its rate of change (Пси) or its level ramp exceeds the norm of a train category
// comes out as the curve oversteps the norms give it, with the speed of that category lowered step by step, and
// correct curves give none.
//
// The expected rows follow from the passport of each curve: over its circle of radius R with the level h the
// unbalanced acceleration at V km/h is V²·(50000/R) / 650000 − 0.0061·h m/s², constant; the averaged Анп is the
// mean of the frames' values, each rounded to 0.01, and its restriction the highest speed, in 5 km/h steps down
// from the set one, at which that mean is at most the category's norm (0.7 for passenger and freight trains, 1.2 for "стриж", 1.5 for
// "аллегро с нк"); the level ramp of a transition of length L is h / L mm/m, within the norm of the level ramp
// table for the category and speed. The channels the curve checks read are means over the base of the speed
// (50 m from 61 to 140 km/h): within 25 m of a transition the circle's values fall short of the passport's, so the
// averaged Анп is a little below the circle's, and a transition of 10 m shows its Анп rise spread over that base,
// the rate of change ΔАнп·V / (3.6 · 50) there.
//
// Each ride has a small gauge bump within every norm on straight track: a gauge that never moves would fail the
// measuring system's check that its gauge channels move together.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/correction/tests/RideAcceptanceFixture.h"

namespace
{
// One curve overstep as the tables give it: the restricted categories as "category:speed" in code order, empty
// when the overstep restricts nothing.
struct VCurveOverstep
{
    std::int32_t type;
    double start; // m
    double end;   // m
    double value; // m/s², m/s³ or mm/m by the type
    std::string restriction;
};

std::string Describe(const VCurveOverstep& o)
{
    std::ostringstream text;
    text << "type " << o.type << " " << o.start << "-" << o.end << " m, value " << o.value << ", restriction "
         << o.restriction;
    return text.str();
}

std::string RestrictionText(const VBasicOverstep& o)
{
    std::string text;
    for (const auto& [category, speed] : o.GetSpeeds().GetEntries())
    {
        const VSpeed restricted = o.GetRestrictionSpeeds().GetSpeed(category);
        if (speed.IsSet() && SpeedLess(restricted, speed))
            text += (text.empty() ? "" : " ") + std::to_string(category) + ":" + std::to_string(restricted.GetValue());
    }
    return text;
}

// The oversteps that count (not excluded), in coordinate order, against the expected ones. Start and end are
// compared to the metre.
void ExpectOversteps(const std::vector<VBasicOverstepPtr>& oversteps, const std::vector<VCurveOverstep>& expected)
{
    std::vector<VCurveOverstep> measured;
    for (const VBasicOverstepPtr& o : oversteps)
        if (!o->IsExcluded() && !rideacceptance::IsCurveRecord(*o))
            measured.push_back({o->GetTypeCode(), std::round(o->GetStart()), std::round(o->GetEnd()), o->GetValue(),
                                RestrictionText(*o)});
    std::sort(measured.begin(), measured.end(), [](const VCurveOverstep& a, const VCurveOverstep& b) {
        return a.start < b.start || (a.start == b.start && a.type < b.type);
    });
    std::string got, wanted;
    for (const VCurveOverstep& o : measured)
        got += Describe(o) + "\n";
    for (const VCurveOverstep& o : expected)
        wanted += Describe(o) + "\n";
    EXPECT_EQ(got, wanted);
}

class RideAcceptanceCurve : public rideacceptance::RideAcceptanceFixture
{
protected:
    void SetUp() override
    {
        RideAcceptanceFixture::SetUp();
        ride.ClearPassport();
        // 5 mm: below the first widening degree.
        ride.AddDefect({PRM_WIDTH, 500, 40, 5});
    }
};
} // namespace

TEST_F(RideAcceptanceCurve, CorrectCurvesAtTheTrainsOwnNormsGiveNoOverstep)
{
    // Each curve is correct for every category set over it, though the faster trains leave more than the 0.7 m/s²
    // of a passenger train: their own norms hold.
    ride.SetKilometres(100, std::vector<double>(6, 1000));
    // Right, R 500 m with 120 mm at 90/70 km/h and "стриж" (5) at 105 km/h: Анп 0.51, 0.02 and 0.96 m/s² against
    // 0.7, 0.7 and 1.2 (close to the limit only above 0.65, 0.65 and 1.1; the horizontal norms 0.9, 0.9, 1.4);
    // the ramp 1.2 mm/m within 1.8 (passenger at 90), 2.3 (freight at 70) and 1.5 ("стриж" at 105).
    ride.AddCurve({1200, 100, 300, 100, 500, 120, 1});
    ride.AddSpeed({0, 3000, 90, 70});
    ride.AddCategorySpeed({0, 3000, 5, 105});
    // Left, R 600 m with 100 mm at 80/60 km/h and "аллегро с нк" (8) at 120 km/h: Анп 0.21, −0.15 and 1.24 m/s²
    // against 0.7, 0.7 and 1.5 (close to the limit above 1.4, the horizontal norm 1.7); the ramp 1.0 mm/m; the
    // rate of change of its 1.24 m/s² over 100 m at 120 km/h, 0.41 m/s³, within the 0.9 of "аллегро с нк".
    ride.AddCurve({3800, 100, 300, 100, 600, 100, -1});
    ride.AddSpeed({3000, ride.GetLength(), 80, 60});
    ride.AddCategorySpeed({3000, ride.GetLength(), 8, 120});
    const VRun run = Redecode();
    ASSERT_TRUE(run.ok);
    ExpectOversteps(run.oversteps, {});
    for (const VKESPKmDataPtr& km : run.kms)
    {
        SCOPED_TRACE(km->km);
        EXPECT_EQ(km->GetKmRating(), 5);
    }
}

TEST_F(RideAcceptanceCurve, CurvesBeyondTheirNormsLowerTheSpeedOfTheirCategory)
{
    ride.SetKilometres(100, std::vector<double>(6, 1000));
    // Км 101: right, R 600 m with 30 mm at 120/70 km/h: the Анп of the passenger train is 1.66 m/s² over the circle
    // (1.846 − 0.183), 1.65 averaged with the 25 m at each end where the means still rise (a shortfall of
    // 1.66·50² / (48·100) m at each end over 300 m), at most 0.7 from 80 km/h down (85: 0.74, 80: 0.64); the
    // freight train's 0.45 stays within.
    // Its horizontal Анп restricts to 90 km/h only and gives way to the stricter averaged one; the ramp of 0.3 mm/m
    // and the rate of change of 0.55 m/s³ over the 100 m transitions stay within their norms.
    ride.AddCurve({1200, 100, 300, 100, 600, 30, 1});
    ride.AddSpeed({0, 2000, 120, 70});
    // Км 102: left, R 900 m with 140 mm at 100/70 km/h, balanced (Анп 0.00 and −0.44 m/s²), but its 84 m ramps of
    // 1.67 mm/m are steeper than the 1.6 of a passenger train at 100 km/h: 95 km/h (1.7 mm/m) is permitted. The
    // freight train's norm at 70 km/h is 2.3 mm/m.
    ride.AddCurve({2200, 84, 300, 84, 900, 140, -1});
    ride.AddSpeed({2000, 3000, 100, 70});
    // Км 103: right, R 800 m with 60 mm and transitions of 10 m at 120/80 km/h: the Анп of 1.02 m/s² over the
    // circle, 0.99 averaged with the 8.2·1.02 m of shortfall at its ends, is at most 0.7 from 105 km/h down (110:
    // 0.80, 105: 0.69); its rise over the 50 m base, 1.02·120 / (3.6·50) = 0.68 m/s³, is within 0.6 from 115 km/h
    // down (0.91·115 / 180 = 0.58); the ramp 60 mm over the 50 m base, 1.2 mm/m, within 1.4. The rate of change
    // is taken over 30 m windows of the curve's own frames, which begin and end with its zero line at 3300 and
    // 3620 m: the entry's excess runs from the curve's first frame to 3318 m, where the window's rise falls to 0.6
    // (the window [x − 15, x + 15] reaches 8.5 m into the 10 m over which the mean's slope falls to 0: 0.68 ·
    // (1 − 8.5² / 600) = 0.6); near the last frame the windows are clipped at it as they are at the first, so the
    // exit's excess is the mirror of the entry's, from 3602 m to the curve's last frame.
    ride.AddCurve({3300, 10, 300, 10, 800, 60, 1});
    ride.AddSpeed({3000, ride.GetLength(), 120, 80});
    const VRun run = Redecode();
    ASSERT_TRUE(run.ok);
    ExpectOversteps(run.oversteps, {
                                       {56, 1300, 1600, 1.65, "0:80"},
                                       {59, 2200, 2284, 1.67, "0:95"},
                                       {59, 2584, 2668, 1.67, "0:95"},
                                       {58, 3300, 3318, 0.68, "0:115"},
                                       {56, 3310, 3610, 0.99, "0:105"},
                                       {58, 3602, 3620, 0.68, "0:115"},
                                   });
    // A kilometre with a restricting overstep is rated 2; the others are clean.
    const std::vector<int> ratings = {5, 2, 2, 2, 5, 5};
    ASSERT_EQ(run.kms.size(), ratings.size());
    for (std::size_t i = 0; i < ratings.size(); ++i)
    {
        SCOPED_TRACE(run.kms[i]->km);
        EXPECT_EQ(run.kms[i]->GetKmRating(), ratings[i]);
    }
}

TEST_F(RideAcceptanceCurve, ControlSectionsCompareTheirMeanAndDeviationWithThePassport)
{
    // The gauge is 1520 mm and the level 0 mm but where a bump is added. A gauge mean is in the norm within 1 mm of
    // the passport's, a level mean within 4 % of it and 2 mm, a gauge deviation within 15 % of it; a deviation is
    // given only where the passport names one. The comment names the value and the passport's.
    ride.SetKilometres(100, std::vector<double>(5, 1000));
    ride.AddSpeed({0, ride.GetLength(), 120, 80});
    ride.AddCheckSection({CHECK_SECTION_WIDTH, 1000, 1200, 1521, 0});
    // A widening of 12 mm over 40 m in the middle of 200 m: mean 1520 + 12·40 / (2·200) = 1521.2 mm, 1.8 mm from
    // the passport's 1523; deviation √(12²·3/8·40/200 − 1.2²) = 3.1 mm, 3 % from the passport's 3.
    ride.AddCheckSection({CHECK_SECTION_WIDTH, 2000, 2200, 1523, 3});
    ride.AddDefect({PRM_WIDTH, 2100, 40, 12});
    ride.AddCheckSection({CHECK_SECTION_LEVEL, 3000, 3300, 3, 0});
    ride.AddCheckSection({CHECK_SECTION_LEVEL, 4000, 4200, 1, 0});
    const VRun run = Redecode();
    ASSERT_TRUE(run.ok);

    struct VResult
    {
        std::int32_t type;
        double start;
        double end;
        double value;
        double norma;
        std::wstring status;
    };
    auto text = [](const VResult& r) {
        std::ostringstream out;
        out << "type " << r.type << " " << r.start << "-" << r.end << " m, " << r.value << " against " << r.norma
            << ", " << WStringToUtf8(r.status);
        return out.str();
    };
    const std::set<std::int32_t> controlTypes = {29, 44, 10036, 10037, 10016, 10019, 10017, 10020, 10018, 10021, 30, 45};
    std::string got;
    for (const VBasicOverstepPtr& o : run.oversteps)
        if (controlTypes.count(o->GetTypeCode()) != 0)
            got += text({o->GetTypeCode(), std::round(o->GetStart()), std::round(o->GetEnd()), o->GetValue(),
                         o->GetNorma(), o->GetCommentText()}) +
                   "\n";
    const std::vector<VResult> expected = {
        {29, 1000, 1200, 1520, 1521, L"в норме! (1520/1521)"},
        {10036, 1000, 1200, 1520, 1521, L"в норме! (1520/1521)"},
        {29, 2000, 2200, 1521.2, 1523, L"не в норме! (1521.2/1523)"},
        {44, 2000, 2200, 3.1, 3, L"в норме! (3.1/3)"},
        {10036, 2000, 2200, 1521.2, 1523, L"не в норме! (1521.2/1523)"},
        {10037, 2000, 2200, 3.1, 3, L"в норме! (3.1/3)"},
        {30, 3000, 3300, 0, 3, L"не в норме! (0/3)"},
        {30, 4000, 4200, 0, 1, L"в норме! (0/1)"},
    };
    std::string wanted;
    for (const VResult& r : expected)
        wanted += text(r) + "\n";
    EXPECT_EQ(got, wanted);
}

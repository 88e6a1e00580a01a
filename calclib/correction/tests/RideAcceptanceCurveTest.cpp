// Whole rides of the test kit with curves, through the re-decoding as the admin program runs it: a curve whose
// unbalanced acceleration (Анп), its rate of change (Пси) or its level ramp exceeds the norm of a train category
// comes out as the curve oversteps the norms give it, with the speed of that category lowered step by step, and
// correct curves give none. Level ramps that do not lie where the plan's transitions lie give a tap mismatch under
// ЦДИ-436/р and the old rule's Анп and Пси under ЦП-617.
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
#include <tuple>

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
        return std::tie(a.start, a.type, a.value) < std::tie(b.start, b.type, b.value);
    });
    std::string got, wanted;
    for (const VCurveOverstep& o : measured)
        got += Describe(o) + "\n";
    for (const VCurveOverstep& o : expected)
        wanted += Describe(o) + "\n";
    EXPECT_EQ(got, wanted);
}

// One control-section result: the mean or deviation of a parameter over a section against the passport's.
struct VControlResult
{
    std::int32_t type;
    double start; // m
    double end;   // m
    double value;
    double norma;
    std::wstring status;
};

std::string Describe(const VControlResult& r)
{
    std::ostringstream out;
    out << "type " << r.type << " " << r.start << "-" << r.end << " m, " << r.value << " against " << r.norma << ", "
        << WStringToUtf8(r.status);
    return out.str();
}

// The control-section results of the gauge and the level, in the order they come, against the expected ones.
void ExpectControlResults(const std::vector<VBasicOverstepPtr>& oversteps, const std::vector<VControlResult>& expected)
{
    const std::set<std::int32_t> controlTypes = {29, 44, 10036, 10037, 10016, 10019, 10017, 10020, 10018, 10021, 30, 45};
    std::string got;
    for (const VBasicOverstepPtr& o : oversteps)
        if (controlTypes.count(o->GetTypeCode()) != 0)
            got += Describe(VControlResult{o->GetTypeCode(), std::round(o->GetStart()), std::round(o->GetEnd()),
                                           o->GetValue(), o->GetNorma(), o->GetCommentText()}) +
                   "\n";
    std::string wanted;
    for (const VControlResult& r : expected)
        wanted += Describe(r) + "\n";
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

    ExpectControlResults(run.oversteps, {
                                            {29, 1000, 1200, 1520, 1521, L"в норме! (1520/1521)"},
                                            {10036, 1000, 1200, 1520, 1521, L"в норме! (1520/1521)"},
                                            {29, 2000, 2200, 1521.2, 1523, L"не в норме! (1521.2/1523)"},
                                            {44, 2000, 2200, 3.1, 3, L"в норме! (3.1/3)"},
                                            {10036, 2000, 2200, 1521.2, 1523, L"не в норме! (1521.2/1523)"},
                                            {10037, 2000, 2200, 3.1, 3, L"в норме! (3.1/3)"},
                                            {30, 3000, 3300, 0, 3, L"не в норме! (0/3)"},
                                            {30, 4000, 4200, 0, 1, L"в норме! (0/1)"},
                                        });
}

TEST_F(RideAcceptanceCurve, ControlSectionsJudgeEveryGaugeChannelAgainstThePassport)
{
    // The PPR, front and back gauge read 3 mm more, 1 mm less and 1 mm more than the standard gauge; all four
    // widen by 12 mm over 40 m in the middle of the section of 2000–2200 m, as in the ride above: the standard mean
    // 1521.2 mm is 1.8 mm from the passport's 1523, the PPR one 1524.2 mm 1.2 mm, the front one 1520.2 mm 2.8 mm,
    // all out of the norm of 1 mm; the back one, 1522.2 mm, is within it. Every deviation is 3.1 mm, within 15 % of
    // the passport's 3.
    ride.SetKilometres(100, std::vector<double>(5, 1000));
    ride.AddSpeed({0, ride.GetLength(), 120, 80});
    ride.AddChannel(PRM_PPR_WIDTH, 3);
    ride.AddChannel(PRM_WIDTH_FRONT, -1);
    ride.AddChannel(PRM_WIDTH_BACK, 1);
    ride.AddCheckSection({CHECK_SECTION_WIDTH, 2000, 2200, 1523, 3});
    for (const std::int32_t code : {PRM_WIDTH, PRM_PPR_WIDTH, PRM_WIDTH_FRONT, PRM_WIDTH_BACK})
        ride.AddDefect({code, 2100, 40, 12});
    const VRun run = Redecode();
    ASSERT_TRUE(run.ok);
    ExpectControlResults(run.oversteps, {
                                            {29, 2000, 2200, 1521.2, 1523, L"не в норме! (1521.2/1523)"},
                                            {44, 2000, 2200, 3.1, 3, L"в норме! (3.1/3)"},
                                            {10036, 2000, 2200, 1521.2, 1523, L"не в норме! (1521.2/1523)"},
                                            {10037, 2000, 2200, 3.1, 3, L"в норме! (3.1/3)"},
                                            {10016, 2000, 2200, 1524.2, 1523, L"не в норме! (1524.2/1523)"},
                                            {10019, 2000, 2200, 3.1, 3, L"в норме! (3.1/3)"},
                                            {10017, 2000, 2200, 1520.2, 1523, L"не в норме! (1520.2/1523)"},
                                            {10020, 2000, 2200, 3.1, 3, L"в норме! (3.1/3)"},
                                            {10018, 2000, 2200, 1522.2, 1523, L"в норме! (1522.2/1523)"},
                                            {10021, 2000, 2200, 3.1, 3, L"в норме! (3.1/3)"},
                                        });
}


TEST_F(RideAcceptanceCurve, UnderCP617WherePlanAndLevelRampsDisagreeTheOldRuleJudgesAnpAndPsi)
{
    // ЦП-617 checks the Анп and Пси of a curve only where the level is on a ramp over the plan's circle or on its
    // circle over a plan transition, each such stretch longer than 20 m as a whole: the greatest Анп of the stretch
    // plus 0.02 against 0.7 (1.0 for "тальго", 10) gives an overstep at the frame of that Анп, its speed lowered by
    // 5 km/h while the greatest Анп at that speed is above the limit; the greatest Пси over 30 m windows against
    // 0.6 gives one over the whole stretch, its speed lowered the same way.
    VDetectOptions::Instance().GetVar(L"INSTRUCTION").SetValue(L"ЦП-617");
    ride.SetKilometres(100, std::vector<double>(3, 1000));
    // Right, R 500 m (50000 / R = 100 mm) with 150 mm at 100/70 km/h and "тальго" at 120 km/h: plan transitions
    // of 60 m at 1000 and 1360 m; the level ramps 30 m before them, its entry ramp 30 m long (970–1000 m), its exit
    // ramp 90 m (1300–1390 m). So the level is on its circle over the plan's entry transition (1000–1060 m) and on
    // its ramp over the plan's circle (1300–1360 m). The means over the 50 m base of 100 and 120 km/h spread each
    // ramp: the mean curvature 25 m either side of a plan mark falls short by (25 ∓ d)² / (2·60·50) of its share.
    // With K = V²·100 / 650000 the Анп is K·(mean curvature share) − 0.0061·(mean level):
    // - 1000–1060 m: the Анп rises from −0.92 to 0.46 at 100 km/h (K 1.54), 0.48 with the 0.02, no Анп overstep;
    //   "тальго" (K 2.22) reaches 2.22·0.896 − 0.92 = 1.07 at the end, within 1.0 from 115 km/h down (0.91). Over
    //   the 30 m window around the middle of the ramp the Анп rises by K·0.467 (the share goes from 0.267 to 0.733,
    //   and the level's mean still falls short at the window's start): Пси 0.65 at 100 km/h, growing with V³ to 1.12
    //   at 120 km/h; both at most 0.6 from 95 km/h down (0.56).
    // - 1300–1360 m: the curvature's full share and the level falling by 150/90 mm a metre; the Анп is greatest 20 m
    //   before the plan's exit transition, where the share's fall (d−1335)²/6000 catches up: 1.08 at 100 km/h, at
    //   most 0.7 from 85 km/h down (0.69 at the end of the stretch); "тальго" 1.73 at 1348 m, at most 1.0 from 95
    //   km/h down (0.94). Its Пси, the level's fall of 0.0102 m/s² a metre, stays below 0.4.
    ride.AddCurve({1000, 60, 300, 60, 500, 150, 1, 30, 90, -30});
    ride.AddSpeed({0, ride.GetLength(), 100, 70});
    ride.AddCategorySpeed({0, ride.GetLength(), 10, 120});
    // Driven against the kilometres, the frames come from the last to the first: a Пси overstep runs from its
    // stretch's higher end, and an Анп overstep lies at the first frame met of the rounded greatest value, the
    // other end of the plateau (the passenger's 1.08 holds from 1351 to 1359 m, "тальго"'s 1.73 from 1348 to
    // 1350 m). The old rule needs the level and both rich channels: with the left rich switched off it judges
    // nothing, and the kilometres the ride enters after its first are marked as not judged for that rich (65).
    struct Case
    {
        bool backwards;
        std::wstring richLeft;
        std::vector<VCurveOverstep> oversteps;
        // Score and rating of km 101; the others score 10, rating 5.
        int score;
        int rating;
    };
    const std::vector<Case> cases = {
        {false,
         L"Да",
         {
             {58, 1000, 1060, 0.65, "0:95"},
             {58, 1000, 1060, 1.12, "10:95"},
             {19, 1060, 1060, 1.07, "10:115"},
             {19, 1348, 1348, 1.73, "10:95"},
             {19, 1351, 1351, 1.08, "0:85"},
         },
         500,
         2},
        {true,
         L"Да",
         {
             {19, 1060, 1060, 1.07, "10:115"},
             {58, 1060, 1000, 0.65, "0:95"},
             {58, 1060, 1000, 1.12, "10:95"},
             {19, 1350, 1350, 1.73, "10:95"},
             {19, 1359, 1359, 1.08, "0:85"},
         },
         500,
         2},
        {false, L"Нет", {{65, 1000, 1000, 0, ""}, {65, 2000, 2000, 0, ""}}, 10, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE((c.backwards ? "driven backwards, left rich " : "driven forwards, left rich ") +
                     WStringToUtf8(c.richLeft));
        VDetectOptions::Instance().GetVar(L"USE_RICH_LEFT").SetValue(c.richLeft);
        ride.SetDrivenBackwards(c.backwards);
        const VRun run = Redecode();
        ASSERT_TRUE(run.ok);
        ExpectOversteps(run.oversteps, c.oversteps);
        // ЦП-617 scores a kilometre with a restricting overstep 500, rating 2; one without oversteps 10, rating 5.
        ASSERT_EQ(run.kms.size(), 3u);
        for (const VKESPKmDataPtr& km : run.kms)
        {
            SCOPED_TRACE(km->km);
            EXPECT_EQ(km->GetKmScore(), km->km == 101 ? c.score : 10);
            EXPECT_EQ(km->GetKmRating(), km->km == 101 ? c.rating : 5);
        }
    }
}

TEST_F(RideAcceptanceCurve, LevelRampsLongerThanThePlanTransitionsGiveATapMismatchThatCostsTheCurvePoints)
{
    // Left, R 800 m (50000 / R = 62.5 mm) with 90 mm at 100/70 km/h; plan transitions of 60 m, level ramps of
    // 100 m from the same marks: over 1060–1100 and 1320–1360 m the level is on its ramp while the plan is on its
    // circle. The passport's Анп there, |V²·62.5 / 650000 − 0.0061·h| with h from 54 to 90 mm, spans 0.63 to 0.41
    // m/s² at 100 km/h: 0.22, above the 0.2 of a mismatch over more than 20 m; at 70 km/h it falls from 0.14
    // through 0 to −0.08, a span of its size from 0 to 0.14, within it. The mismatch lowers no speed and names its category; it adds 50 points to the curve
    // group of its kilometre once: km 101 scores 50, above the 25 of a high-speed kilometre, within its 100, and is
    // rated 3.
    VDetectOptions::Instance().GetVar(L"DETECT_TAP_MISMATCH").SetValue(L"Да");
    ride.SetKilometres(100, std::vector<double>(3, 1000));
    ride.AddCurve({1000, 60, 300, 60, 800, 90, -1, 100, 100, 0});
    ride.AddSpeed({0, ride.GetLength(), 100, 70});
    const VRun run = Redecode();
    ASSERT_TRUE(run.ok);
    ExpectOversteps(run.oversteps, {{10083, 1060, 1100, 0.22, ""}, {10083, 1320, 1360, 0.22, ""}});
    for (const VBasicOverstepPtr& o : run.oversteps)
        if (o->GetTypeCode() == 10083)
        {
            EXPECT_EQ(o->GetCommentText(), L"пасс");
        }
    const std::vector<std::pair<int, int>> curveScores = {{0, 5}, {50, 3}, {0, 5}};
    ASSERT_EQ(run.kms.size(), curveScores.size());
    for (std::size_t i = 0; i < curveScores.size(); ++i)
    {
        SCOPED_TRACE(run.kms[i]->km);
        EXPECT_EQ(run.kms[i]->GetKmScore(), 0);
        EXPECT_EQ(run.kms[i]->GetCurveScore(), curveScores[i].first);
        EXPECT_EQ(run.kms[i]->GetKmRating(), curveScores[i].second);
    }
}



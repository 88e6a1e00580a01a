#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "baselib/numeric/NumericFunctions.h"
#include "calclib/overstep/VPsiOverstep.h"
#include "calclib/overstep/VTapOverstep.h"
#include "calclib/overstep/tests/FamilyTestSupport.h"

namespace
{
// A record at x with the curvature and level on both channel pairs; levelA, when given, differs on pair A.
VAnpFrameRecord Record(double x, double curvature, double level, std::uint8_t corrupt = 0, double levelA = NAN)
{
    std::array<VPoint, 9> points;
    for (VPoint& point : points)
        point = FamilyPoint(x, 0, static_cast<std::int32_t>(x));
    points[VAnpFrameRecord::CURV_A].value = points[VAnpFrameRecord::CURV_B].value = curvature;
    points[VAnpFrameRecord::CURV].value = curvature;
    points[VAnpFrameRecord::LEVEL_B].value = points[VAnpFrameRecord::LEVEL].value = level;
    points[VAnpFrameRecord::LEVEL_A].value = std::isnan(levelA) ? level : levelA;
    points[VAnpFrameRecord::CURV_B].corrupt = points[VAnpFrameRecord::CURV].corrupt = corrupt;
    return VAnpFrameRecord(points);
}

// Records every metre from `from` to `to`; the curvature rises by slope per metre, so that the psi of every window
// at speed V is V^3 slope / (650000 * 3.6).
VAnpFrameRun CurvatureRamp(double from, double to, double slope)
{
    VAnpFrameRun run;
    for (double x = from; x <= to; x += 1)
        run.Push(Record(x, slope * (x - from), 0));
    return run;
}

// The curvature slope that gives the psi at the speed.
double SlopeForPsi(double psi, double speed)
{
    return psi * 650000 * 3.6 / (speed * speed * speed);
}

// Records every metre with the level from the function of the coordinate.
VAnpFrameRun LevelRun(double from, double to, const std::function<double(double)>& level)
{
    VAnpFrameRun run;
    for (double x = from; x <= to; x += 1)
        run.Push(Record(x, 0, level(x)));
    return run;
}

// Zero lines that change along the track.
struct VZeroLineSituation : VFamilySituation
{
    std::function<double(double)> plan = [](double) { return 0.0; };
    std::function<double(double)> levelB = [](double) { return 0.0; };
    double GetPlanZeroLine(double x) const override { return plan(x); }
    double GetZeroLineB(double x) const override { return levelB(x); }
};
} // namespace

TEST(PsiWindows, WindowLengthFollowsTheSpeed)
{
    // 100 m of a steady rise: every window has the same psi, so the first window's middle shows its length.
    const VAnpFrameRun run = CurvatureRamp(0, 100, 1);
    struct Case
    {
        int speed;
        double firstMiddle;
    };
    for (const Case& c : std::vector<Case>{{60, 10}, {61, 15}, {100, 15}, {140, 15}, {141, 20}})
    {
        SCOPED_TRACE(c.speed);
        const VAnpFramePoint p = run.GetMaxPsiAtSpeed(0, VSpeed(c.speed));
        EXPECT_EQ(p.coord, c.firstMiddle);
        EXPECT_EQ(p.value, RoundToDigits(std::pow(c.speed, 3) / (650000 * 3.6), 2));
    }
    EXPECT_EQ(run.GetMaxPsiAtSpeed(0, VSpeed()).value, 0);
    // Only the windows whose middle lies in the span count; the earliest of them stays.
    EXPECT_EQ(run.GetMaxPsiInRange(0, VSpeed(100), zel::interval<double>(40, 60, true, true)).coord, 40);
    EXPECT_EQ(run.GetMaxPsiInRange(0, VSpeed(100), zel::interval<double>(0, 14, true, true)).value, 0);
    // At each window's own speed the last of equal windows stays.
    VFamilySituation situation;
    situation.speeds = PF(100, 80);
    const VAnpFramePoint own = run.GetMaxPsi(0, situation);
    EXPECT_EQ(own.coord, 85);
    EXPECT_EQ(own.value, 0.43);
    // Freight at 80 km/h.
    EXPECT_EQ(run.GetMaxPsi(1, situation).value, RoundToDigits(80.0 * 80 * 80 / (650000 * 3.6), 2));
}

TEST(PsiWindows, LevelRampAndItsWindow)
{
    // Flat to 20 m, then 2 mm/m on pair B and 1 mm/m on pair A.
    VAnpFrameRun run;
    for (double x = 0; x <= 60; x += 1)
        run.Push(Record(x, 0, x < 20 ? 0 : 2 * (x - 20), 0, x < 20 ? 0 : x - 20));
    const VAnpFramePoint passenger = run.GetMaxTap(0);
    EXPECT_EQ(passenger.value, 2);
    EXPECT_EQ(passenger.coord, 35); // the first window wholly on the ramp, [20, 50]
    EXPECT_EQ(run.GetMaxTap(3).value, 2);
    EXPECT_EQ(run.GetMaxTap(4).value, 1);
    // A run shorter than 30 m is one window.
    const VAnpFrameRun shortRun = LevelRun(100, 112, [](double x) { return 1.5 * (x - 100); });
    const VAnpFramePoint whole = shortRun.GetMaxTap(0);
    EXPECT_EQ(whole.coord, 106);
    EXPECT_EQ(whole.value, 1.5);
    // A single record has no ramp.
    EXPECT_EQ(LevelRun(5, 5, [](double) { return 10.0; }).GetMaxTap(0).value, 0);
}

TEST(PsiOverstepOld, LowersThePassengerSpeedByFive)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    situation.speeds = PF(100, 80);
    // 0.8 at 100 km/h: 0.69 at 95, 0.58 at 90.
    const VPsiOverstepOld overstep(CurvatureRamp(100, 135, SlopeForPsi(0.8, 100)), situation);
    EXPECT_EQ(overstep.GetKind(), PSI_TYPE);
    EXPECT_EQ(overstep.GetValue(), 0.8);
    EXPECT_EQ(overstep.GetLength(), 35);
    EXPECT_EQ(overstep.GetExactCoord(), 118);
    EXPECT_EQ(overstep.GetRestrictionSpeeds(), PF(90, 80));
    EXPECT_TRUE(overstep.GetComments().empty());
    EXPECT_TRUE(overstep.GetLengthText().empty());
    EXPECT_TRUE(overstep.GetDegreeText().empty());
    EXPECT_EQ(overstep.GetGroup(), 1);
    EXPECT_EQ(overstep.GetDescription(), L"12 км 345 м (118.00) Пси  0.8   90/- ");
    EXPECT_EQ(overstep.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (118.00) Пси  0.8   90/- "));
    ExpectRoundTrip(overstep);
    // How the car ran comes from the situation.
    EXPECT_EQ(overstep.GetMovementDirection(), situation.direction);
    EXPECT_EQ(overstep.GetCarOrientation(), situation.orientation);

    // 20 m long: never lowered, whatever the psi.
    situation.speeds = PF(60, 60);
    const VPsiOverstepOld shortRun(CurvatureRamp(100, 120, SlopeForPsi(2, 60)), situation);
    EXPECT_EQ(shortRun.GetValue(), 2);
    EXPECT_FALSE(shortRun.HasRestriction());

    // No passenger speed: the psi at an unset speed is 0.
    situation.speeds = VSpeeds(VSpeed(), VSpeed(80));
    const VPsiOverstepOld freightOnly(CurvatureRamp(100, 135, SlopeForPsi(0.8, 100)), situation);
    EXPECT_EQ(freightOnly.GetValue(), 0);
    EXPECT_EQ(freightOnly.GetRestrictionSpeeds(), situation.speeds);

    // The Talgo rule judges category 10.
    VSpeeds talgoSpeeds = PF(100, 80);
    talgoSpeeds.SetSpeed(10, VSpeed(100));
    situation.speeds = talgoSpeeds;
    const VPsiOverstepTalgo talgo(CurvatureRamp(100, 135, SlopeForPsi(0.8, 100)), situation);
    EXPECT_EQ(talgo.GetRestrictionSpeeds().GetSpeed(10), VSpeed(90));
    EXPECT_EQ(talgo.GetRestrictionSpeeds().GetSpeed(0), VSpeed(100));
}

TEST(PsiOverstep, LowersWhileTheSpanBreaksTheNorm)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    situation.speeds = PF(100, 80);
    situation.subgrade = true;
    const VAnpFrameRun run = CurvatureRamp(100, 160, SlopeForPsi(0.8, 100));
    const VExcessPtr excess =
        VExcess::FromPoints({FamilyPoint(110, 0.7, 110), FamilyPoint(130, 0.804, 130), FamilyPoint(150, 0.6, 150)});
    const VPsiOverstep psi(*excess, run, 0, situation);
    EXPECT_EQ(psi.GetKind(), PSI_TYPE);
    EXPECT_EQ(psi.GetValue(), 0.8);
    EXPECT_EQ(psi.GetLength(), 40);
    EXPECT_EQ(psi.GetPprKadrCode(), 0u);
    EXPECT_EQ(psi.GetRestrictionSpeeds(), PF(90, 80));
    EXPECT_EQ(psi.GetComments(), std::vector<std::wstring>{L"дз"});
    EXPECT_EQ(psi.GetValueText(), L"0.80");
    EXPECT_TRUE(psi.GetNoteText().empty());
    EXPECT_EQ(psi.GetDescription(), L"12 км 345 м (130.00) Пси  0.80   90/- ");
    ExpectRoundTrip(psi);

    // Category 8 has the norm 0.9; freight without a psi above its norm is not lowered.
    VSpeeds fast = PF(100, 80);
    fast.SetSpeed(8, VSpeed(100));
    situation.speeds = fast;
    situation.subgrade = false;
    const VPsiOverstep allegro(*excess, run, 8, situation);
    EXPECT_FALSE(allegro.HasRestriction());
    EXPECT_EQ(allegro.GetComments(), std::vector<std::wstring>{L"аллегро с нк"});
    // No windows with their middle in the span: nothing to lower.
    const VExcessPtr early = VExcess::FromPoints({FamilyPoint(100, 0.8), FamilyPoint(110, 0.8)});
    EXPECT_FALSE(VPsiOverstep(*early, run, 0, situation).HasRestriction());
    // No speed for the category: the value stays and nothing is lowered.
    EXPECT_EQ(VPsiOverstep(*excess, run, 5, situation).GetValue(), 0.8);
    EXPECT_FALSE(VPsiOverstep(*excess, run, 5, situation).HasRestriction());
}

TEST(TapOverstep, LowersUntilTheNormOfTheSpeedHolds)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    situation.speeds = PF(60, 60);
    struct Case
    {
        double ramp;
        int restriction;
    };
    // The norms: 2.7 at 60 km/h, 2.9 at 55, 3.0 at 50 and 45, 3.1 at 40 to 30, 3.2 at 25 and below.
    for (const Case& c : std::vector<Case>{{2.7, 60}, {2.8, 55}, {3.15, 25}, {3.5, 0}})
    {
        SCOPED_TRACE(c.ramp);
        const VTapOverstep tap(LevelRun(100, 140, [&](double x) { return c.ramp * (x - 100); }), 0, situation);
        EXPECT_EQ(tap.GetValue(), c.ramp);
        EXPECT_EQ(tap.GetRestrictionSpeeds(), PF(c.restriction, 60));
    }
    const VTapOverstep tap(LevelRun(100, 140, [](double x) { return 2.8 * (x - 100); }), 0, situation);
    EXPECT_EQ(tap.GetKind(), TAP_TYPE);
    EXPECT_EQ(tap.GetLength(), 40);
    EXPECT_EQ(tap.GetExactCoord(), 120);
    EXPECT_FALSE(tap.IsExcluded());
    EXPECT_TRUE(tap.GetComments().empty());
    EXPECT_EQ(tap.GetDescription(), L"12 км 345 м (120.00) Укл  2.80   55/- ");
    EXPECT_EQ(tap.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (120.00) Укл  2.80   55/- "));
    ExpectRoundTrip(tap);

    // A category without a speed restricts nothing and is named.
    const VTapOverstep fast(LevelRun(100, 140, [](double x) { return 2.8 * (x - 100); }), 4, situation);
    EXPECT_FALSE(fast.HasRestriction());
    EXPECT_EQ(fast.GetComments(), std::vector<std::wstring>{L"сапсан"});

    // Under half the records usable: excluded for hardware failure.
    VAnpFrameRun failing;
    for (int i = 0; i < 10; ++i)
        failing.Push(Record(100 + i, 0, 2.8 * i, i < 6 ? 1 : 0));
    const VTapOverstep failed(failing, 0, situation);
    EXPECT_TRUE(failed.IsExcluded());
    EXPECT_EQ(failed.GetExclusionReason(), L"Сбой аппаратуры");
    EXPECT_TRUE(failed.HasComment(L"сбой", false));
}

TEST(TapMismatchOverstep, SpreadOfTheZeroLineAcceleration)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VZeroLineSituation situation;
    situation.rangeSpeeds = PF(100, 80);
    // A plan ramp over 110 to 130 m: at 100 km/h a curvature of 65 / 1.4017... gives 1 m/s^2.
    const double k1 = 65 / 1.4017381553125878;
    situation.plan = [&](double x) { return k1 * std::clamp((x - 110) / 20, 0.0, 1.0); };
    VAnpFrameRun run = LevelRun(100, 150, [](double) { return 0.0; });
    EXPECT_EQ(run.GetTapMismatch(0, situation), 1);
    EXPECT_EQ(run.GetTapMismatch(1, situation), 0.64); // freight at 80 km/h
    EXPECT_EQ(run.GetTapMismatch(4, situation), 0);    // no speed for the category
    // Corrupt records do not count.
    VAnpFrameRun partly;
    for (double x = 100; x <= 150; x += 1)
        partly.Push(Record(x, 0, 0, x >= 125 ? 1 : 0));
    EXPECT_EQ(partly.GetTapMismatch(0, situation), 0.7);
    // The level zero line takes 0.0061 per mm off, whatever the speed.
    VZeroLineSituation level;
    level.rangeSpeeds = PF(100, 80);
    level.plan = [&](double) { return k1; };
    level.levelB = [](double x) { return 100 * std::clamp((x - 120) / 20, 0.0, 1.0); };
    EXPECT_EQ(run.GetTapMismatch(0, level), 0.61);
    EXPECT_EQ(run.GetTapMismatch(1, level), 0.61);

    const VTapMismatchOverstep mismatch(run, 0, situation);
    EXPECT_EQ(mismatch.GetKind(), TAP_MISMATCH_TYPE);
    EXPECT_EQ(mismatch.GetValue(), 1);
    EXPECT_EQ(mismatch.GetLength(), 50);
    EXPECT_FALSE(mismatch.HasRestriction());
    EXPECT_FALSE(mismatch.IsExcluded());
    EXPECT_EQ(mismatch.GetComments(), std::vector<std::wstring>{L"пасс"});
    EXPECT_EQ(mismatch.GetDescription(), L"12 км 345 м (125.00) Доп.Aнп  1.00 50   пасс");
    ExpectRoundTrip(mismatch);
    EXPECT_TRUE(VTapMismatchCondition().Test(0.21, 21));
    EXPECT_FALSE(VTapMismatchCondition().Test(0.21, 20));
    EXPECT_FALSE(VTapMismatchCondition().Test(-0.2, 30));

    // On a switch with 40 per cent usable records: the switch reason wins, all three comments stay.
    VAnpFrameRun failing;
    for (int i = 0; i < 10; ++i)
        failing.Push(Record(100 + i, 0, 0, i < 6 ? 1 : 0));
    situation.switches = {100, 110};
    const VTapMismatchOverstep onSwitch(failing, 0, situation);
    EXPECT_TRUE(onSwitch.IsExcluded());
    EXPECT_EQ(onSwitch.GetExclusionReason(), L"Стрелка или уравнительный прибор");
    EXPECT_EQ(onSwitch.GetComments(), (std::vector<std::wstring>{L"пасс", L"сбой", L"стр."}));
}

TEST(PsiTapConditions, Limits)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    EXPECT_TRUE(VPsiCondition(0).Test(-0.61, 0));
    EXPECT_FALSE(VPsiCondition(0).Test(0.6, 0));
    EXPECT_FALSE(VPsiCondition(8).Test(0.9, 0));
    EXPECT_TRUE(VPsiCondition(8).Test(0.91, 0));
    EXPECT_TRUE(VPsiConditionOld().Test(0.61, -21));
    EXPECT_FALSE(VPsiConditionTalgo().Test(0.61, 20));
    EXPECT_TRUE(VTapCondition(0, VSpeed(60)).Test(2.71, 0));
    EXPECT_FALSE(VTapRprCondition(0, VSpeed(60)).Test(2.7, 0));
}

#include <gtest/gtest.h>

#include "calclib/detectors/tests/CurveFrameRunSupport.h"
#include "calclib/detectors/tests/FrameChainSupport.h"
#include "calclib/norms/AnpNorms.h"
#include "calclib/overstep/VWearOverstep.h"
#include "calclib/overstep/tests/FamilyTestSupport.h"

namespace
{
class CurveFrameCalcTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetChainOptions(); }
    VFixedCurveSituation situation;
};

// The passenger acceleration at 120 km/h: above the horizontal norm on [from, to], 0 elsewhere.
std::function<VCurveRowValues(double)> AnpAbove(double from, double to)
{
    const double high = GetAnpNormWithMargin(0, 50000) + 0.3;
    return [=](double x)
    {
        VCurveRowValues v;
        v.curvature = CurvatureFor(x >= from - 1e-9 && x <= to + 1e-9 ? high : 0.1, 120);
        return v;
    };
}

std::vector<std::pair<double, double>> Spans(const std::vector<VExcessPtr>& excesses)
{
    std::vector<std::pair<double, double>> spans;
    for (const VExcessPtr& e : excesses)
        spans.emplace_back(e->points.front().coord, e->points.back().coord);
    return spans;
}
} // namespace

TEST_F(CurveFrameCalcTest, AnpStretchesOfTenMetresCountAndOneAtTheEndIsKept)
{
    const auto highAt = [](double x) { return (x >= 10 && x <= 19.9 + 1e-9) || (x >= 30 && x <= 40.05) || (x >= 50); };
    const double high = GetAnpNormWithMargin(0, 50000) + 0.3;
    const VCurveFrameCalc run = CurveRun(0, 60, 0.1,
                                         [&](double x)
                                         {
                                             VCurveRowValues v;
                                             v.curvature = CurvatureFor(highAt(x) ? high : 0.1, 120);
                                             return v;
                                         });
    const auto spans = Spans(run.GetAnpExcesses(0, situation));
    // 9.9 m is too short; 10 m counts; the stretch that runs to the last row is not lost.
    ASSERT_EQ(spans.size(), 2U);
    EXPECT_NEAR(spans[0].first, 30, 1e-6);
    EXPECT_NEAR(spans[0].second, 40, 1e-6);
    EXPECT_NEAR(spans[1].first, 50, 1e-6);
    EXPECT_NEAR(spans[1].second, 60, 1e-6);
    EXPECT_GT(spans[1].first, 0);
}

TEST_F(CurveFrameCalcTest, AnpSkipsRowsWithoutSpeedAndCorruptRows)
{
    situation.speeds = VSpeeds();
    EXPECT_TRUE(CurveRun(0, 40, 1, AnpAbove(0, 40)).GetAnpExcesses(0, situation).empty());
    situation.speeds = VSpeeds(VSpeed(120), VSpeed(90));
    const VCurveFrameCalc corrupt = CurveRun(0, 40, 1,
                                             [](double x)
                                             {
                                                 VCurveRowValues v = AnpAbove(0, 40)(x);
                                                 v.corruptCurvature = x == 20;
                                                 return v;
                                             });
    // The corrupt row is left out, not taken as a break.
    EXPECT_EQ(corrupt.GetAnpExcesses(0, situation).size(), 1U);
}

TEST_F(CurveFrameCalcTest, PsiStretchesOnARampAndNoneWithoutSpeed)
{
    // The acceleration rises by 0.03 m/s² a metre from 50 m: psi 0.03 * 120 / 3.6 = 1.0 over the 30 m window.
    const auto ramp = [](double x)
    {
        VCurveRowValues v;
        v.curvature = CurvatureFor(x < 50 ? 0.1 : 0.1 + 0.03 * (x - 50), 120);
        return v;
    };
    const VCurveFrameCalc run = CurveRun(0, 150, 1, ramp);
    const auto spans = Spans(run.GetPsiExcesses(0, situation));
    ASSERT_EQ(spans.size(), 1U);
    // Windows reaching over the ramp's start by more than a third of their length already break the norm.
    EXPECT_GT(spans[0].first, 35);
    EXPECT_LT(spans[0].first, 65);
    // Near the end of the run the window is clipped at its last row: the stretch reaches the end.
    EXPECT_NEAR(spans[0].second, 150, 1e-6);

    situation.speeds = VSpeeds();
    EXPECT_TRUE(run.GetPsiExcesses(0, situation).empty());

    // The same ride backwards gives the same stretch.
    VCurveFrameCalc backwards;
    for (double x = 150; x >= 0; x -= 1)
        backwards.Add(CurveRow(x, ramp(x)));
    situation.speeds = VSpeeds(VSpeed(120), VSpeed(90));
    const auto back = Spans(backwards.GetPsiExcesses(0, situation));
    ASSERT_EQ(back.size(), 1U);
    EXPECT_NEAR(back[0].first, spans[0].second, 1);
}

// A curve run whose acceleration rises by 0.03 m/s² a metre over its entry transition and falls as fast over its
// exit, at 120 km/h (psi 1.0 against the norm of 0.6, a 30 m window): the window is clipped at both ends of the
// run alike, so the exit gives the mirror of the entry's stretch, a short transition too.
TEST_F(CurveFrameCalcTest, PsiOfTheExitTransitionMirrorsThatOfTheEntry)
{
    constexpr double end = 150;
    for (const double transition : {35.0, 25.0})
    {
        SCOPED_TRACE(transition);
        const auto anp = [transition](double x)
        {
            const double ramp = std::min({x, end - x, transition});
            VCurveRowValues v;
            v.curvature = CurvatureFor(0.1 + 0.03 * ramp, 120);
            return v;
        };
        const auto spans = Spans(CurveRun(0, end, 1, anp).GetPsiExcesses(0, situation));
        ASSERT_EQ(spans.size(), 2U);
        EXPECT_NEAR(spans[0].first, 0, 1e-6);
        EXPECT_GE(spans[0].second - spans[0].first, 10);
        EXPECT_NEAR(spans[1].first, end - spans[0].second, 1);
        EXPECT_NEAR(spans[1].second, end, 1e-6);
    }
}

TEST_F(CurveFrameCalcTest, SwitchCurveWithinTenMetres)
{
    VCurveFrameCalc run = CurveRun(100, 125, 1, [](double) { return VCurveRowValues{}; });
    situation.switches = zel::interval<double>(135, 135, true, true);
    EXPECT_TRUE(run.IsSwitchCurve(situation));
    // The answer is kept until the run changes.
    situation.switches = zel::interval<double>(135.5, 135.5, true, true);
    EXPECT_TRUE(run.IsSwitchCurve(situation));
    run.Add(CurveRow(125.2, VCurveRowValues{}));
    EXPECT_FALSE(run.IsSwitchCurve(situation));
    // 30 m and more is a curve whatever lies near.
    situation.switches = zel::interval<double>(110, 110, true, true);
    EXPECT_FALSE(CurveRun(100, 130, 1, [](double) { return VCurveRowValues{}; }).IsSwitchCurve(situation));
    run.Clear();
    EXPECT_TRUE(run.IsEmpty());
    EXPECT_EQ(run.GetLength(), 0);
}

TEST_F(CurveFrameCalcTest, OverlappingWearStretchesGiveTheMostSevereAndItsSummary)
{
    // Passenger 120 km/h: the norm of degree 4 is 15 mm, the general limit 20 mm.
    const VCurveFrameCalc run = CurveRun(0, 200, 1,
                                         [](double x)
                                         {
                                             VCurveRowValues v;
                                             v.wear = x >= 110 && x <= 120 ? 22 : x >= 100 && x <= 130 ? 17 : 5;
                                             return v;
                                         });
    ASSERT_EQ(run.GetWearExcesses(situation, situation, 4).size(), 1U);
    ASSERT_EQ(run.GetWearExcesses(situation, situation, 0).size(), 1U);
    const auto oversteps = run.GetWearOversteps(situation, situation);
    ASSERT_FALSE(oversteps.empty());
    EXPECT_EQ(CountType(oversteps, WEAR_TYPE), 1U);
    EXPECT_EQ(oversteps.front()->GetTypeCode(), static_cast<int>(WEAR_TYPE));
    EXPECT_EQ(CountType(oversteps, SUMMARY_WEAR_TYPE), oversteps.front()->HasRestriction() ? 1U : 0U);
}

TEST_F(CurveFrameCalcTest, CorruptWearSplitsAStretch)
{
    const VCurveFrameCalc run = CurveRun(0, 200, 1,
                                         [](double x)
                                         {
                                             VCurveRowValues v;
                                             v.wear = x >= 100 && x <= 140 ? 17 : 5;
                                             v.corruptWear = x == 120;
                                             return v;
                                         });
    const auto spans = Spans(run.GetWearExcesses(situation, situation, 4));
    ASSERT_EQ(spans.size(), 2U);
    EXPECT_EQ(spans[0].second, 119);
    EXPECT_EQ(spans[1].first, 121);
    EXPECT_EQ(CountType(run.GetWearOversteps(situation, situation), WEAR_TYPE), 2U);
}

TEST_F(CurveFrameCalcTest, SummaryWearOfThePprChannelCompetesWithTheRest)
{
    const VCurveFrameCalc run = CurveRun(0, 200, 1,
                                         [](double x)
                                         {
                                             VCurveRowValues v;
                                             v.pprWear = x >= 50 && x <= 80 ? 17 : 0;
                                             return v;
                                         });
    {
        VOptionGuard plain(L"FORCE_SUMMARY_WEAR", L"Нет");
        EXPECT_EQ(CountType(run.GetWearOversteps(situation, situation), WEAR_TYPE), 0U);
    }
    const auto oversteps = run.GetWearOversteps(situation, situation);
    ASSERT_EQ(CountType(oversteps, WEAR_TYPE), 1U);
    EXPECT_TRUE(oversteps.front()->HasComment(L"сумм.", false));
}

TEST_F(CurveFrameCalcTest, WearAboveFifteenMillimetresLongerThanFiveMetresUnder436)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VOptionGuard show(L"SHOW_WEAR_OVER_15MM", L"Да");
    VOptionGuard force(L"FORCE_SUMMARY_WEAR", L"Нет");
    // 60 km/h: the norm of degree 4 is 20 mm, so 16 mm breaks no norm.
    situation.speeds = VSpeeds(VSpeed(60), VSpeed(50));
    const auto stretch = [](double from, double to)
    {
        return CurveRun(0, 100, 1,
                        [=](double x)
                        {
                            VCurveRowValues v;
                            v.wear = x >= from && x <= to ? 16 : 5;
                            return v;
                        });
    };
    EXPECT_EQ(CountType(stretch(40, 45).GetWearOversteps(situation, situation), WEAR_TYPE), 0U);
    EXPECT_EQ(CountType(stretch(40, 46).GetWearOversteps(situation, situation), WEAR_TYPE), 1U);
}

TEST_F(CurveFrameCalcTest, SummaryWearPerKilometreOfRestrictingOversteps)
{
    situation.kmBreak = 150;
    const VCurveFrameCalc run = CurveRun(0, 300, 1,
                                         [](double x)
                                         {
                                             VCurveRowValues v;
                                             v.wear = (x >= 50 && x <= 90) || (x >= 200 && x <= 240) ? 24 : 5;
                                             return v;
                                         });
    const auto oversteps = run.GetWearOversteps(situation, situation);
    ASSERT_EQ(CountType(oversteps, WEAR_TYPE), 2U);
    ASSERT_TRUE(oversteps[0]->HasRestriction());
    ASSERT_TRUE(oversteps[1]->HasRestriction());
    ASSERT_EQ(oversteps.size(), 4U);
    EXPECT_EQ(oversteps[2]->GetTypeCode(), static_cast<int>(SUMMARY_WEAR_TYPE));
    EXPECT_LT(oversteps[2]->GetCoord(), 150);
    EXPECT_GT(oversteps[3]->GetCoord(), 150);
}

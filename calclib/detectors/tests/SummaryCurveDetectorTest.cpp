#include <gtest/gtest.h>

#include <algorithm>

#include "baselib/log/tests/VLogCapture.h"
#include "calclib/detectors/VAnpOverstepDetectorOld.h"
#include "calclib/detectors/VSummaryCurveOverstepDetector.h"
#include "calclib/detectors/tests/CurveFrameRunSupport.h"
#include "calclib/detectors/tests/FrameChainSupport.h"
#include "calclib/overstep/VAnpOverstep.h"
#include "calclib/overstep/VCurveInfoOverstep.h"
#include "calclib/overstep/VLevelOverstep.h"
#include "calclib/overstep/VPsiOverstep.h"
#include "calclib/overstep/VTapOverstep.h"
#include "calclib/overstep/tests/FamilyTestSupport.h"

namespace
{
// A frame whose means (all three sets) carry the curvature and the level.
VKespParameterPtr CurveFrame(double x, double curvature, double level)
{
    VKespParameterPtr frame = MakeFrame(x);
    for (VKespMeanSet& set : frame->means)
    {
        set.curv.value = static_cast<float>(curvature);
        set.level.value = static_cast<float>(level);
        set.curv.corrupt = set.level.corrupt = false;
    }
    frame->Slot(PRM_LEVEL).value = static_cast<float>(level);
    frame->Slot(PRM_LEVEL).corrupt = false;
    frame->curveSign = curvature > 0 ? 1 : 0;
    return frame;
}

// One zero-line element of a curve: its range and kind.
struct VElement
{
    double from;
    double to;
    std::int32_t kind;
};

std::function<std::int32_t(double)> KindOf(std::vector<VElement> elements)
{
    return [=](double x)
    {
        for (const VElement& e : elements)
            if (x >= e.from && x <= e.to)
                return e.kind;
        return 0;
    };
}

std::function<std::int32_t(double)> SideOn(double from, double to, std::int32_t side)
{
    return [=](double x) { return x >= from && x <= to ? side : 0; };
}

std::size_t Count(const std::vector<VBasicOverstepPtr>& oversteps, std::uint32_t type)
{
    return CountType(std::deque<VBasicOverstepPtr>(oversteps.begin(), oversteps.end()), type);
}

class SummaryCurveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetChainOptions();
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        // A right curve on [100, 300]: transitions of 50 m, the circle on [150, 250], plan and level alike.
        UseCurve(100, 150, 250, 300);
        situation.planVertices = {100, 150, 250, 300};
    }

    void UseCurve(double a, double b, double c, double d)
    {
        situation.planSide = situation.levelSide = SideOn(a, d, 1);
        situation.planKindAt = situation.levelKindAt = KindOf({{a, b, 2}, {b, c, 3}, {c, d, 2}});
    }

    // Frames every metre over [from, to]: the curvature on the circle gives the acceleration at 120 km/h, the
    // level is the given one there; both ramp on the transitions.
    std::vector<VKespParameterPtr> Ride(double from, double to, double anp, double level, double b = 150,
                                        double c = 250, double a = 100, double d = 300)
    {
        std::vector<VKespParameterPtr> frames;
        const double k = CurvatureFor(anp, 120);
        for (double x = from; x <= to; x += 1)
        {
            double share = 0;
            if (x >= b && x <= c)
                share = 1;
            else if (x > a && x < b)
                share = (x - a) / (b - a);
            else if (x > c && x < d)
                share = (d - x) / (d - c);
            frames.push_back(CurveFrame(x, k * share, level * share));
        }
        return frames;
    }

    std::vector<VBasicOverstepPtr> Run(const std::vector<VKespParameterPtr>& frames)
    {
        VSummaryCurveOverstepDetector detector(situation, situation, situation, situation);
        return RunFrames(detector, frames);
    }

    VFixedCurveSituation situation;
};
} // namespace

TEST_F(SummaryCurveTest, ACurveIsEvaluatedWhenItsFramesEnd)
{
    VSummaryCurveOverstepDetector detector(situation, situation, situation, situation);
    const std::vector<VKespParameterPtr> frames = Ride(0, 400, 0.2, 20);
    bool evaluatedOnLeaving = false;
    for (const VKespParameterPtr& frame : frames)
    {
        detector.Put(frame);
        if (frame->absCoord == 301)
            evaluatedOnLeaving = !detector.IsEmpty();
    }
    EXPECT_TRUE(evaluatedOnLeaving);
    std::vector<VBasicOverstepPtr> out;
    for (; !detector.IsEmpty(); detector.Pop())
        out.push_back(detector.Front());
    // One curve information record of the circle with the level circle it overlaps.
    ASSERT_EQ(Count(out, CURVE_INFO_TYPE), 1U);
    const auto info =
        std::find_if(out.begin(), out.end(),
                     [](const VBasicOverstepPtr& o) { return o->GetTypeCode() == static_cast<int>(CURVE_INFO_TYPE); });
    EXPECT_GE((*info)->GetCoord(), 150);
    EXPECT_LE((*info)->GetCoord(), 250);
    // No acceleration breaks a norm here.
    EXPECT_EQ(Count(out, ANP_AVERAGE_TYPE), 0U);
    EXPECT_EQ(Count(out, SUMMARY_CURVE_TYPE), 0U);
}

// The kilometres wait for what a detector holds: the frames of the curve gathered so far, nothing once it has been
// evaluated.
TEST_F(SummaryCurveTest, TheCurveGatheredIsHeldUntilItIsEvaluated)
{
    VSummaryCurveOverstepDetector detector(situation, situation, situation, situation);
    const std::vector<VKespParameterPtr> frames = Ride(0, 400, 0.2, 20);
    for (const VKespParameterPtr& frame : frames)
    {
        detector.Put(frame);
        const double x = frame->absCoord;
        SCOPED_TRACE(x);
        const zel::interval<double> held = detector.HeldSpan();
        if (x >= 100 && x <= 300)
        {
            ASSERT_FALSE(held.empty());
            EXPECT_EQ(held.left, 100);
            EXPECT_EQ(held.right, x);
        }
        else
            EXPECT_TRUE(held.empty());
    }
    for (; !detector.IsEmpty(); detector.Pop())
    {
    }
}

TEST_F(SummaryCurveTest, AnSJointFrameBelongsToBothCurves)
{
    // Plan side +1 and level side -1 over the curve: each side's curve gets the frames of the high level.
    situation.levelSide = SideOn(100, 300, -1);
    const auto out = Run(Ride(0, 400, 0.2, 160));
    std::size_t above = 0;
    for (const VBasicOverstepPtr& o : out)
        above += o->GetValue() > 150 ? 1 : 0;
    situation.levelSide = SideOn(100, 300, 1);
    const auto once = Run(Ride(0, 400, 0.2, 160));
    std::size_t aboveOnce = 0;
    for (const VBasicOverstepPtr& o : once)
        aboveOnce += o->GetValue() > 150 ? 1 : 0;
    ASSERT_GT(aboveOnce, 0U);
    EXPECT_EQ(above, 2 * aboveOnce);
}

TEST_F(SummaryCurveTest, ACurveOpenAtTheEndOfDataIsEvaluatedWithItsCircle)
{
    // The ride ends on the circle.
    const auto out = Run(Ride(0, 200, 0.2, 20));
    EXPECT_EQ(Count(out, CURVE_INFO_TYPE), 1U);
    // Under at most one plan vertex the curve is not evaluated.
    situation.planVertices = {100};
    EXPECT_TRUE(Run(Ride(0, 200, 0.2, 20)).empty());
}

TEST_F(SummaryCurveTest, ACurveOnASideTrackIsNotEvaluated)
{
    std::vector<VKespParameterPtr> frames = Ride(0, 400, 1.5, 20);
    frames[200]->sideway = 1;
    EXPECT_TRUE(Run(frames).empty());
}

TEST_F(SummaryCurveTest, AverageAccelerationRestrictsAndJoinsTheSummaryPerKilometre)
{
    const auto out = Run(Ride(0, 400, 1.5, 20));
    ASSERT_GE(Count(out, ANP_AVERAGE_TYPE), 1U);
    ASSERT_EQ(Count(out, SUMMARY_CURVE_TYPE), 1U);
    // Steep ramps (120 mm over 50 m) restrict at both ends of the curve; a kilometre border in the middle
    // gives a summary for each kilometre.
    const auto ramps = Run(Ride(0, 400, 0.2, 120));
    ASSERT_EQ(Count(ramps, TAP_TYPE), 2U);
    ASSERT_EQ(Count(ramps, SUMMARY_CURVE_TYPE), 1U);
    situation.kmBreak = 200;
    const auto split = Run(Ride(0, 400, 0.2, 120));
    ASSERT_EQ(Count(split, SUMMARY_CURVE_TYPE), 2U);
}

TEST_F(SummaryCurveTest, ShortSwitchCurvesHaveNoAverageAcceleration)
{
    // A 29 m circle (frames 151 to 180; 150 closes the transition) with a switch 8 m before it.
    UseCurve(100, 150, 180, 230);
    situation.switches = zel::interval<double>(143, 143, true, true);
    EXPECT_EQ(Count(Run(Ride(0, 300, 1.5, 20, 150, 180, 100, 230)), ANP_AVERAGE_TYPE), 0U);
    UseCurve(100, 150, 181, 231);
    EXPECT_GE(Count(Run(Ride(0, 300, 1.5, 20, 150, 181, 100, 231)), ANP_AVERAGE_TYPE), 1U);
}

TEST_F(SummaryCurveTest, HorizontalAccelerationUnderARestrictingAverageIsDroppedOrShownExcluded)
{
    const auto out = Run(Ride(0, 400, 1.5, 20));
    ASSERT_GE(Count(out, ANP_AVERAGE_TYPE), 1U);
    const std::size_t kept = Count(out, ANP_HORIZONTAL_TYPE);
    VOptionGuard show(L"SHOW_EXCLUDED_ANP_HORIZONTAL", L"Да");
    const auto shown = Run(Ride(0, 400, 1.5, 20));
    std::size_t excluded = 0;
    for (const VBasicOverstepPtr& o : shown)
        if (o->GetTypeCode() == static_cast<int>(ANP_HORIZONTAL_TYPE) && o->IsExcluded())
        {
            EXPECT_EQ(o->GetExclusionReason(), L"Близкое к предельному");
            ++excluded;
        }
    EXPECT_GE(excluded, 1U);
    EXPECT_EQ(Count(shown, ANP_HORIZONTAL_TYPE), kept + excluded);
}

TEST_F(SummaryCurveTest, RampMismatchOnlyWhenAsked)
{
    // The level ramp [130, 190] starts on the plan transition [100, 150] and ends on the plan circle.
    situation.planKindAt = KindOf({{100, 150, 2}, {150, 250, 3}, {250, 300, 2}});
    situation.levelKindAt = KindOf({{100, 130, 1}, {130, 190, 2}, {190, 250, 3}, {250, 300, 2}});
    const double plan = 50000.0 / 600 / 1.4017381553125878;
    situation.planLine = [=](double x) { return x < 100 ? 0 : x < 150 ? plan * (x - 100) / 50 : plan; };
    situation.levelLine = [](double x) { return x < 130 ? 0 : x < 190 ? 100 * (x - 130) / 60 : 100; };
    const auto frames = Ride(0, 400, 0.2, 20);
    EXPECT_EQ(Count(Run(frames), TAP_MISMATCH_TYPE), 0U);
    VOptionGuard mismatch(L"DETECT_TAP_MISMATCH", L"Да");
    const auto out = Run(frames);
    ASSERT_EQ(Count(out, TAP_MISMATCH_TYPE), 1U);
    for (const VBasicOverstepPtr& o : out)
        if (o->GetTypeCode() == static_cast<int>(TAP_MISMATCH_TYPE))
        {
            EXPECT_GT(o->GetCoord(), 150);
            EXPECT_LT(o->GetCoord(), 190);
        }
}

TEST_F(SummaryCurveTest, ACircleWithoutLevelStillHasItsInformationRecord)
{
    situation.levelKindAt = [](double) { return 0; };
    situation.levelSide = [](double) { return 0; };
    EXPECT_EQ(Count(Run(Ride(0, 400, 0.2, 0)), CURVE_INFO_TYPE), 1U);
}

namespace
{
class AnpOldTest : public SummaryCurveTest
{
protected:
    void SetUp() override
    {
        SummaryCurveTest::SetUp();
        SetDetectOption(L"INSTRUCTION", L"ЦП-617");
        // The level ramp lies on the plan circle over [150, 150 + mismatch].
        mismatch = 40;
        situation.planKindAt = KindOf({{100, 150, 2}, {150, 250, 3}, {250, 300, 2}});
        situation.levelKindAt = [this](double x)
        {
            if (x < 100 || x > 300)
                return 0;
            return x <= 150 + mismatch || x >= 250 ? 2 : 3;
        };
    }

    std::vector<VBasicOverstepPtr> RunOld(const std::vector<VKespParameterPtr>& frames)
    {
        VAnpOverstepDetectorOld detector(situation, situation);
        return RunFrames(detector, frames);
    }

    double mismatch = 40;
};
} // namespace

TEST_F(AnpOldTest, MismatchStretchesAreTestedAndTheLastIsNotLost)
{
    const auto out = RunOld(Ride(0, 400, 1.0, 0));
    ASSERT_EQ(Count(out, ANP_OLD_TYPE), 1U);
    EXPECT_TRUE(out.front()->HasRestriction());
    // A ride that ends inside the stretch.
    EXPECT_EQ(Count(RunOld(Ride(0, 180, 1.0, 0)), ANP_OLD_TYPE), 1U);
    // No Talgo speed: no Talgo oversteps.
    for (const VBasicOverstepPtr& o : out)
        EXPECT_EQ(o->GetRestrictionSpeeds().GetSpeed(10).IsSet(), false);
}

// An open mismatch stretch is held until a frame ends it: [151, 190], where the level ramp lies on the circle,
// and the frame at 250 m, where both parts meet.
TEST_F(AnpOldTest, TheOpenStretchIsHeldUntilItEnds)
{
    const std::vector<std::pair<double, double>> stretches{{151, 190}, {250, 250}};
    VAnpOverstepDetectorOld detector(situation, situation);
    for (const VKespParameterPtr& frame : Ride(0, 400, 1.0, 0))
    {
        detector.Put(frame);
        const double x = frame->absCoord;
        SCOPED_TRACE(x);
        const zel::interval<double> held = detector.HeldSpan();
        const auto open = std::find_if(stretches.begin(), stretches.end(),
                                       [x](const auto& stretch) { return stretch.first <= x && x <= stretch.second; });
        if (open != stretches.end())
        {
            ASSERT_FALSE(held.empty());
            EXPECT_EQ(held.left, open->first);
            EXPECT_EQ(held.right, x);
        }
        else
            EXPECT_TRUE(held.empty());
    }
    for (; !detector.IsEmpty(); detector.Pop())
    {
    }
}

TEST_F(AnpOldTest, StretchesOfTwentyMetresAreNotEvaluated)
{
    // [151, 171]: exactly 20 m.
    mismatch = 21;
    EXPECT_TRUE(RunOld(Ride(0, 400, 1.0, 0)).empty());
    // Frame 150 still ends the plan transition: the stretch is [151, 172].
    mismatch = 22;
    EXPECT_EQ(Count(RunOld(Ride(0, 400, 1.0, 0)), ANP_OLD_TYPE), 1U);
}

TEST_F(AnpOldTest, TalgoIsTestedWhereTalgoTrainsRunUnderCp617Only)
{
    situation.rangeSpeeds.SetSpeed(10, VSpeed(120));
    situation.speeds.SetSpeed(10, VSpeed(120));
    // 1.0 m/s², 0.02 added: above both the passenger and the Talgo limit.
    EXPECT_EQ(Count(RunOld(Ride(0, 400, 1.0, 0)), ANP_OLD_TYPE), 2U);
    SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    EXPECT_EQ(Count(RunOld(Ride(0, 400, 1.0, 0)), ANP_OLD_TYPE), 1U);
}

// A detector left with an overstep nobody read says so in its own words.
TEST_F(AnpOldTest, UnreadOutputIsLoggedInItsOwnWords)
{
    VLogCapture log;
    {
        VAnpOverstepDetectorOld detector(situation, situation);
        for (const VKespParameterPtr& frame : Ride(0, 400, 1.0, 0))
            detector.Put(frame);
        detector.Clear();
        ASSERT_FALSE(detector.IsEmpty());
    }
    const auto errors = log.Texts(LogLevelError);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "VAnpOverstepDetectorOld: Необработанные данные на выходе"), 1);
}

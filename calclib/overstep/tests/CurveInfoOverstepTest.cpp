/*
 * Covers the curve information, summary curve, corrupt picket and fallback oversteps. Span makes
 * frame runs that carry a wear value, and Member makes ready oversteps for a summary to gather.
 * The tests check which place each family reports, what it asks of the situation and what it does
 * with an empty input.
 */
#include <gtest/gtest.h>

#include "calclib/overstep/VCurveInfoOverstep.h"
#include "calclib/overstep/tests/FamilyTestSupport.h"

namespace
{
VAnpFrameRun Span(double from, double to, double wear = 5)
{
    VAnpFrameRun run;
    // Needs to greater than from, as the step is a quarter of the distance: Span(100, 300) pushes
    // records at 100, 150, 200, 250 and 300.
    for (double x = from; x <= to; x += (to - from) / 4)
    {
        std::array<VPoint, 9> points;
        for (VPoint& point : points)
            point = FamilyPoint(x, 0, static_cast<std::int32_t>(x));
        points[VAnpFrameRecord::WEAR].value = wear;
        run.Push(VAnpFrameRecord(points));
    }
    return run;
}

// A member of the type at the coordinate; restricting when asked.
VBasicOverstepPtr Member(int type, double at, bool restricting = false, std::size_t degree = 0)
{
    // The overstep reaches one metre to both sides of its coordinate, and the dpp repeats the
    // coordinate so that a test can tell which member a summary took its place from.
    auto member = MakeTestOverstep(at - 1, at + 1);
    member->kind = static_cast<std::uint32_t>(type);
    member->dpp = static_cast<std::uint32_t>(at);
    member->degree = degree;
    member->speeds = PF(120, 80);
    // A member that does not restrict has restriction speeds equal to its permitted ones, not an
    // empty set.
    member->restrictionSpeeds = restricting ? PF(60, 60) : PF(120, 80);
    return member;
}
} // namespace

TEST(CurveInfoOverstep, RadiusLevelAndWearOfTheRun)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VOptionGuard course(L"USE_COURSE", L"Нет");
    VFamilySituation situation;
    situation.planZeroLineRadius = 612.4;
    situation.levelZeroLine = -85;
    const VCurveInfoOverstep info(Span(100, 300, 7.4), situation);
    EXPECT_EQ(info.GetStart(), 100);
    EXPECT_EQ(info.GetEnd(), 300);
    EXPECT_EQ(info.GetExactCoord(), 200);
    EXPECT_EQ(info.GetLength(), 200);
    EXPECT_EQ(info.GetKind(), CURVE_INFO_TYPE);
    // The radius 612.4 is reported as 612, the level -85 by its magnitude and the wear 7.4 as 7.
    EXPECT_EQ(info.GetRadius(), 612);
    EXPECT_EQ(info.GetLevel(), 85);
    EXPECT_EQ(info.GetWear(), 7);
    EXPECT_EQ(info.GetComments(), std::vector<std::wstring>{L"R:612 H:85 И:7"});
    EXPECT_EQ(info.GetPositionText(), L"345 кривая факт. R:612 H:85 И:7");
    EXPECT_EQ(info.GetDescription(), L"12 км 345 м (200.00)       ");
    EXPECT_EQ(info.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (200.00)       "));
    ExpectRoundTrip(info);
    // An empty run has no first record to take a place from, so construction throws.
    EXPECT_THROW(VCurveInfoOverstep(VAnpFrameRun(), situation), std::out_of_range);
}

TEST(CurveInfoOverstep, TwoRunsMeetInTheMiddleOfTheCommonPart)
{
    VOptionGuard course(L"USE_COURSE", L"Нет");
    VFamilySituation situation;
    const VCurveInfoOverstep common(Span(100, 300), Span(250, 400), situation);
    // The runs share 250 to 300, whose middle is 275. Start and end both collapse to that point,
    // hence the length 0, while the start dpp still comes from the first run.
    EXPECT_EQ(common.GetExactCoord(), 275);
    EXPECT_EQ(common.GetStart(), 275);
    EXPECT_EQ(common.GetEnd(), 275);
    EXPECT_EQ(common.GetLength(), 0);
    EXPECT_EQ(common.GetStartDpp(), 100u);
    const VCurveInfoOverstep apart(Span(100, 200), Span(300, 400), situation);
    // Without a common part the middle of the first run is used, (100 + 200) / 2.
    EXPECT_EQ(apart.GetExactCoord(), 150);
}

TEST(SummaryCurveOverstep, RepresentativeAndPenalty)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    std::vector<VBasicOverstepPtr> members{Member(59, 10, true), Member(59, 30, true), Member(57, 30, true),
                                           Member(57, 20, true), Member(76, 25, false, 2), Member(105, 5)};
    VSummaryCurveOverstep summary(members, situation);
    EXPECT_EQ(summary.GetDpp(), 30u); // the first of the two at 30
    // The start comes from the first member, 10 - 1, and the end from the last, 5 + 1, in the
    // order given and not by coordinate. The length is their distance, 3.
    EXPECT_EQ(summary.GetStart(), 9);
    EXPECT_EQ(summary.GetEnd(), 6);
    EXPECT_EQ(summary.GetLength(), 3);
    EXPECT_EQ(summary.GetKind(), SUMMARY_CURVE_TYPE);
    // The range is put in ascending order before the speeds are asked for, so its left side is the
    // end of the summary.
    EXPECT_EQ(situation.lastRange.left, 6);
    EXPECT_EQ(summary.GetSpeeds(), situation.rangeSpeeds);
    EXPECT_TRUE(summary.GetRestrictionSpeeds().IsEmpty());
    // Two restricting tap oversteps, one for the restricting horizontal ones, one for the passport level.
    EXPECT_EQ(summary.GetPenalty(), 200);
    ExpectRoundTrip(summary);
    summary.Exclude(L"x");
    EXPECT_EQ(summary.GetPenalty(), 0);
    EXPECT_THROW(VSummaryCurveOverstep({}, situation), std::out_of_range);
}

TEST(PkCorruptOverstep, MiddleOfThePicket)
{
    VFamilySituation situation;
    situation.picket = 4;
    const VPkCorruptOverstep<3> picket(100, 200, 35, 52, situation);
    EXPECT_EQ(picket.GetExactCoord(), 150);
    EXPECT_EQ(picket.GetLength(), 100);
    EXPECT_EQ(picket.GetValue(), 35);
    // The group is the template argument.
    EXPECT_EQ(picket.GetGroup(), 3);
    EXPECT_EQ(picket.GetTypeCode(), 52);
    EXPECT_EQ(picket.GetPositionText(), L"ПК4");
    EXPECT_EQ(situation.lastCoord, 150);
}

TEST(FallbackOverstep, GroupAndShown)
{
    VFamilySituation situation;
    const VFallbackOverstep fallback(512.7, 10013, 3, situation);
    EXPECT_EQ(fallback.GetGroup(), 3);
    EXPECT_EQ(fallback.GetExactCoord(), 512.7);
    // The lookup gets the coordinate unrounded here.
    EXPECT_EQ(situation.lastCoord, 512.7);
    EXPECT_TRUE(fallback.GetText().empty());
    {
        VOptionGuard shown(L"SHOW_FALLBACK_OVERSTEPS", L"Да");
        EXPECT_TRUE(fallback.IsShown());
    }
    VOptionGuard hidden(L"SHOW_FALLBACK_OVERSTEPS", L"Нет");
    EXPECT_FALSE(fallback.IsShown());
}

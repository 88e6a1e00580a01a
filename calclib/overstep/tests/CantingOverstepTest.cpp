/*
 * Checks the oversteps for rail canting and its summaries, for equivalent conicity and for wheel
 * diameter. Excess makes an excess from plain values at one-metre steps; an overstep is
 * constructed from it together with a side and a situation, and summaries are constructed from
 * finished oversteps. Canting values are slopes in per cent, shown as 1/n with n = 100 / value.
 * The situation is changed between constructions, so the order of the statements decides which
 * elevation and curve side an overstep sees. ExpectRoundTrip then checks the stored form of many
 * of the results.
 */
#include <gtest/gtest.h>

#include <vector>

#include "baselib/tagtree/VTagTree.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VCantingOverstep.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/overstep/tests/SpeedsPrinter.h"

namespace
{
// Points every metre from `from`, one value each; the points listed in `corrupt` carry the corrupt flag.
VExcessPtr Excess(const std::vector<double>& values, double from = 100, std::vector<std::size_t> corrupt = {})
{
    // The entries of corrupt are indexes into values, not coordinates: {1} marks the point at from
    // + 1. The dpp is the index plus 10.
    VPointSequence points;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        VPoint point;
        const double x = from + static_cast<double>(i);
        const bool bad = std::find(corrupt.begin(), corrupt.end(), i) != corrupt.end();
        point.InitFull(x, values[i], bad ? 1 : 0, 0, static_cast<std::int32_t>(i + 10), 70, 80, 50, 40, 100, 1000 + x);
        points.push_back(point);
    }
    return VExcess::FromPoints(points);
}

// The way coordinate carries the exact coordinate it was asked for.
struct VExactWaySituation : VFixedSituation
{
    VWayCoord GetWayCoord(double c) const override { return VWayCoord{1, static_cast<float>(c)}; }
};

// The tag-tree form read back into a plain overstep keeps what the correction records read.
void ExpectRoundTrip(const VBasicOverstep& overstep)
{
    VTagTree tree;
    overstep.WriteTags(tree, L"o", 1);
    VTestOverstep read;
    read.ReadTags(tree, L"o", 1);
    EXPECT_EQ(read.GetKind(), overstep.GetKind());
    // The rounded coordinate is compared, not the exact one, because the tag form keeps whole
    // metres: 250.4 comes back as 250.
    EXPECT_EQ(read.GetCoord(), overstep.GetCoord());
    EXPECT_EQ(read.GetValue(), overstep.GetValue());
    EXPECT_EQ(read.GetLength(), overstep.GetLength());
    EXPECT_EQ(read.GetNorma(), overstep.GetNorma());
    EXPECT_EQ(read.GetSide(), overstep.GetSide());
    EXPECT_EQ(read.GetComments(), overstep.GetComments());
    EXPECT_EQ(read.IsExcluded(), overstep.IsExcluded());
    EXPECT_EQ(read.GetExclusionReason(), overstep.GetExclusionReason());
    EXPECT_EQ(read.GetSpeeds(), overstep.GetSpeeds());
    // The description and the group are looked up in the tree, so this checks what the derived
    // class wrote, not what the plain overstep would make of it.
    EXPECT_EQ(tree.GetString(L"o.1.description", L""), overstep.GetDescription());
    EXPECT_EQ(tree.GetInt(L"o.1.group", -1), overstep.GetGroup());
}
} // namespace

TEST(CantingCondition, LimitsBySideAndElevation)
{
    // The steep limit lies between 9.09 and 9.1; a slope of 1:11 is 9.0909.
    EXPECT_TRUE(VCantingCondition(0, true).Test(9.1, 0));
    EXPECT_FALSE(VCantingCondition(0, true).Test(9.09, 0));
    // Elevation and flag both matter for the flat limit: 3.0 meets it at 90 with the flag false,
    // but not with the flag true and not at 85. At 85 a flatter 1.6 is needed.
    EXPECT_TRUE(VCantingCondition(90, false).Test(3.0, 0));
    EXPECT_FALSE(VCantingCondition(90, true).Test(3.0, 0));
    EXPECT_FALSE(VCantingCondition(85, false).Test(3.0, 0));
    EXPECT_TRUE(VCantingCondition(85, false).Test(1.6, 0));
}

TEST(CantingOverstep, TooSteepAndTooFlat)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // The greatest value counts for a steep rail. 100 / 10.2 = 9.8 is shown as 1/10, and the norm
    // 100 / 12 = 8.33 is the slope 1:12.
    const VCantingOverstep steep(Excess({9.5, 9.8, 10.2, 10.0}), -1, situation);
    EXPECT_EQ(steep.GetValue(), 10.2);
    EXPECT_DOUBLE_EQ(steep.GetNorma(), 100.0 / 12);
    EXPECT_EQ(steep.GetValueText(), L"1/10");
    EXPECT_EQ(steep.GetKind(), CANTING_LEFT_TYPE);
    EXPECT_EQ(steep.GetLength(), 3);
    // The middle of 100 to 103 is 101.5; the points at 101 and 102 are equally near and the
    // earlier one is taken, although the greatest value lies at 102.
    EXPECT_EQ(steep.GetExactCoord(), 101);
    EXPECT_TRUE(steep.IsExcluded());
    EXPECT_TRUE(steep.IsCloseToUnsafe());
    EXPECT_EQ(steep.GetExclusionReason(), L"Близкое к предельному");
    EXPECT_EQ(steep.GetSeverityClass(), 0);
    EXPECT_EQ(steep.GetGroup(), 2);
    EXPECT_TRUE(steep.IsShown());
    EXPECT_FALSE(steep.HasRestriction());
    EXPECT_EQ(steep.GetSpeeds(), situation.speeds);
    EXPECT_TRUE(steep.GetTempSpeeds().IsEmpty());
    const std::wstring line = L"12 км 345 м (101.00) Пу.л*  1/10 3   ?";
    EXPECT_EQ(steep.GetDescription(), line);
    EXPECT_EQ(steep.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (101.00) Пу.л*  1/10 3   ?"));
    ExpectRoundTrip(steep);

    situation.zeroLineB = 80;
    // For a flat rail the least value counts: 100 / 1.2 = 83.3 gives 1/83, against a norm of 1:30
    // at elevation 80.
    const VCantingOverstep flat(Excess({2.0, 1.2, 1.5}), 1, situation);
    EXPECT_EQ(flat.GetValue(), 1.2);
    EXPECT_DOUBLE_EQ(flat.GetNorma(), 100.0 / 30);
    EXPECT_EQ(flat.GetValueText(), L"1/83");
    EXPECT_EQ(flat.GetKind(), CANTING_RIGHT_TYPE);

    // Where the outer rail is raised by more than 85 mm the flat norm is 1:60 on both rails; the rail not on the
    // curve's side is of the raised kind.
    situation.zeroLineB = 90;
    situation.curveSide = 1;
    // Side -1 differs from the curve side 1, so this rail gets the raised kind and the extra
    // comment; side 1 below gets neither, though its norm is 1:60 as well.
    const VCantingOverstep lowerRail(Excess({2.0, 1.2, 1.5}), -1, situation);
    EXPECT_DOUBLE_EQ(lowerRail.GetNorma(), 100.0 / 60);
    EXPECT_EQ(lowerRail.GetKind(), CANTING_LEFT_RAISED_TYPE);
    EXPECT_EQ(lowerRail.GetComments(), (std::vector<std::wstring>{L"?", L">85 мм"}));
    const VCantingOverstep upperRail(Excess({2.0, 1.2, 1.5}), 1, situation);
    EXPECT_DOUBLE_EQ(upperRail.GetNorma(), 100.0 / 60);
    EXPECT_EQ(upperRail.GetKind(), CANTING_RIGHT_TYPE);
    EXPECT_EQ(upperRail.GetComments(), (std::vector<std::wstring>{L"?"}));
    EXPECT_EQ(VCantingOverstep(Excess({2.0}), 0, situation).GetKind(), CANTING_NO_SIDE_TYPE);
    // A null excess is refused with an exception before any value is read from it.
    EXPECT_THROW(VCantingOverstep(VExcessPtr(), 1, situation), std::invalid_argument);
}

TEST(CantingOverstep, AverageAmountAndSubgrade)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.subgrade = true;
    // The corrupt 30 is left out of the mean.
    const VCantingOverstep canting(Excess({10, 30, 12, 11, 10, 10, 10}, 100, {1}), 1, situation);
    // Without the corrupt point the sum is 10 + 12 + 11 + 10 + 10 + 10 = 63 over 6 points. The
    // length still runs over the whole span, 100 to 106.
    EXPECT_DOUBLE_EQ(canting.GetAverageValue(), 63.0 / 6);
    EXPECT_EQ(canting.GetLength(), 6);
    // The amount is the length divided by 4 and rounded: 6 / 4 = 1.5 gives 2, 10 / 4 = 2.5 gives 3
    // and 5 / 4 = 1.25 gives 1. The case 2.5 rules out rounding to even.
    EXPECT_EQ(canting.GetAmount(), 2); // 1.5 rounds away from zero
    EXPECT_EQ(VCantingOverstep(Excess(std::vector<double>(11, 10)), 1, situation).GetAmount(), 3);
    EXPECT_EQ(VCantingOverstep(Excess(std::vector<double>(6, 10)), 1, situation).GetAmount(), 1);
    EXPECT_TRUE(canting.HasComment(L"дз", false));
    {
        // The subgrade flag is still set here, so the missing comment is due to the instruction
        // alone.
        VInstructionGuard other(L"ЦП-617");
        EXPECT_FALSE(VCantingOverstep(Excess({10, 12}), 1, situation).HasComment(L"дз", false));
    }
}

TEST(NPKOverstep, KindsAndComments)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.zeroLineB = 90;
    situation.curveSide = 1;
    situation.subgrade = true;
    // The same elevation, curve side and values as in the canting test give a different result
    // here: the rail on the curve's side carries the elevation comment, and the overstep is
    // neither excluded nor shown.
    const VNPKOverstep sameSide(Excess({2.0, 1.2, 1.5}), 1, situation);
    EXPECT_EQ(sameSide.GetKind(), NPK_RIGHT_TYPE);
    EXPECT_EQ(sameSide.GetComments(), (std::vector<std::wstring>{L"H>85"}));
    EXPECT_FALSE(sameSide.IsExcluded());
    EXPECT_FALSE(sameSide.IsShown());
    EXPECT_EQ(sameSide.GetSeverityClass(), 0);
    EXPECT_DOUBLE_EQ(sameSide.GetAverageValue(), 4.7 / 3);
    const VNPKOverstep otherSide(Excess({2.0, 1.2, 1.5}), -1, situation);
    EXPECT_EQ(otherSide.GetKind(), NPK_LEFT_RAISED_TYPE);
    // A side other than -1 and 1 falls to the kind without a side, just as 0 does for canting.
    EXPECT_EQ(VNPKOverstep(Excess({2.0}), 2, situation).GetKind(), NPK_NO_SIDE_TYPE);
    situation.zeroLineB = 0;
    // At elevation 0 the rail opposite the curve's side is of the plain kind, so the raised kind
    // needs both conditions.
    EXPECT_EQ(VNPKOverstep(Excess({2.0}), -1, situation).GetKind(), NPK_LEFT_TYPE);

    const std::wstring line = L"12 км 345 м (101.00) НПК.пр*  1/83 2   H>85";
    EXPECT_EQ(sameSide.GetDescription(), line);
    EXPECT_EQ(sameSide.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (101.00) НПК.пр*  1/83 2   H>85"));
    ExpectRoundTrip(sameSide);
}

TEST(SummaryCantingOverstep, FromTheMembers)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // The situation is captured by reference, so a member gets the elevation and curve side that
    // are set at the moment of the call. The returned pointer owns the new overstep.
    const auto member = [&](std::vector<double> values, double from, std::int32_t side)
    { return VBasicOverstepPtr(new VCantingOverstep(Excess(values, from), side, situation)); };
    const VBasicOverstepPtr first = member({9.8, 9.6}, 100, -1);
    const VBasicOverstepPtr second = member({10.5, 11.0, 10.1}, 110, -1);
    const VBasicOverstepPtr third = member({9.4}, 120, -1);
    const VSummaryCantingOverstep steep({first, second, third}, situation);
    EXPECT_EQ(steep.GetValue(), 11.0);
    // 100 / 11.0 = 9.09 is shown as 1/9. The value comes from the second member, so it is not
    // simply that of the first.
    EXPECT_EQ(steep.GetValueText(), L"1/9");
    // The lengths of the members are added and the gaps between them left out: 4 instead of the 20
    // m from start to end. The third member has a single point and still counts as 1.
    EXPECT_EQ(steep.GetLength(), 1 + 2 + 1);
    EXPECT_EQ(steep.GetStart(), 100);
    EXPECT_EQ(steep.GetEnd(), 120);
    EXPECT_EQ(steep.GetCoord(), 100); // the smaller of the first and the last member's coordinate
    EXPECT_EQ(steep.GetDpp(), first->GetDpp());
    // The start and end codes are the members' own dpp, not their start and end dpp.
    EXPECT_EQ(steep.GetStartDpp(), first->GetDpp());
    EXPECT_EQ(steep.GetEndDpp(), third->GetDpp());
    EXPECT_EQ(steep.GetTime(), first->GetTime());
    EXPECT_EQ(steep.GetKind(), SUMMARY_CANTING_LEFT_TYPE);
    EXPECT_EQ(steep.GetSide(), 0);
    EXPECT_EQ(steep.GetSeverityClass(), 4);
    EXPECT_EQ(steep.GetGroup(), 2);
    EXPECT_TRUE(steep.IsShown());
    EXPECT_EQ(steep.GetSpeeds(), situation.speeds);
    // The members carry a "?" comment each, which the summary does not take over.
    EXPECT_TRUE(steep.GetComments().empty());
    const std::wstring line = L"12 км 345 м (100.00) Пу.л  1/9 4   ";
    EXPECT_EQ(steep.GetDescription(), line);
    EXPECT_EQ(steep.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (100.00) Пу.л  1/9 4   "));
    ExpectRoundTrip(steep);

    // A first member of 5 or less: the least value, the first on a tie.
    const VSummaryCantingOverstep flat({member({3.0}, 100, -1), member({1.2}, 110, -1), member({3.0}, 120, -1)},
                                       situation);
    EXPECT_EQ(flat.GetValue(), 1.2);

    // A member of the raised kind makes the summary raised.
    situation.zeroLineB = 90;
    situation.curveSide = -1;
    const VBasicOverstepPtr raised(new VCantingOverstep(Excess({2.0}, 130), 1, situation));
    // Stops the test when the member is not of the raised kind, since the checks below would then
    // prove nothing.
    ASSERT_EQ(raised->GetKind(), CANTING_RIGHT_RAISED_TYPE);
    // Both members are built under elevation 90 and curve side -1, because member reads the
    // situation at the call.
    const VSummaryCantingOverstep right({member({2.1}, 100, 1), raised}, situation);
    EXPECT_EQ(right.GetKind(), SUMMARY_CANTING_RIGHT_RAISED_TYPE);
    EXPECT_EQ(right.GetComments(), (std::vector<std::wstring>{L">85 мм"}));
    // A summary needs at least one member to take its coordinate and type from, so an empty list
    // throws.
    EXPECT_THROW(VSummaryCantingOverstep({}, situation), std::invalid_argument);
}

TEST(SummaryCantingOverstep, FirstMemberWithoutASideStillGivesTheType)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // A member read back from a store without its side keeps its type.
    const VBasicOverstepPtr left(new VCantingOverstep(Excess({10.2}), -1, situation));
    VTagTree tree;
    left->WriteTags(tree, L"", 0);
    // Overwrites the side that WriteTags has just stored, while the kind stays in the tree. The
    // summary must therefore find the rail by the kind, not by the side.
    tree.SetInt(L"side", 0);
    auto stored = boost::shared_ptr<VTestOverstep>(new VTestOverstep());
    stored->ReadTags(tree, L"", 0);
    ASSERT_EQ(stored->GetSide(), 0);
    EXPECT_EQ(VSummaryCantingOverstep({stored}, situation).GetKind(), SUMMARY_CANTING_LEFT_TYPE);
    // A member of no rail before one of the right rail: the rail of the later member.
    const VBasicOverstepPtr noSide(new VNPKOverstep(Excess({1.0}), 0, situation));
    const VBasicOverstepPtr right(new VNPKOverstep(Excess({1.0}, 105), 1, situation));
    // The search goes on past a member without a rail instead of stopping at the first one.
    EXPECT_EQ(VSummaryNPKOverstep({noSide, right}, situation).GetKind(), SUMMARY_NPK_RIGHT_TYPE);
    // No member names a rail: no type.
    EXPECT_EQ(VSummaryNPKOverstep({noSide}, situation).GetKind(), 0u);
}

TEST(SummaryNPKOverstep, TypesAndTexts)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.zeroLineB = 90;
    situation.curveSide = 1;
    // The least value 1.25 gives 100 / 1.25 = 80, shown as 1/80; the two points make the length 1.
    const VBasicOverstepPtr raised(new VNPKOverstep(Excess({1.25, 1.4}), -1, situation));
    const auto plainSlope = [&](double v) { return VBasicOverstepPtr(new VNPKOverstep(Excess({v}), -1, situation)); };
    const VSummaryNPKOverstep summary({raised}, situation);
    EXPECT_EQ(summary.GetKind(), SUMMARY_NPK_LEFT_RAISED_TYPE);
    EXPECT_EQ(summary.GetSeverityClass(), 0);
    // The summary is shown although a single overstep of this family is not.
    EXPECT_TRUE(summary.IsShown());
    EXPECT_EQ(summary.GetValueText(), L"1/80");
    // A value of 1.0 is the slope 1:100 itself, and from there the text is 0 instead of 1/100, so
    // the limit is inclusive.
    EXPECT_EQ(VSummaryNPKOverstep({plainSlope(1.0)}, situation).GetValueText(), L"0"); // within 1:100
    const std::wstring line = L"12 км 345 м (100.00) НПК.л  1/80 1   >85 мм";
    EXPECT_EQ(summary.GetDescription(), line);
    EXPECT_EQ(summary.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (100.00) НПК.л  1/80 1   >85 мм"));
    ExpectRoundTrip(summary);
    situation.zeroLineB = 0;
    // With the elevation back at 0 the new member is plain, and so is the summary. The summary
    // above is already built and does not change.
    const VBasicOverstepPtr plain(new VNPKOverstep(Excess({1.0}), 1, situation));
    EXPECT_EQ(VSummaryNPKOverstep({plain}, situation).GetKind(), SUMMARY_NPK_RIGHT_TYPE);
}

TEST(EquivalentConicity, ConditionAndOverstep)
{
    VCalcOptions::SetInitialized();
    // This is a reference into the shared options, so a changed threshold stays in force for other
    // tests until ResetToDefault is called.
    VOptionVar& threshold = VCalcOptions::Instance().GetVar(L"EQUIVALENT_CONICITY_THRESHOLD");
    EXPECT_TRUE(VEquivalentConicityCondition().Test(0.405, 0));
    EXPECT_FALSE(VEquivalentConicityCondition().Test(0.404, 0));
    // The sign does not count: -0.41 breaks the limit just as 0.41 would.
    EXPECT_TRUE(VEquivalentConicityCondition().Test(-0.41, 0));
    threshold.SetValue(L"0.5");
    EXPECT_FALSE(VEquivalentConicityCondition().Test(0.45, 0));

    VInstructionGuard instruction(L"ЦДИ-436/р");
    VExactWaySituation situation;
    // The overstep must be built before the reset, because it is expected to keep 0.5 as its norm
    // after the option has gone back to its default.
    const VEquivalentConicityOverstep overstep(Excess({0.45, 0.52, -0.61, 0.52}, 100.3), situation);
    threshold.ResetToDefault();
    EXPECT_EQ(overstep.GetExactCoord(), 101.3); // the first greatest value, not the largest magnitude
    // The way coordinate echoes what the situation was asked for, so 101.3 shows that the lookup
    // uses the exact coordinate and not the rounded 101. The comparison is in float, the type
    // stored in the way coordinate.
    EXPECT_FLOAT_EQ(overstep.GetWayCoord().m, 101.3f);
    // Value and coordinate come from different points: the greatest magnitude is 0.61 at 102.3,
    // while the coordinate belongs to the first 0.52.
    EXPECT_EQ(overstep.GetValue(), 0.61);
    EXPECT_EQ(overstep.GetLength(), 3);
    EXPECT_EQ(overstep.GetKind(), EQUIVALENT_CONICITY_TYPE);
    EXPECT_EQ(overstep.GetNorma(), 0.5);
    EXPECT_EQ(overstep.GetGroup(), 2);
    EXPECT_EQ(overstep.GetMovementDirection(), situation.direction);
    EXPECT_EQ(overstep.GetCarOrientation(), situation.orientation);
    EXPECT_TRUE(overstep.GetPchName().empty()); // the situation texts are not attached
    EXPECT_EQ(overstep.GetSpeeds(), situation.speeds);
    const std::wstring line = L"1 км 101 м (101.00) Экв.кон.  0.61 3   ";
    EXPECT_EQ(overstep.GetDescription(), line);
    EXPECT_EQ(overstep.GetDescriptionHash(), Fnv1a64(u"1 км 101 м (101.00) Экв.кон.  0.61 3   "));
    ExpectRoundTrip(overstep);
}

TEST(WheelDiameterOverstep, RoundedAndMarked)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // The value is rounded to one decimal: 4.96 becomes 5.0 and is marked out of norm, while 4.94
    // below becomes 4.9 and stays within it.
    const VWheelDiameterOverstep high(250.4, 4.96, situation);
    EXPECT_EQ(high.GetValue(), 5.0);
    EXPECT_EQ(high.GetComments(), (std::vector<std::wstring>{L"не в норме"}));
    // The situation is asked with the rounded coordinate 250, while the overstep keeps the exact
    // 250.4.
    EXPECT_EQ(situation.lastCoord, 250);
    EXPECT_EQ(high.GetExactCoord(), 250.4);
    EXPECT_EQ(high.GetStart(), 250);
    EXPECT_EQ(high.GetLength(), 1);
    EXPECT_EQ(high.GetKind(), WHEEL_DIAMETER_TYPE);
    EXPECT_EQ(high.GetGroup(), 3);
    EXPECT_TRUE(high.GetSpeeds().IsEmpty());
    EXPECT_FALSE(high.IsShown());
    EXPECT_EQ(high.GetMovementDirection(), situation.direction);
    const VWheelDiameterOverstep normal(250, 4.94, situation);
    EXPECT_EQ(normal.GetValue(), 4.9);
    EXPECT_EQ(normal.GetComments(), (std::vector<std::wstring>{L"в норме"}));
    // The limit holds for the magnitude, so a negative difference of 5.2 is out of norm too.
    EXPECT_EQ(VWheelDiameterOverstep(250, -5.2, situation).GetComments(), (std::vector<std::wstring>{L"не в норме"}));
    const std::wstring line = L"12 км 345 м (250.00) диаметр колеса  4.9    в норме";
    EXPECT_EQ(normal.GetDescription(), line);
    EXPECT_EQ(normal.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (250.00) диаметр колеса  4.9    в норме"));
    ExpectRoundTrip(normal);
}

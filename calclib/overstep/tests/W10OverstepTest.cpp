#include <gtest/gtest.h>

#include <vector>

#include "calclib/overstep/VDistortionOverstep.h"
#include "calclib/overstep/VLevelOverstep.h"
#include "calclib/overstep/VNarrowOverstep.h"
#include "calclib/overstep/VRichOverstep.h"
#include "calclib/overstep/VW10Overstep.h"
#include "calclib/overstep/VWidenOverstep.h"
#include "calclib/overstep/tests/FamilyTestSupport.h"

namespace
{
// Gauge points every metre over `metres` from `from`, the middle one of the extreme gauge.
VExcessPtr GaugeExcess(double from, double metres, double gauge, double extreme)
{
    VPointSequence points;
    for (double x = from; x <= from + metres; ++x)
        points.push_back(FamilyPoint(x, gauge, static_cast<std::int32_t>(x)));
    points[points.size() / 2].value = extreme;
    return VExcess::FromPoints(points);
}

VBasicOverstepPtr Widen(const VFamilySituation& situation, double from, double metres, double gauge, std::size_t degree)
{
    return VBasicOverstepPtr(new VWidenOverstep(GaugeExcess(from, metres, 1530, gauge), degree, situation));
}

VBasicOverstepPtr Narrow(const VFamilySituation& situation, double from, double metres, double gauge,
                         std::size_t degree)
{
    return VBasicOverstepPtr(new VNarrowOverstep(GaugeExcess(from, metres, 1515, gauge), degree, situation));
}

VBasicOverstepPtr Member(double at, std::uint32_t kind, double value, double length)
{
    auto member = MakeTestOverstep(at - 1, at + 1, value, length);
    member->kind = kind;
    return member;
}
} // namespace

TEST(W10Overstep, LowersWhileTheGaugeSumExceedsTen)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    situation.rangeSpeeds = PF(120, 80);
    // 1540 mm on 1520 is of degree 3 at 101 to 120 km/h and of degree 2 at 61 to 100: amounts 6 and 5 give 11,
    // one step down they give nothing.
    const std::deque<VBasicOverstepPtr> members{Widen(situation, 100, 24, 1540, 3), Widen(situation, 200, 20, 1540, 3)};
    const VW10Overstep group(members, situation);
    EXPECT_EQ(group.GetGaugeSum(PF(120, 80), situation), 11);
    EXPECT_EQ(group.GetGaugeSum(PF(100, 80), situation), 0);
    EXPECT_EQ(group.GetRestrictionSpeeds(), PF(100, 80));
    EXPECT_EQ(group.GetKind(), W10_TYPE);
    EXPECT_EQ(group.GetGroup(), 1);
    EXPECT_EQ(group.GetExactCoord(), 209);
    EXPECT_EQ(group.GetLength(), 98);
    EXPECT_EQ(group.GetAmountText(), L"11");
    EXPECT_EQ(group.GetMovementDirection(), situation.direction);
    EXPECT_EQ(group.GetDescription(), L"12 км 345 м (209.00) Ш10    11 100/- ");
    EXPECT_EQ(group.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (209.00) Ш10    11 100/- "));
    ExpectRoundTrip(group);

    // The norms come from the situation at the member, not from the member: on a 1530 mm place 1540 is of
    // degree 1.
    situation.widenNorm = 1530;
    EXPECT_EQ(group.GetGaugeSum(PF(120, 80), situation), 0);

    // Eleven of degree 4 count 1 each at every speed: the loop stops at the first step at or below 25 km/h.
    situation.widenNorm = 1520;
    std::deque<VBasicOverstepPtr> deep;
    for (int i = 0; i < 11; ++i)
        deep.push_back(Widen(situation, 100 + 10 * i, 4, 1550, 4));
    EXPECT_EQ(VW10Overstep(deep, situation).GetRestrictionSpeeds(), PF(25, 25));
    deep.pop_back();
    EXPECT_FALSE(VW10Overstep(deep, situation).HasRestriction()); // 10 is not above 10

    // Narrowings of degree 3 at every speed, and members of other types that add nothing.
    std::deque<VBasicOverstepPtr> narrow{Narrow(situation, 100, 16, 1512, 3), Narrow(situation, 130, 16, 1512, 3),
                                         Narrow(situation, 160, 16, 1512, 3), Member(190, WIDEN_TYPE + 4, 60, 10)};
    const VW10Overstep narrowGroup(narrow, situation);
    EXPECT_EQ(narrowGroup.GetGaugeSum(PF(120, 80), situation), 12);
    EXPECT_EQ(narrowGroup.GetRestrictionSpeeds(), PF(25, 25));
    EXPECT_EQ(narrowGroup.GetAmountText(), L"13"); // every member's amount

    // No speeds over the range: nothing is lowered.
    situation.rangeSpeeds = VSpeeds();
    EXPECT_TRUE(VW10Overstep(members, situation).GetRestrictionSpeeds().IsEmpty());
}

TEST(D3Overstep, RichDistortionAndLevelMembersCount)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    situation.rangeSpeeds = PF(60, 60);
    struct Case
    {
        std::uint32_t kind;
        double value;
        double length;
    };
    for (const Case& c : std::vector<Case>{{RICH_TYPE, 80, 12}, {DISTORTION_TYPE, 60, 3}, {LEVEL_TYPE, 80, 10}})
    {
        SCOPED_TRACE(c.kind);
        // Far beyond degree 4 at every speed: three of them restrict down to 0.
        const std::deque<VBasicOverstepPtr> severe{Member(1000, c.kind, c.value, c.length),
                                                   Member(1010, c.kind, c.value, c.length),
                                                   Member(1020, c.kind, c.value, c.length)};
        const VD3Overstep group(severe, situation);
        EXPECT_EQ(group.GetDegreeThreeSum(PF(60, 60)), 3);
        EXPECT_EQ(group.GetRestrictionSpeeds(), PF(0, 0));
        // Small values are of no degree.
        const std::deque<VBasicOverstepPtr> mild{Member(1000, c.kind, 1, c.length), Member(1010, c.kind, 1, c.length),
                                                 Member(1020, c.kind, 1, c.length)};
        EXPECT_EQ(VD3Overstep(mild, situation).GetRestrictionSpeeds(), PF(60, 60));
    }
}

/*
 * Checks how oversteps built from several members, the groups and the two-member combinations,
 * derive their kind, position, speed restriction, comments and penalty. In the tests synthetic
 * members are passed with a situation to a constructor, and the resulting getters are compared
 * with worked values. An instruction guard comes first, because the same members are judged by
 * different rules under ЦДИ-436/р and ЦП-617. The situation supplies the speeds and the curve
 * side, and it also receives data back from the constructor, so changes to it between
 * constructions matter.
 */
#include <gtest/gtest.h>

#include "baselib/tagtree/VTagTree.h"
#include "calclib/overstep/VDistortionOverstep.h"
#include "calclib/overstep/VGroupOverstep.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/overstep/VRichOverstep.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/overstep/tests/WaveTestSupport.h"

namespace
{
// A single overstep of the type at the coordinate (1 m each side), with the way metre.
VBasicOverstepPtr Member(std::uint32_t type, double at, double value, double length = 3, float metre = 0,
                         std::int32_t side = 0)
{
    // The member reaches 1 m to each side, yet a group measures its span between member
    // coordinates: a first member at 100 gives a group start of 100, not 99.
    auto member = MakeTestOverstep(at - 1, at + 1, value, length);
    member->kind = type;
    // The stored degree is 3 whatever the value, so differing results in these tests come from
    // value, length, type, side, position or situation, not from this field.
    member->degree = 3;
    member->side = side;
    member->wayCoord = VWayCoord{12, metre};
    // The cast drops the fraction, so a member at 128.4 gets 128.
    member->dpp = static_cast<std::uint32_t>(at);
    return member;
}

VOverstepMembers Pits(std::initializer_list<double> values)
{
    VOverstepMembers members;
    // The step is added before each use, so the first pit lies at 110, and three values give pits
    // at 110, 120 and 130.
    double at = 100;
    for (double value : values)
        members.push_back(Member(PIT_LEFT_TYPE, at += 10, value));
    return members;
}
} // namespace

TEST(GroupOverstep, PositionFromTheMembersAndClosingComment)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // Only the outer members carry a way metre. The middle one keeps 0, which must not show up in
    // the closing comment.
    const VOverstepMembers members{Member(PIT_LEFT_TYPE, 100, 16, 3, 512.4f), Member(PIT_LEFT_TYPE, 110, 16),
                                   Member(PIT_LEFT_TYPE, 128.4, 16, 3, 590)};
    const VPitGroupOverstep group(members, situation);
    EXPECT_EQ(group.GetStart(), 100);
    EXPECT_EQ(group.GetEnd(), 128);
    // The middle is that of the whole-metre ends, (100 + 128) / 2 = 114; the raw coordinates would
    // give 114.2. The length is 28 for the same reason.
    EXPECT_EQ(group.GetExactCoord(), 114);
    // Construction writes the group's coordinate into the situation, so a situation reused for
    // another overstep arrives with this value already set.
    EXPECT_EQ(situation.lastCoord, 114);
    EXPECT_EQ(group.GetLength(), 28);
    // A group has no value or degree of its own, and the description leaves those columns blank
    // between the name and the speeds.
    EXPECT_EQ(group.GetValue(), 0);
    EXPECT_EQ(group.GetDegree(), 0u);
    EXPECT_EQ(group.GetStartDpp(), 100u);
    EXPECT_EQ(group.GetEndDpp(), 128u);
    EXPECT_EQ(group.GetKind(), PIT_GROUP_TYPE);
    EXPECT_EQ(group.GetGroup(), 1);
    EXPECT_EQ(group.GetMembers().size(), 3u);
    // Three pits above 15 mm cap every speed at 60.
    EXPECT_EQ(group.GetRestrictionSpeeds(), PF(60, 60));
    // The range takes the way metres of the first and last members in whole metres: 512.4 and 590
    // become 512-590.
    EXPECT_EQ(group.GetComments(), std::vector<std::wstring>{L"[512-590]"});
    EXPECT_EQ(group.GetDescription(), L"12 км 345 м (114.00) 3Пр     60/60 [512-590]");
    EXPECT_EQ(group.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (114.00) 3Пр     60/60 [512-590]"));
    EXPECT_EQ(group.GetPenalty(), 100);

    VTagTree tree;
    group.WriteTags(tree, L"g", 0);
    VTestOverstep read;
    read.ReadTags(tree, L"g", 0);
    EXPECT_EQ(read.GetKind(), PIT_GROUP_TYPE);
    EXPECT_EQ(read.GetRestrictionSpeeds(), PF(60, 60));
    EXPECT_EQ(read.GetComments(), group.GetComments());
}

TEST(GroupOverstep, PitAndDistortionGroupsOutsideCP617)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.speeds = VSpeeds(VSpeed(120), VSpeed(80), VSpeed(90));
    // Only two pits above 15 mm: the empty-train cap alone.
    const VPitGroupOverstep pits(Pits({16, 16, 15}), situation);
    // A pit of exactly 15 mm does not count as above 15. Passenger and freight keep the
    // situation's 120 and 80, and only the third speed drops, from 90 to 60.
    EXPECT_EQ(pits.GetRestrictionSpeeds(), VSpeeds(VSpeed(120), VSpeed(80), VSpeed(60)));
    EXPECT_TRUE(pits.HasComment(L"прж", false));

    VOverstepMembers distortions;
    for (double at : {100, 110, 120})
        distortions.push_back(Member(DISTORTION_TYPE, at, 17));
    // Three distortions of 17 mm cap all three categories at 60; lowering one of them to 16 mm
    // below leaves only the empty-train cap.
    EXPECT_EQ(VDistortionGroupOverstep(distortions, situation).GetRestrictionSpeeds(),
              VSpeeds(VSpeed(60), VSpeed(60), VSpeed(60)));
    distortions.back() = Member(DISTORTION_TYPE, 120, 16);
    const VDistortionGroupOverstep mild(distortions, situation);
    EXPECT_EQ(mild.GetRestrictionSpeeds(), VSpeeds(VSpeed(120), VSpeed(80), VSpeed(60)));
    EXPECT_TRUE(mild.HasComment(L"прж", false));
    EXPECT_EQ(mild.GetKind(), DISTORTION_GROUP_TYPE);

    // Eight pits trigger the empty-train cap at 13 mm, a depth below the 15 mm limit that counts
    // for the group of three.
    const V8PitGroupOverstep eight(Pits({13, 13, 13, 13, 13, 13, 13, 13}), situation);
    EXPECT_EQ(eight.GetKind(), PIT_GROUP8_TYPE);
    EXPECT_EQ(eight.GetRestrictionSpeeds().GetSpeed(EmptyFreightCategory), VSpeed(60));
    EXPECT_TRUE(eight.HasComment(L"прж", false));

    // Without an empty-train speed nothing restricts: no points.
    situation.speeds = PF(120, 80);
    VPitGroupOverstep plain(Pits({16, 16, 15}), situation);
    EXPECT_FALSE(plain.HasRestriction());
    EXPECT_EQ(plain.GetPenalty(), 0);
    // Three 16 mm pits would restrict to 60/60 and score, so the zero penalty here comes from the
    // exclusion, made after construction.
    VPitGroupOverstep excluded(Pits({16, 16, 16}), situation);
    excluded.Exclude(L"Сбой");
    EXPECT_EQ(excluded.GetPenalty(), 0);
}

// One severe member is enough to keep the steps going down: in the group of 14, 22 and 14 mm the
// middle pit alone forces 60/60, where it is no longer of degree 3.
TEST(GroupOverstep, CP617StepsDownWhileAMemberIsSevere)
{
    VInstructionGuard instruction(L"ЦП-617");
    VFixedSituation situation;
    // 40 mm pits are of degree 3 or 4 at every step: the loop stops at 15 km/h.
    EXPECT_EQ(VPitGroupOverstep(Pits({40, 40, 40}), situation).GetRestrictionSpeeds(), PF(15, 15));
    // 22 mm is of degree 3 at 120/80 (20; 25] and of degree 2 at 60/60.
    EXPECT_EQ(VPitGroupOverstep(Pits({14, 22, 14}), situation).GetRestrictionSpeeds(), PF(60, 60));
    // The rich group tests every member as a rich, whatever its type.
    VOverstepMembers mixed{Member(PIT_LEFT_TYPE, 100, 30, 10, 0, 1), Member(RICH_TYPE, 110, 14, 10, 0, 1)};
    EXPECT_EQ(VRichGroupOverstep(mixed, situation).GetRestrictionSpeeds(), PF(60, 60));
}

TEST(GroupOverstep, RichGroupKindAndCap)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // The kind depends on the curve side against the members' side. Both are 1 here, giving the
    // plain rich group; with -1 below, the same members make the other-rail kind.
    situation.curveSide = 1;
    VOverstepMembers riches{Member(RICH_TYPE, 100, 30, 10, 0, 1), Member(RICH_TYPE, 150, 30, 10, 0, 1),
                            Member(RICH_TYPE, 190, 30, 10, 0, 1)};
    const VRichGroupOverstep reference(riches, situation);
    EXPECT_EQ(reference.GetKind(), RICH_GROUP_TYPE);
    EXPECT_EQ(reference.GetGroupSide(), 1);
    // The members' common side is reported by GetGroupSide alone, while the ordinary side stays 0.
    EXPECT_EQ(reference.GetSide(), 0);
    EXPECT_EQ(reference.GetRestrictionSpeeds(), PF(60, 60));
    situation.curveSide = -1;
    EXPECT_EQ(VRichGroupOverstep(riches, situation).GetKind(), RICH_OTHER_RAIL_GROUP_TYPE);
}

TEST(GroupOverstep, RichOrDistortionGroupAboveOneHundredForty)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.speeds = PF(160, 80);
    VOverstepMembers members{Member(RICH_TYPE, 100, 30, 10), Member(DISTORTION_TYPE, 150, 17, 3),
                             Member(RICH_TYPE, 190, 30, 10)};
    // Riches and distortions are counted together to reach three. The cap of 140 lowers only the
    // passenger speed; freight at 80 is already below it.
    EXPECT_EQ(VRichOrDistortionGroupOverstep(members, situation).GetRestrictionSpeeds(), PF(140, 80));
    // A pit never counts.
    members[1] = Member(PIT_LEFT_TYPE, 150, 40, 3);
    // With the pit ignored only two counted members remain, too few to restrict, however deep the
    // pit is.
    EXPECT_FALSE(VRichOrDistortionGroupOverstep(members, situation).HasRestriction());
    situation.speeds = PF(140, 80);
    members[1] = Member(RICH_TYPE, 150, 30, 10);
    // Three riches would be enough, but a speed of exactly 140 is not above the cap, so nothing is
    // lowered.
    const VRichOrDistortionGroupOverstep at140(members, situation);
    EXPECT_FALSE(at140.HasRestriction());
    EXPECT_EQ(at140.GetKind(), RICH_OR_DISTORTION_GROUP_TYPE);
}

TEST(GroupOverstep, MergedPitSequences)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    const VBasicOverstepPtr a = Member(PIT_LEFT_TYPE, 100, 16), b = Member(PIT_LEFT_TYPE, 120, 16);
    const VBasicOverstepPtr c = Member(PIT_RIGHT_TYPE, 110, 16), d = Member(PIT_RIGHT_TYPE, 120, 16);
    const VPitGroupOverstep group(VOverstepMembers{a, b}, VOverstepMembers{c, d}, situation);
    // The two sequences are interleaved by coordinate: 100, 110, 120, 120. At the tie the member
    // of the first sequence, b, goes before d.
    EXPECT_EQ(group.GetMembers(), (VOverstepMembers{a, c, b, d}));
}

TEST(CombinationOverstep, RichAndPitOutsideCP617)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    const VBasicOverstepPtr rich = Member(RICH_TYPE, 100, 30, 12, 10);
    const VBasicOverstepPtr pit = Member(PIT_LEFT_TYPE, 104, 22, 3, 14);
    // Members in either order; the caps 120 and 60 apply.
    const VRichAndPitCombination combination(pit, rich, situation);
    // Roles follow the members' types rather than the argument order: the pit was passed first,
    // yet the rich is found as such.
    EXPECT_EQ(combination.GetRich(), rich);
    EXPECT_EQ(combination.GetOther(), pit);
    EXPECT_EQ(combination.GetKind(), RICH_AND_PIT_TYPE);
    EXPECT_EQ(combination.GetRestrictionSpeeds(), PF(60, 60));
    // The length is the distance between the two members, 104 - 100 = 4, not the sum or the larger
    // of their own lengths of 12 and 3.
    EXPECT_EQ(combination.GetLength(), 4);
    EXPECT_EQ(combination.GetStart(), 100);
    EXPECT_EQ(combination.GetComments(), std::vector<std::wstring>{L"[10-14]"});
    EXPECT_EQ(combination.GetPenalty(), 100);
    EXPECT_EQ(combination.GetDescription(), L"12 км 345 м (102.00) Р+Пр     60/60 [10-14]");

    VTagTree tree;
    combination.WriteTags(tree, L"c", 2);
    VTestOverstep read;
    read.ReadTags(tree, L"c", 2);
    EXPECT_EQ(read.GetKind(), RICH_AND_PIT_TYPE);
    EXPECT_EQ(read.GetLength(), 4);

    // Only the rich's length matters for the result here: at 20 the pair restricts nothing and
    // scores 0, while the same depth at 12 gave 60/60.
    const VRichAndPitCombination longRich(Member(RICH_TYPE, 100, 30, 20), pit, situation);
    EXPECT_FALSE(longRich.HasRestriction());
    EXPECT_EQ(longRich.GetPenalty(), 0);
    EXPECT_EQ(VRichAndPitCombination(Member(RICH_SWITCH_TYPE, 100, 30, 12), pit, situation).GetKind(),
              OTHER_RICH_AND_PIT_TYPE);
    // The deepest pair caps at 15.
    EXPECT_EQ(VRichAndPitCombination(Member(RICH_TYPE, 100, 41, 12), Member(PIT_LEFT_TYPE, 101, 31), situation)
                  .GetRestrictionSpeeds(),
              PF(15, 15));
}

TEST(CombinationOverstep, RichAndDistortion)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    const VBasicOverstepPtr rich = Member(RICH_OTHER_RAIL_TYPE, 100, 26, 12);
    // Members 30 m apart still combine, and that distance becomes the length. The other-rail rich
    // selects the OTHER kind.
    const VRichAndDistortionCombination combination(rich, Member(DISTORTION_TYPE, 130, 17, 8), situation);
    EXPECT_EQ(combination.GetKind(), OTHER_RICH_AND_DISTORTION_TYPE);
    EXPECT_EQ(combination.GetRestrictionSpeeds(), PF(60, 60));
    EXPECT_EQ(combination.GetLength(), 30);
    // The distortion's own length decides here: 8 still restricts, 10 no longer does.
    EXPECT_FALSE(VRichAndDistortionCombination(rich, Member(DISTORTION_TYPE, 130, 17, 10), situation).HasRestriction());

    // The second guard puts ЦП-617 in force while the first still exists; as locals they are
    // destroyed in reverse order, this one first.
    VInstructionGuard cp617(L"ЦП-617");
    // ЦП-617: a step down while either member is of degree 3 or 4; a 26 mm distortion is so down to 25 km/h
    // ((25; 30] at 16-40 km/h, (16; 30] of degree 2 at 15): the loop ends at the first step not above 15.
    const VRichAndDistortionCombination severe(Member(RICH_TYPE, 100, 10, 12), Member(DISTORTION_TYPE, 101, 26, 3),
                                               situation);
    EXPECT_EQ(severe.GetKind(), RICH_AND_DISTORTION_TYPE);
    EXPECT_EQ(severe.GetRestrictionSpeeds(), PF(15, 15));
}

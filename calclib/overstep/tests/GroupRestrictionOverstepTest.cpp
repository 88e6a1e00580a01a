/*
 * A group overstep is built here from a deque of single oversteps and a fixed situation, and its
 * place, lowered speeds, texts and stored tags are checked. The situation works both ways: it
 * supplies the permitted speeds through rangeSpeeds, and it keeps in lastCoord and lastRange what
 * the group asked about. Tests that need other permitted speeds change rangeSpeeds first and then
 * build a new group. An instruction guard stands ahead of the groups in each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "baselib/tagtree/VTagTree.h"
#include "calclib/overstep/VGroupRestrictionOverstep.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/overstep/tests/SpeedsPrinter.h"

namespace
{
VSpeeds PF(int passenger, int freight)
{
    return VSpeeds(VSpeed(passenger), VSpeed(freight));
}

// The overstep spans 2 m centred on at, so Member(1020, ...) runs from 1019 to 1021. The group
// bounds expected below follow the centres, not these ends.
VBasicOverstepPtr Member(double at, std::uint32_t kind, double value, double length = 3)
{
    auto member = MakeTestOverstep(at - 1, at + 1, value, length);
    member->kind = kind;
    return member;
}

// count pits of the value every 10 m from 1000 m.
std::deque<VBasicOverstepPtr> Pits(int count, double value)
{
    // Left and right types alternate, so a sum that took in one side alone would come out short: 5
    // pits are 3 left and 2 right, the last at 1040 m.
    std::deque<VBasicOverstepPtr> members;
    for (int i = 0; i < count; ++i)
        members.push_back(Member(1000 + 10 * i, i % 2 == 0 ? PIT_LEFT_TYPE : PIT_RIGHT_TYPE, value));
    return members;
}
} // namespace

TEST(GroupRestrictionOverstep, PlaceFromTheMembers)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // The order is deliberately not sorted. The group runs from the first member to the last,
    // 1040.4 to 1020, with the start cut to whole metres; the middle member at 1000.2 lies outside
    // that span and does not widen it.
    const std::deque<VBasicOverstepPtr> members{Member(1040.4, 4, 10), Member(1000.2, 4, 10), Member(1020, 4, 10)};
    const VK100Overstep group(members, situation);
    EXPECT_EQ(group.GetStart(), 1040);
    EXPECT_EQ(group.GetEnd(), 1020);
    // One metre below the greater bound, 1040 - 1, even though the greater bound is the start
    // here.
    EXPECT_EQ(group.GetExactCoord(), 1039);
    EXPECT_EQ(situation.lastCoord, 1039);
    EXPECT_EQ(group.GetLength(), 20);
    // The situation is asked with the bounds in ascending order although the group itself runs
    // downwards.
    EXPECT_EQ(situation.lastRange.left, 1020);
    EXPECT_EQ(situation.lastRange.right, 1040);
    EXPECT_EQ(group.GetSpeeds(), situation.rangeSpeeds);
    EXPECT_EQ(group.GetKind(), K100_TYPE);
    EXPECT_EQ(group.GetGroup(), 1);
    EXPECT_EQ(group.GetMembers().size(), 3u);
    EXPECT_EQ(group.GetMovementDirection(), situation.direction);
    EXPECT_EQ(group.GetCarOrientation(), situation.orientation);
    // A group has no measured point of its own, so the point counter, value and position stay at
    // zero or empty.
    EXPECT_EQ(group.GetDpp(), 0u);
    EXPECT_EQ(group.GetValue(), 0);
    EXPECT_TRUE(group.GetPchName().empty());
    EXPECT_TRUE(group.GetPositionText().empty());
    EXPECT_EQ(group.GetAmountText(), L"3");
    // Without members there is no first or last to take a place from, so construction fails.
    EXPECT_THROW(VK60Overstep({}, situation), std::invalid_argument);
}

TEST(GroupRestrictionOverstep, K100AndK60LowerTo60)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    const std::deque<VBasicOverstepPtr> members{Member(1000, 4, 10), Member(1100, 4, 10)};
    EXPECT_EQ(VK100Overstep(members, situation).GetRestrictionSpeeds(), PF(60, 60));
    EXPECT_EQ(VK60Overstep(members, situation).GetRestrictionSpeeds(), PF(60, 60));
    const VK60Overstep k60(members, situation);
    EXPECT_EQ(k60.GetKind(), K60_TYPE);
    // The coordinate is 1100 - 1, and the 2 before the speeds is the member count. Fields without
    // content still leave their spaces, and the hash is taken over the UTF-16 form of exactly this
    // text, so a changed space changes the hash too.
    EXPECT_EQ(k60.GetDescription(), L"12 км 345 м (1099.00) К60    2 60/60 ");
    EXPECT_EQ(k60.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (1099.00) К60    2 60/60 "));
    // 60 is an upper limit, not a fixed result: speeds already below it stay as they are, and
    // nothing counts as restricted.
    situation.rangeSpeeds = PF(50, 50);
    EXPECT_EQ(VK100Overstep(members, situation).GetRestrictionSpeeds(), PF(50, 50));
    EXPECT_FALSE(VK100Overstep(members, situation).HasRestriction());
    // No speeds over the range: nothing to lower.
    situation.rangeSpeeds = VSpeeds();
    EXPECT_TRUE(VK100Overstep(members, situation).GetRestrictionSpeeds().IsEmpty());
}

TEST(D3Overstep, SumsOfDegreeThreeAndFour)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    struct Case
    {
        VSpeeds permitted;
        int pits;
        double value;
        VSpeeds restriction;
    };
    // 26 mm is of degree 4 up to 120 km/h, of degree 3 at 41 to 60 and of degree 2 at 16 to 40.
    const std::vector<Case> cases{
        {PF(100, 80), 5, 26, PF(100, 80)}, // 5 is below 6 above 60 km/h
        {PF(60, 60), 5, 26, PF(40, 40)},   // 3 or more at 60 km/h, until the sum drops to 0 at 40
        {PF(100, 80), 6, 26, PF(40, 40)},  // 6 at 100 km/h, still 6 at 60
        {PF(60, 60), 2, 26, PF(60, 60)},   {PF(120, 80), 6, 50, PF(0, 0)}, // of degree 4 down to 15 km/h
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.permitted.ToLongText() << " " << c.pits << " " << c.value);
        situation.rangeSpeeds = c.permitted;
        const VD3Overstep group(Pits(c.pits, c.value), situation);
        EXPECT_EQ(group.GetRestrictionSpeeds(), c.restriction);
    }

    // Members of other types add nothing; the amount text counts every member.
    situation.rangeSpeeds = PF(60, 60);
    // Two pits and two members of other types: the sum stays 2, below the limit of 3 at 60 km/h.
    // Counting the others would give 4 and a restriction.
    std::deque<VBasicOverstepPtr> members = Pits(2, 26);
    members.push_back(Member(1100, 4, 26));
    members.push_back(Member(1110, 3, 26));
    const VD3Overstep mixed(members, situation);
    EXPECT_EQ(mixed.GetDegreeThreeSum(PF(60, 60)), 2);
    EXPECT_FALSE(mixed.HasRestriction());
    EXPECT_EQ(mixed.GetAmountText(), L"4");

    situation.rangeSpeeds = PF(60, 60);
    const VD3Overstep restricted(Pits(5, 26), situation);
    EXPECT_EQ(restricted.GetKind(), D3_TYPE);
    EXPECT_EQ(restricted.GetAmountText(), L"5");
    EXPECT_EQ(restricted.GetDescription(), L"12 км 345 м (1039.00) 3Ст    5 40/40 ");
    EXPECT_EQ(restricted.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (1039.00) 3Ст    5 40/40 "));

    VTagTree tree;
    restricted.WriteTags(tree, L"d3", 0);
    // A plain test overstep reads the tags back, so the common fields must be restorable without
    // knowing the group's own class.
    VTestOverstep read;
    read.ReadTags(tree, L"d3", 0);
    EXPECT_EQ(read.GetKind(), D3_TYPE);
    EXPECT_EQ(read.GetCoord(), 1039);
    EXPECT_EQ(read.GetStart(), 1000);
    EXPECT_EQ(read.GetEnd(), 1040);
    EXPECT_EQ(read.GetLength(), 40);
    EXPECT_EQ(read.GetSpeeds(), PF(60, 60));
    EXPECT_EQ(read.GetRestrictionSpeeds(), PF(40, 40));
    EXPECT_EQ(tree.GetString(L"d3.0.description", L""), restricted.GetDescription());
    EXPECT_EQ(tree.GetInt(L"d3.0.group", 0), 1);
}

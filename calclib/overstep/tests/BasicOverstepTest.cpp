/*
 * Checks what the oversteps share: construction from points and a situation, rounding, type codes,
 * comments, copying and the tag-tree form. MakePoint derives each attribute of a point from its
 * coordinate or dpp, so an expected number tells which point it came from. The construction tests
 * pass points and a situation, while the others fill the fields of VTestOverstep directly. The tag
 * tests write one overstep into a tree and read it into a fresh one, which shows what survives and
 * in what form.
 */
#include <gtest/gtest.h>

#include "baselib/tagtree/VTagTree.h"
#include "calclib/overstep/VOverstepTypeNames.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
VPoint MakePoint(double coord, double value, std::int32_t dpp)
{
    VPoint point;
    // The three codes are dpp, dpp + 1 and dpp + 2, and the position is 50, 40, 0 and 1000 plus
    // the coordinate. For coordinate 102 and dpp 20 that gives the codes 20, 21 and 22, latitude
    // 152 and time 1102.
    point.InitFull(coord, value, 0, 0, dpp, dpp + 1, dpp + 2, 50 + coord, 40 + coord, coord, 1000 + coord);
    return point;
}
} // namespace

TEST(BasicOverstep, StandardConstructionTakesTheOwnPointNearestTheMiddle)
{
    VFixedSituation situation;
    // Middle 102.5; the points at 102 and 103 lie equally near and the earlier wins.
    const VPointSequence points{MakePoint(100, 3, 10), MakePoint(102, 9, 20), MakePoint(103, -1, 30),
                                MakePoint(105, 4, 40)};
    const VTestOverstep overstep(points, situation);

    EXPECT_EQ(overstep.GetExactCoord(), 102);
    // The situation records the coordinate it was last asked about, which proves that the lookup
    // uses the chosen point and not the middle 102.5.
    EXPECT_EQ(situation.lastCoord, 102);
    EXPECT_EQ(overstep.GetStart(), 100);
    EXPECT_EQ(overstep.GetEnd(), 105);
    EXPECT_EQ(overstep.GetDpp(), 20u);
    EXPECT_EQ(overstep.GetPprKadrCode(), 21u);
    EXPECT_EQ(overstep.GetPprFileCode(), 22u);
    // The start and end attributes come from the first and last point, independently of the chosen
    // one.
    EXPECT_EQ(overstep.GetStartDpp(), 10u);
    EXPECT_EQ(overstep.GetEndDpp(), 40u);
    EXPECT_EQ(overstep.GetLatitude(), 152);
    EXPECT_EQ(overstep.GetTime(), 1102);
    EXPECT_EQ(overstep.GetStartLongitude(), 140);
    EXPECT_EQ(overstep.GetEndAltitude(), 105);
    // The extremes are taken over all points with their sign, so -1 is the minimum although its
    // magnitude is smaller than 3.
    EXPECT_EQ(overstep.GetMaxValue(), 9);
    EXPECT_EQ(overstep.GetMinValue(), -1);
    EXPECT_EQ(overstep.GetWayCoord(), situation.wayCoord);
    EXPECT_EQ(overstep.GetSpeeds(), situation.speeds);
    // The restriction speeds start out equal to the line speeds, and this equality reads as no
    // restriction.
    EXPECT_EQ(overstep.GetRestrictionSpeeds(), situation.speeds);
    EXPECT_FALSE(overstep.HasRestriction());
    EXPECT_EQ(overstep.GetDegree(), 0u);
}

TEST(BasicOverstep, AttachSituationCopiesTheTextsAndFlagsOfThePlace)
{
    VFixedSituation situation;
    situation.artificialStructure = true;
    situation.planRadius = 650;
    situation.levelZeroLine = 35;
    situation.insulatedJoints = {96, 96};   // 6 m from the coordinate 102
    situation.switches = {106, 110};        // beyond the span's end 105
    situation.expansionJoints = {115, 120}; // 10 m beyond the end
    situation.wayClass = 3;
    situation.tempReason = 11;
    situation.emptyTrain = true;
    situation.subgrade = true;
    // The flags are taken over during construction, so the situation has to be complete by this
    // line.
    const VTestOverstep overstep(VPointSequence{MakePoint(100, 3, 1), MakePoint(105, 4, 2)}, situation);

    EXPECT_EQ(overstep.GetCarNumber(), L"ВМ-1");
    EXPECT_EQ(overstep.GetPchName(), L"ПЧ Лиски");
    EXPECT_EQ(overstep.GetPchText(), L"12 ПЧ Лиски");
    EXPECT_EQ(overstep.GetPchNum(), L"12");
    EXPECT_EQ(overstep.GetDirectionCode(), L"10101");
    EXPECT_EQ(overstep.GetWayName(), L"1");
    EXPECT_TRUE(overstep.IsOnArtificialStructure());
    EXPECT_EQ(overstep.GetBpdRadius(), 650);
    EXPECT_EQ(overstep.GetBpdLevel(), 35);
    EXPECT_TRUE(overstep.IsNearInsulatedJoint());
    // The switch 106 to 110 begins 1 m after the span 100 to 105 and does not count, while an
    // expansion joint 10 m beyond the end still counts as near.
    EXPECT_FALSE(overstep.IsOnSwitch());
    EXPECT_TRUE(overstep.IsNearExpansionJoint());
    EXPECT_EQ(overstep.GetWayClass(), 3);
    EXPECT_EQ(overstep.GetTestRunKind(), 3);
    EXPECT_EQ(overstep.GetTempRestrictionReason(), 11);
    EXPECT_TRUE(overstep.IsEmptyTrainRule());
    EXPECT_EQ(overstep.GetMovementDirection(), 1);
    EXPECT_EQ(overstep.GetCarOrientation(), -1);
    EXPECT_TRUE(overstep.HasSubgradeDeformation());
    EXPECT_EQ(overstep.GetKmDivisionIndex(), 7u);

    // Touching is enough: the switch now begins at 105, exactly the end of the span. A new
    // overstep is built because the earlier one keeps its flags.
    situation.switches = {105, 110};
    EXPECT_TRUE(VTestOverstep(VPointSequence{MakePoint(100, 3, 1), MakePoint(105, 4, 2)}, situation).IsOnSwitch());
}

TEST(BasicOverstep, CoordinatesRoundHalfUp)
{
    // Halves go up, not away from zero: -2.5 becomes -2 and 2.5 becomes 3, as floor(x + 0.5)
    // gives. std::round would turn -2.5 into -3 and break this.
    const auto overstep = MakeTestOverstep(-2.5, 2.5);
    EXPECT_EQ(overstep->GetStart(), -2);
    EXPECT_EQ(overstep->GetEnd(), 3);
    overstep->coord = -0.5;
    EXPECT_EQ(overstep->GetCoord(), 0);
    EXPECT_EQ(overstep->GetExactCoord(), -0.5);
    // Ends given in descending order are put in order for the range: 4.6 rounds to 5 and 10.4 to
    // 10.
    const auto reversed = MakeTestOverstep(10.4, 4.6);
    EXPECT_EQ(reversed->GetRange(), zel::interval<double>(5, 10, true, true));
}

TEST(BasicOverstep, MarkBitsKeepTheTypeCodeAndItsGroup)
{
    struct Case
    {
        std::uint32_t kind;
        int typeCode;
        int group;
    };
    // The first two cases carry a flag on top of the code. GetKind must return the flag too, while
    // the type code and the group must ignore it; 3000 and 0 belong to no group.
    const std::vector<Case> cases{{5 | OVERSTEP_FLAG_M, 5, 1},
                                  {11 | OVERSTEP_FLAG_GR, 11, 1},
                                  {21, 21, 2},
                                  {20101, 20101, 2},
                                  {56, 56, 1},
                                  {10083, 10083, 1},
                                  {94, 94, 1},
                                  {3000, 3000, 0},
                                  {0, 0, 0}};
    for (const Case& c : cases)
    {
        // Names the failing kind in the output, since all cases share the same assertions.
        SCOPED_TRACE(c.kind);
        VTestOverstep overstep;
        overstep.kind = c.kind;
        EXPECT_EQ(overstep.GetKind(), c.kind);
        EXPECT_EQ(overstep.GetTypeCode(), c.typeCode);
        EXPECT_TRUE(overstep.IsType(c.typeCode));
        EXPECT_EQ(overstep.GetGroup(), c.group);
    }
}

TEST(BasicOverstep, CommentsAreUniqueAndPrefixesRepeat)
{
    VTestOverstep overstep;
    overstep.AddComment(L"?");
    overstep.AddComment(L"дз");
    // The repeated "?" is dropped and the first occurrence keeps its place, whereas the repeated
    // prefix below stays. Comments are joined with a space, prefixes with nothing between them.
    overstep.AddComment(L"?");
    overstep.AddPrefix(L"м");
    overstep.AddPrefix(L"м");
    EXPECT_EQ(overstep.GetComments(), (std::vector<std::wstring>{L"?", L"дз"}));
    EXPECT_EQ(overstep.GetCommentText(), L"? дз");
    EXPECT_EQ(overstep.GetPrefixText(), L"мм");
}

TEST(BasicOverstep, CopyIsDeep)
{
    VTestOverstep original;
    original.speeds = VSpeeds(VSpeed(100), VSpeed(80));
    original.AddComment(L"о");
    VTestOverstep copy(original);
    // The original is changed only after the copy was made; shared speeds or a shared comment list
    // would show up in the copy.
    original.speeds.SetSpeed(PassengerCategory, VSpeed(40));
    original.AddComment(L"!");
    EXPECT_EQ(copy.GetSpeeds().GetSpeed(PassengerCategory), VSpeed(100));
    EXPECT_EQ(copy.GetComments(), std::vector<std::wstring>{L"о"});
}

TEST(BasicOverstepTags, RoundTripKeepsThePersistedFields)
{
    VTestOverstep original;
    // The fractional coordinates are chosen to show the rounding of the tag form: 1000.4 comes
    // back as 1000, 1011.6 as 1012 and 1005.5 as 1006.
    original.start = 1000.4;
    original.end = 1011.6;
    original.coord = 1005.5;
    original.wayCoord = VWayCoord(1, 5.5f);
    original.value = 23.5;
    original.length = 12;
    original.degree = 3;
    original.kind = 5 | OVERSTEP_FLAG_M;
    original.speeds = VSpeeds(VSpeed(120), VSpeed(80));
    original.restrictionSpeeds = VSpeeds(VSpeed(60), VSpeed(60));
    original.tempSpeeds = VSpeeds(VSpeed(100), VSpeed(70));
    original.closeToUpper = true;
    original.norma = 20;
    original.side = -1;
    original.dpp = 17;
    original.startDpp = 11;
    original.endDpp = 23;
    original.bpdRadius = 650;
    original.bpdLevel = 40;
    original.onSwitch = true;
    original.position = VOverstepPosition{51.5, 39.25, 120, 1.7e9};
    original.AddComment(L"?");
    original.AddComment(L"дз");
    original.AddPrefix(L"м");
    original.AddPrefix(L"ис");
    // This one call also excludes the overstep and sets the exclusion reason checked in the tree
    // below.
    original.MarkCloseToUnsafe(true);

    VTagTree tree;
    original.WriteTags(tree, L"ovr", 4);
    // The comments lie in one string with a tab between them, under keys built from the name and
    // the index.
    EXPECT_EQ(tree.GetString(L"ovr.4.comment", L""), L"?\tдз");
    EXPECT_EQ(tree.GetString(L"ovr.4.exclReason", L""), L"Близкое к предельному");
    EXPECT_EQ(tree.GetString(L"ovr.4.description", L""), original.GetDescription());
    EXPECT_EQ(tree.GetInt(L"ovr.4.group", -1), 1);

    VTestOverstep read;
    read.ReadTags(tree, L"ovr", 4);
    EXPECT_EQ(read.GetExactCoord(), 1006);
    EXPECT_EQ(read.GetStart(), 1000);
    EXPECT_EQ(read.GetEnd(), 1012);
    EXPECT_EQ(read.GetWayCoord(), original.GetWayCoord());
    EXPECT_EQ(read.GetValue(), 23.5);
    EXPECT_EQ(read.GetLength(), 12);
    EXPECT_EQ(read.GetDegree(), 3u);
    EXPECT_EQ(read.GetKind(), original.GetKind());
    EXPECT_EQ(read.GetSpeeds(), original.GetSpeeds());
    EXPECT_EQ(read.GetRestrictionSpeeds(), original.GetRestrictionSpeeds());
    EXPECT_EQ(read.GetTempSpeeds(), original.GetTempSpeeds());
    EXPECT_TRUE(read.IsCloseToUpper());
    EXPECT_TRUE(read.IsCloseToUnsafe());
    EXPECT_TRUE(read.IsExcluded());
    EXPECT_EQ(read.GetExclusionReason(), L"Близкое к предельному");
    EXPECT_EQ(read.GetComments(), (std::vector<std::wstring>{L"?", L"дз"}));
    EXPECT_EQ(read.GetPrefixText(), L"мис");
    EXPECT_EQ(read.GetNorma(), 20);
    EXPECT_EQ(read.GetSide(), -1);
    EXPECT_EQ(read.GetDpp(), 17u);
    EXPECT_EQ(read.GetStartDpp(), 11u);
    EXPECT_EQ(read.GetEndDpp(), 23u);
    EXPECT_EQ(read.GetBpdRadius(), 650);
    EXPECT_EQ(read.GetBpdLevel(), 40);
    EXPECT_TRUE(read.IsOnSwitch());
    EXPECT_EQ(read.GetLatitude(), 51.5);
    EXPECT_EQ(read.GetTime(), 1.7e9);
    EXPECT_EQ(read.GetDescription(), original.GetDescription());

    // A prefix of two parts comes back as one part, their concatenation.
    VTestOverstep again;
    again.ReadTags(tree, L"ovr", 4);
    again.AddPrefix(L"гр");
    EXPECT_EQ(again.GetPrefixText(), L"мисгр");
}

TEST(BasicOverstepTags, ExclusionWithoutAReasonAndMissingKeys)
{
    VTagTree tree;
    tree.SetBool(L"isExcluded", true);
    VTestOverstep read;
    // Reading replaces the comments instead of adding to them: the tree has no comment key, and
    // the old entry must be gone afterwards.
    read.AddComment(L"old");
    read.ReadTags(tree, L"", 0);
    EXPECT_TRUE(read.IsExcluded());
    EXPECT_EQ(read.GetExclusionReason(), L"");
    EXPECT_TRUE(read.GetComments().empty());
    EXPECT_EQ(read.GetKind(), 0u);
    EXPECT_TRUE(read.GetSpeeds().IsEmpty());

    VTestOverstep included;
    VTagTree written;
    included.WriteTags(written, L"", 0);
    // The reason key is written for excluded oversteps only, so its absence is normal when
    // reading.
    EXPECT_FALSE(written.Contains(L"exclReason"));
    EXPECT_TRUE(written.Contains(L"absCoord"));
}

TEST(BasicOverstepTags, TabsInACommentDoNotSplitItOnReading)
{
    VTestOverstep original;
    // The tab is the separator of the stored comments, so one inside a comment would split it in
    // two. It is replaced by a space, and the original already reports "a b".
    original.AddComment(L"a\tb");
    original.AddComment(L"c");
    VTagTree tree;
    original.WriteTags(tree, L"", 0);
    VTestOverstep read;
    read.ReadTags(tree, L"", 0);
    EXPECT_EQ(read.GetComments(), original.GetComments());
    EXPECT_EQ(read.GetComments().front(), L"a b");
}

/*
 * Checks how a rich record gets its kind from the rail, the curve side and nearby switches, and
 * how the instruction, season and structure then add comments, lower speeds or exclude it. Rich
 * builds each record on the same wave from 100 to 112 m, so the coordinate is 106, and the
 * switches, marks and points in the situations are placed relative to those numbers. Guards for
 * the instruction and the options must exist before the record is constructed. The last test calls
 * the conditions without a record.
 */
#include <gtest/gtest.h>

#include "baselib/tagtree/VTagTree.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/overstep/VRichOverstep.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/overstep/tests/WaveTestSupport.h"

namespace
{
// The length is independent of the wave: a case may pass 15 or 16 while the ends stay at 100 and
// 112. That lets a test cross a length limit without moving the coordinate.
VRichOverstep Rich(const VFixedSituation& situation, double value, std::size_t degree, double length = 12,
                   std::int32_t side = 1)
{
    return VRichOverstep(MakeTestWave(100, 112, value), value, length, side, degree, situation);
}

// Sets an option for the life of the guard and puts its default back after.
class VOptionGuard
{
public:
    // Keeps only the pointer, so the key must outlive the guard, as a string literal does.
    VOptionGuard(const wchar_t* key, const wchar_t* value) : key(key)
    {
        VDetectOptions::Instance().GetVar(key).SetValue(value);
    }
    // Goes back to the default, not to the value found at construction, so a guard nested in
    // another for the same key would also end the outer one's setting.
    ~VOptionGuard() { VDetectOptions::Instance().GetVar(key).ResetToDefault(); }
    // A copy would reset the option when it died, while the first guard was still meant to hold
    // it.
    VOptionGuard(const VOptionGuard&) = delete;
    VOptionGuard& operator=(const VOptionGuard&) = delete;

private:
    const wchar_t* key;
};
} // namespace

TEST(RichOverstep, KindByTheReferenceRailAndDescription)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.curveSide = 1;
    const VRichOverstep reference = Rich(situation, 18, 2, 12.4, 1);
    EXPECT_EQ(reference.GetKind(), RICH_TYPE);
    EXPECT_EQ(Rich(situation, 18, 2, 12, -1).GetKind(), RICH_OTHER_RAIL_TYPE);
    // With 0 neither side, 1 or -1, matches the curve, so both rails get the other-rail kind. The
    // record built earlier keeps the kind it had.
    situation.curveSide = 0; // outside the direction
    EXPECT_EQ(Rich(situation, 18, 2, 12, 1).GetKind(), RICH_OTHER_RAIL_TYPE);
    EXPECT_EQ(Rich(situation, 18, 2, 12, -1).GetKind(), RICH_OTHER_RAIL_TYPE);

    EXPECT_EQ(reference.GetGroup(), 1);
    EXPECT_EQ(reference.GetSide(), 1);
    EXPECT_EQ(reference.GetLengthText(), L"12");
    // 106 in brackets is the middle of 100 and 112. The length prints as 12, though the record
    // still holds 12.4, as the tags show below.
    EXPECT_EQ(reference.GetDescription(), L"12 км 345 м (106.00) Р 2 18 12   ");
    EXPECT_EQ(reference.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (106.00) Р 2 18 12   "));

    VTagTree tree;
    reference.WriteTags(tree, L"r", 1);
    VTestOverstep read;
    read.ReadTags(tree, L"r", 1);
    EXPECT_EQ(read.GetKind(), RICH_TYPE);
    EXPECT_EQ(read.GetSide(), 1);
    EXPECT_EQ(read.GetLength(), 12.4);
    EXPECT_EQ(read.GetPenalty(), 0); // the read record is no rich; its stored penalty is the rich's
    // The default of -1 tells a missing penalty tag from a stored 0.
    EXPECT_EQ(tree.GetInt(MakeIndexedKey(L"r", 1, L"penalty"), -1), reference.GetPenalty());
}

TEST(RichOverstep, DegreeFourAndRunningIn)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // 38 mm over 20 m or less is of degree 4 above 60 km/h only.
    EXPECT_EQ(Rich(situation, 38, 4).GetRestrictionSpeeds(), PF(60, 60));
    // 70 mm is too much at every step, so the lowering runs to the end; 38 mm stops as soon as
    // 60/60 is reached.
    EXPECT_EQ(Rich(situation, 70, 4).GetRestrictionSpeeds(), PF(0, 0));
    EXPECT_GE(Rich(situation, 38, 4).GetPenalty(), 100);

    // Running-in with reason 1 at 70 km/h: 26 mm lowers by 5 km/h steps down to 60 (it is not above 35).
    situation.speeds = PF(70, 70);
    situation.tempReason = 1;
    // Degree 2 keeps the degree-4 lowering out, so the way from 70 through 65 to 60 is due to
    // running-in alone.
    const VRichOverstep runIn = Rich(situation, 26, 2);
    EXPECT_EQ(runIn.GetRestrictionSpeeds(), PF(60, 60));
    EXPECT_TRUE(runIn.HasComment(L"о", false));
}

TEST(RichOverstep, HotSeasonOfCP617)
{
    VInstructionGuard instruction(L"ЦП-617");
    VOptionGuard tplus(L"ENABLE_TPLUS", L"авто");
    struct Case
    {
        double length;
        int month;
        VSpeeds speeds;
        bool capped;
    };
    // Each of the last three rows changes one thing in the first: a length over 15 m, a month
    // outside the season, or speeds already at the 60/60 cap. Any of them leaves the speeds as
    // they were and adds no comment.
    const std::vector<Case> cases{
        {15, 5, PF(80, 80), true},
        {16, 5, PF(80, 80), false},
        {15, 9, PF(80, 80), false},
        {15, 5, PF(60, 60), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.month);
        VFixedSituation situation;
        situation.speeds = c.speeds;
        situation.rideDateMonth = c.month;
        // Touches just the first metre of the overstep, which is enough.
        situation.wobRight = {100, 100};
        const VRichOverstep rich = Rich(situation, 30, 3, c.length);
        EXPECT_EQ(rich.HasComment(L"656-ЦЗ", false), c.capped);
        // The comment and the cap come together: 80/80 drops to 60/60 only in the row that carries
        // the comment.
        EXPECT_EQ(rich.GetRestrictionSpeeds(), c.capped ? PF(60, 60) : c.speeds);
    }
    // The left rail reads the left list only.
    VFixedSituation situation;
    situation.speeds = PF(80, 80);
    situation.rideDateMonth = 5;
    situation.wobRight = {100, 100};
    EXPECT_FALSE(Rich(situation, 30, 3, 15, -1).HasComment(L"656-ЦЗ", false));
}

TEST(RichOverstep, HotSeasonMarkOutsideCP617)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    struct Case
    {
        double value;
        std::size_t degree;
        int month;
        const wchar_t* pchCode;
        bool marked;
    };
    // The season depends on pchCode: September is outside it for 12 but inside it for 51, for
    // which April is still too early.
    const std::vector<Case> cases{
        {18, 2, 7, L"12", false}, // degree 2 not close to the upper degree
        {24, 2, 7, L"12", true},  // degree 2 in the close-to-limit band 24-25
        {30, 3, 7, L"12", true},  {30, 3, 9, L"12", false}, {30, 3, 9, L"51", true}, {30, 3, 4, L"51", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.month);
        VFixedSituation situation;
        situation.rideTimeMonth = c.month;
        situation.pchCode = c.pchCode;
        situation.wobRight = {112, 112}; // at the end of the overstep
        const VRichOverstep rich = Rich(situation, c.value, c.degree);
        EXPECT_EQ(rich.HasComment(L"t+", false), c.marked);
        // Here the season only marks the record; unlike under ЦП-617, the speeds stay as they
        // were.
        EXPECT_EQ(rich.GetRestrictionSpeeds(), PF(120, 80));
    }
}

TEST(RichOverstep, SwitchesOutsideCP617)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    struct Case
    {
        const wchar_t* bothSides;
        zel::interval<double> switches;
        std::int32_t signedSide;
        double point;
        std::uint32_t kind;
        bool excluded;
    };
    // The lower bound lies above the upper, so the interval is empty and only the switch point can
    // decide.
    const zel::interval<double> none{1, 0};
    // The point -1e9 is far from any overstep, which leaves the decision to the interval. In the
    // last rows the distance runs from the end at 112: 121 is 9 m away and counts, 123 is 11 m
    // away and does not. A signed side of 0 is not taken as the rich's own side.
    const std::vector<Case> cases{
        {L"Нет", {105, 106}, 1, -1e9, RICH_SWITCH_TYPE, false}, // on the rich's own side
        {L"Нет", {105, 106}, 0, -1e9, RICH_OTHER_RAIL_TYPE, true},
        {L"Нет", {105, 106}, -1, -1e9, RICH_OTHER_RAIL_TYPE, true},
        {L"Да", {105, 106}, -1, -1e9, RICH_SWITCH_TYPE, false},
        // A switch of the other side whose point lies within 10 m of the overstep.
        {L"Нет", none, -1, 121, RICH_OTHER_RAIL_TYPE, true},
        {L"Да", none, -1, 121, RICH_SWITCH_TYPE, false},
        {L"Нет", none, -1, 123, RICH_OTHER_RAIL_TYPE, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.signedSide << " " << c.point);
        // Must come before the record, since the option decides during construction whether a
        // switch of the other side gives the switch kind or an exclusion.
        VOptionGuard option(L"ENABLE_RST_BOTH_SIDES_DETECTION", c.bothSides);
        VFixedSituation situation;
        situation.richSwitches = c.switches;
        situation.richSwitchSignedSide = c.signedSide;
        situation.richSwitchPoint = c.point;
        const VRichOverstep rich = Rich(situation, 30, 3);
        EXPECT_EQ(rich.GetKind(), c.kind);
        EXPECT_EQ(rich.IsExcluded(), c.excluded);
        EXPECT_EQ(rich.HasComment(L"стр.", false), c.excluded);
        if (c.excluded)
        {
            EXPECT_EQ(rich.GetExclusionReason(), L"Стрелка или уравнительный прибор");
            EXPECT_EQ(rich.GetPenalty(), 0);
        }
    }
}

TEST(RichOverstep, BridgeRules)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.artificialStructure = true;
    const VRichOverstep bridge = Rich(situation, 30, 3);
    EXPECT_TRUE(bridge.HasComment(L"м", false));
    // The mark is a bit added to the base kind, so comparing a marked kind with the plain constant
    // fails.
    EXPECT_EQ(bridge.GetKind(), RICH_OTHER_RAIL_TYPE | OVERSTEP_MARK_ARTIFICIAL_STRUCTURE);
    // At degree 3 the same 30 mm keeps its speed off the bridge, so the restriction and the
    // penalty of 100 or more come from the bridge limit.
    EXPECT_TRUE(bridge.HasRestriction());
    EXPECT_GE(bridge.GetPenalty(), 100);

    // A rich at a switch gets neither the mark nor the bridge limit.
    situation.richSwitches = {105, 106};
    // Has to match the default side 1; a switch of the other side would lead to exclusion instead
    // of the switch kind.
    situation.richSwitchSignedSide = 1;
    const VRichOverstep atSwitch = Rich(situation, 30, 3);
    EXPECT_EQ(atSwitch.GetKind(), RICH_SWITCH_TYPE);
    EXPECT_FALSE(atSwitch.HasComment(L"м", false));
    EXPECT_FALSE(atSwitch.HasRestriction());
}

TEST(RichOverstep, SwitchesAndClosenessUnderCP617)
{
    VInstructionGuard instruction(L"ЦП-617");
    VFixedSituation situation;
    // Degree 2 at 120/80 over 20 m or less is (10; 25]: the threshold is ceil((75 + 10) / 4 - 0.5) = 21.
    EXPECT_TRUE(Rich(situation, 22, 2).IsCloseToUpper());
    // The comparison is strict: 85 / 4 - 0.5 = 20.75 rounds up to 21, and 21 itself is not yet
    // close.
    EXPECT_FALSE(Rich(situation, 21, 2).IsCloseToUpper());
    // Degree 3 (25; 35]: 35 would be of degree 4 with one millimetre more.
    EXPECT_TRUE(Rich(situation, 35, 3).IsCloseToUpper());
    // One millimetre more gives 35, which is still degree 3.
    EXPECT_FALSE(Rich(situation, 34, 3).IsCloseToUpper());

    situation.rideMarks = {125, 125}; // 19 m from the coordinate 106
    const VRichOverstep marked = Rich(situation, 30, 3);
    EXPECT_TRUE(marked.IsExcluded());
    EXPECT_TRUE(marked.HasComment(L"стр.", false));
    // 20 m from the coordinate is already too far, while 19 m excluded the record.
    situation.rideMarks = {126, 126};
    EXPECT_FALSE(Rich(situation, 30, 3).IsExcluded());
    // Covers the start of the overstep but not its coordinate, so overlap with the span is enough.
    // The ride mark left at 126 has no effect, as the check above shows.
    situation.switches = {100, 101};
    EXPECT_TRUE(Rich(situation, 30, 3).IsExcluded());
}

TEST(RichCondition, BandsAndRunningIn)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    // Both sizes act as if rounded: 15.5 enters the band as 16, and 20.4 m still counts as 20,
    // while 20.6 m below falls under the longer riches.
    EXPECT_TRUE(VRichCondition(2, PF(120, 80)).Test(15.5, 20.4));
    EXPECT_FALSE(VRichCondition(2, PF(120, 80)).Test(15.4, 12));
    // Over 20 m the band of the longer riches, degree 2 (20; 35].
    EXPECT_FALSE(VRichCondition(2, PF(120, 80)).Test(18, 20.6));
    EXPECT_FALSE(VRichCondition(4, VSpeeds()).Test(80, 12));
    // The limit grows as the speed falls: 25.5 is too much at 70/70, 35 is still allowed at 60/60,
    // and at 15/15 it takes a value such as 66 to exceed it.
    EXPECT_TRUE(VRichConditionTestRun(PF(70, 70), 3).Test(25.5, 0));
    EXPECT_FALSE(VRichConditionTestRun(PF(60, 60), 3).Test(35, 0));
    EXPECT_TRUE(VRichConditionTestRun(PF(15, 15), 3).Test(66, 0));

    // Takes over while the first guard is still alive; the two are destroyed in reverse order at
    // the end of the test.
    VInstructionGuard other(L"ЦП-617");
    // Kind 1: 40 km/h lines need more than 35 mm above 40 km/h; kinds outside 1-4 never hold.
    EXPECT_TRUE(VRichConditionTestRun(PF(45, 45), 1).Test(36, 0));
    EXPECT_FALSE(VRichConditionTestRun(PF(40, 40), 1).Test(36, 0));
    EXPECT_FALSE(VRichConditionTestRun(PF(45, 45), 5).Test(80, 0));
}

/*
 * Checks the gauge oversteps and the conditions that detect them. Excess turns a list of values
 * into points at even steps, and the ramp, transition and difference oversteps take their value,
 * place and length from it, while the zero and correlation oversteps get plain numbers. The
 * instruction in force changes lengths and speed floors, so the tests hold a guard for it.
 * Switches, expansion joints and values near the limit decide whether a ramp restricts or is just
 * noted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "baselib/tagtree/VTagTree.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VOtvodWidthOverstep.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/overstep/tests/SpeedsPrinter.h"

namespace
{
VSpeeds PF(int passenger, int freight)
{
    return VSpeeds(VSpeed(passenger), VSpeed(freight));
}

// Points `step` metres apart from 100 m, one value each.
VExcessPtr Excess(const std::vector<double>& values, double step = 1)
{
    VPointSequence points;
    // With a step of 0.6 four values lie at 100, 100.6, 101.2 and 101.8, so the run is 1.8 m long.
    // The dpp starts at 10, and no point is marked corrupt.
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        VPoint point;
        const double x = 100 + step * static_cast<double>(i);
        point.InitFull(x, values[i], 0, 0, static_cast<std::int32_t>(i + 10), 70, 80, 50, 40, 100, 1000 + x);
        points.push_back(point);
    }
    return VExcess::FromPoints(points);
}

struct VExactWaySituation : VFixedSituation
{
    // The metres repeat the coordinate asked for, which lets a test see whether it was rounded
    // before the lookup.
    VWayCoord GetWayCoord(double c) const override { return VWayCoord{1, static_cast<float>(c)}; }
};

void ExpectRoundTrip(const VBasicOverstep& overstep)
{
    VTagTree tree;
    overstep.WriteTags(tree, L"g", 2);
    VTestOverstep read;
    read.ReadTags(tree, L"g", 2);
    EXPECT_EQ(read.GetKind(), overstep.GetKind());
    EXPECT_EQ(read.GetCoord(), overstep.GetCoord());
    EXPECT_EQ(read.GetValue(), overstep.GetValue());
    EXPECT_EQ(read.GetLength(), overstep.GetLength());
    EXPECT_EQ(read.GetComments(), overstep.GetComments());
    EXPECT_EQ(read.IsExcluded(), overstep.IsExcluded());
    EXPECT_EQ(read.GetExclusionReason(), overstep.GetExclusionReason());
    EXPECT_EQ(read.GetSpeeds(), overstep.GetSpeeds());
    EXPECT_EQ(read.GetRestrictionSpeeds(), overstep.GetRestrictionSpeeds());
    EXPECT_EQ(tree.GetString(L"g.2.description", L""), overstep.GetDescription());
    // The defaults of -1 keep a missing penalty or group from passing as a stored 0.
    EXPECT_EQ(tree.GetInt(L"g.2.penalty", -1), overstep.GetPenalty());
    EXPECT_EQ(tree.GetInt(L"g.2.group", -1), overstep.GetGroup());
}
} // namespace

TEST(OtvodWidthOverstep, LengthValueAndRestriction)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // 3.5 per mille is a ramp overstep down to 81 km/h (norm 3.5 from 81 to 100), not at 80 (norm 4.0).
    const VOtvodWidthOverstep ramp(Excess({1.0, 3.5, -2.0, 1.0}), situation);
    EXPECT_EQ(ramp.GetValue(), 3.5);
    // The points span 3 m, but under this instruction the length comes out as 5.
    EXPECT_EQ(ramp.GetLength(), 5);
    EXPECT_EQ(ramp.GetKind(), OTVOD_WIDTH_TYPE);
    // The passenger speed falls from 120 to 80 and the freight speed was 80 already, so the
    // description prints a dash in its place.
    EXPECT_EQ(ramp.GetRestrictionSpeeds(), PF(80, 80));
    // The closeness mark is for ramps that do not restrict; this one does.
    EXPECT_FALSE(ramp.IsCloseToUnsafe());
    EXPECT_EQ(ramp.GetPenalty(), 100);
    EXPECT_EQ(ramp.GetGroup(), 1);
    EXPECT_TRUE(ramp.IsShown());
    const std::wstring line = L"12 км 345 м (101.00) Ошк  3.5 5  80/- ";
    EXPECT_EQ(ramp.GetDescription(), line);
    EXPECT_EQ(ramp.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (101.00) Ошк  3.5 5  80/- "));
    ExpectRoundTrip(ramp);

    // The greater magnitude, the maximum on a tie; 3.2 m gives 5 m under ЦДИ-436/р and 3 m otherwise.
    EXPECT_EQ(VOtvodWidthOverstep(Excess({1.0, -4.256}, 3.2), situation).GetValue(), 4.26);
    EXPECT_EQ(VOtvodWidthOverstep(Excess({1.0, -4.256}, 3.2), situation).GetLength(), 5);
    // This guard replaces the instruction for the rest of the test, and the same 3.2 m now give
    // their own rounded length. The value -4.256 was reported as 4.26, by magnitude and to two
    // decimals.
    VInstructionGuard other(L"ЦП-617");
    EXPECT_EQ(VOtvodWidthOverstep(Excess({1.0, -4.256}, 3.2), situation).GetLength(), 3);
}

TEST(OtvodWidthOverstep, SpeedFloors)
{
    struct Case
    {
        const wchar_t* instruction;
        std::int32_t wayClass;
        VSpeeds permitted;
        VSpeeds restriction;
    };
    // At 6 per mille the restriction reaches its floor. It is 25 under ЦП-617, but from 27/27 it
    // becomes 22, which is 5 below the permitted speed. Under ЦДИ-436/р the class decides: class 2
    // goes down to 0, class 4 stops at 25.
    const std::vector<Case> cases{
        {L"ЦП-617", 0, PF(80, 80), PF(25, 25)},
        {L"ЦП-617", 0, PF(27, 27), PF(22, 22)},
        {L"ЦДИ-436/р", 2, PF(80, 80), PF(0, 0)},
        {L"ЦДИ-436/р", 4, PF(80, 80), PF(25, 25)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.wayClass << " " << c.permitted.ToLongText());
        VInstructionGuard instruction(c.instruction);
        VFixedSituation situation;
        situation.speeds = c.permitted;
        situation.wayClass = c.wayClass;
        const VOtvodWidthOverstep ramp(Excess({6.0, 6.0}), situation);
        EXPECT_EQ(ramp.GetRestrictionSpeeds(), c.restriction);
        // The class is named in a comment just where it raised the floor.
        EXPECT_EQ(ramp.HasComment(L"класс 4", false), c.wayClass == 4);
    }
}

TEST(OtvodWidthOverstep, SwitchesJointsAndNotes)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // Equal ends make the zone a single point, here the last metre of the ramp.
    situation.switchZones = {101, 101};
    const VOtvodWidthOverstep nearSwitch(Excess({6.0, 6.0}), situation);
    // The same 6 per mille restrict in the test of the floors; near a switch they are excluded,
    // commented and free of penalty.
    EXPECT_FALSE(nearSwitch.HasRestriction());
    EXPECT_TRUE(nearSwitch.IsExcluded());
    EXPECT_EQ(nearSwitch.GetExclusionReason(), L"Стрелка или уравнительный прибор");
    EXPECT_EQ(nearSwitch.GetComments(), (std::vector<std::wstring>{L"стр."}));
    EXPECT_FALSE(nearSwitch.IsCloseToUnsafe());
    EXPECT_EQ(nearSwitch.GetPenalty(), 0);

    VFixedSituation joint;
    // The joint lies 5 m before the first point of the ramp and still lifts the restriction.
    joint.expansionJoints = {95, 95};
    joint.subgrade = true;
    const VOtvodWidthOverstep nearJoint(Excess({6.0, 6.0}), joint);
    EXPECT_FALSE(nearJoint.HasRestriction());
    // The order counts in this comparison: the joint comes first, the subgrade comment after it.
    EXPECT_EQ(nearJoint.GetComments(), (std::vector<std::wstring>{L"ур.пр.", L"дз"}));

    // Not restricting and not excluded: a note close to the limit.
    VFixedSituation plain;
    plain.speeds = PF(80, 80);
    const VOtvodWidthOverstep note(Excess({3.9, 3.9}), plain);
    // The value 3.9 is just under the norm of 4.0 for 80 km/h, so the ramp is kept as a remark,
    // with the reason text telling why.
    EXPECT_FALSE(note.HasRestriction());
    EXPECT_TRUE(note.IsCloseToUnsafe());
    EXPECT_EQ(note.GetExclusionReason(), L"Близкое к предельному");
    EXPECT_EQ(note.GetPenalty(), 0);
}

TEST(GaugeConditions, TransitionDiffAndRamp)
{
    // The value is rounded to one decimal before it is compared: 1.05 becomes 1.1 and passes, 1.04
    // becomes 1.0 and does not. The sign does not matter.
    EXPECT_TRUE(VTransitionWidthCondition().Test(1.05, 0));
    EXPECT_FALSE(VTransitionWidthCondition().Test(1.04, 0));
    EXPECT_TRUE(VTransitionWidthCondition().Test(-1.2, 0));
    // Here the rounding is to whole millimetres against a limit of 5 that must be exceeded: 5.6
    // counts as 6, 5.4 as 5.
    EXPECT_TRUE(VDiffWidthCondition(true).Test(5.6, 0));
    EXPECT_FALSE(VDiffWidthCondition(true).Test(5.4, 0));
    EXPECT_FALSE(VDiffWidthCondition(true).Test(5.0, 0));
    EXPECT_TRUE(VDiffWidthCondition(true).Test(-5.6, 0));

    VCalcOptions::SetInitialized();
    // The variable belongs to the shared options, so this reference changes them for all readers.
    // The copy below keeps the value and the list of choices for putting back at the end.
    VOptionVar& option = VCalcOptions::Instance().GetVar(L"MAX_DIFF_WIDTH");
    const VOptionVar saved = option;
    EXPECT_TRUE(VDiffWidthCondition(false).Test(5.6, 0));
    ASSERT_TRUE(option.SetValue(L"7"));
    // With the limit at 7, 6.4 counts as 6 and stays inside, while 7.6 counts as 8 and exceeds it.
    EXPECT_FALSE(VDiffWidthCondition(false).Test(6.4, 0));
    EXPECT_TRUE(VDiffWidthCondition(false).Test(7.6, 0));
    // A condition built with true ignores the option and keeps the limit of 5.
    EXPECT_TRUE(VDiffWidthCondition(true).Test(5.6, 0));
    // Values outside the offered choices, as option files of other versions hold them.
    option.AddChoice(L"-").AddChoice(L"семь");
    ASSERT_TRUE(option.SetValue(L"-"));
    // A dash stands for no own limit, and 5 applies again.
    EXPECT_TRUE(VDiffWidthCondition(false).Test(5.6, 0));
    EXPECT_FALSE(VDiffWidthCondition(false).Test(5.4, 0));
    ASSERT_TRUE(option.SetValue(L"семь"));
    // The option is parsed in the constructor, so a text that is not a number fails there and not
    // in Test.
    EXPECT_THROW(VDiffWidthCondition(false), std::exception);
    // The assignment also takes back the two added choices.
    option = saved;

    VInstructionGuard instruction(L"ЦДИ-436/р");
    // A ramp of 3.0 per mille is enough at 120/80 and 2.994 is not. The second argument lowers the
    // limit: with 0.5 a value of 2.5 passes.
    EXPECT_TRUE(VOtvodWidthCondition(PF(120, 80), 0).Test(-3.0, 0));
    EXPECT_FALSE(VOtvodWidthCondition(PF(120, 80), 0).Test(2.994, 0));
    EXPECT_TRUE(VOtvodWidthCondition(PF(120, 80), 0.5).Test(2.5, 0));
}

TEST(TransitionWidthOverstep, ValuePenaltyAndExclusions)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.tempSpeeds = PF(60, 60);
    const VTransitionWidthOverstep transition(Excess({0.5, 1.05, -0.8}, 1.4), situation);
    EXPECT_EQ(transition.GetValue(), 1.1);
    // The points reach from 100 to 102.8 m, and the 2.8 m are reported as 2.
    EXPECT_EQ(transition.GetLength(), 2);
    EXPECT_EQ(transition.GetKind(), TRANSITION_WIDTH_TYPE);
    EXPECT_EQ(transition.GetTempSpeeds(), PF(60, 60));
    EXPECT_EQ(transition.GetPenalty(), 20);
    EXPECT_EQ(transition.GetGroup(), 1);
    EXPECT_EQ(transition.GetDescription(), L"12 км 345 м (101.00) ОШП  1.1 2   ");
    EXPECT_EQ(transition.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (101.00) ОШП  1.1 2   "));
    ExpectRoundTrip(transition);

    // The switch sits on the first point of the next run. The overstep above is already built and
    // is not affected.
    situation.switches = {100, 100};
    const VTransitionWidthOverstep onSwitch(Excess({1.5, 1.5}), situation);
    EXPECT_TRUE(onSwitch.IsExcluded());
    EXPECT_EQ(onSwitch.GetPenalty(), 0);
    EXPECT_EQ(onSwitch.GetComments(), (std::vector<std::wstring>{L"стр."}));
}

TEST(DiffWidthOverstep, PlaceAndDescription)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VExactWaySituation situation;
    const VDiffWidthOverstep diff(Excess({5.6, 7.4, -6.0, 7.4}, 0.6), situation);
    // This family keeps the fraction of the coordinate, 100.6 for the second point, and asks for
    // the way coordinate with it.
    EXPECT_EQ(diff.GetExactCoord(), 100.6);
    EXPECT_FLOAT_EQ(diff.GetWayCoord().m, 100.6f);
    // The greatest magnitude 7.4 is rounded to 7, and the description then shows the rounded value
    // as 7.0.
    EXPECT_EQ(diff.GetValue(), 7);
    EXPECT_EQ(diff.GetLength(), 2);
    EXPECT_EQ(diff.GetKind(), DIFF_WIDTH_TYPE);
    EXPECT_EQ(diff.GetGroup(), 2);
    EXPECT_EQ(diff.GetMovementDirection(), situation.direction);
    EXPECT_TRUE(diff.GetPchName().empty());
    EXPECT_EQ(diff.GetDescription(), L"НШ 7.0 ");
    EXPECT_EQ(diff.GetDescriptionHash(), Fnv1a64(u"НШ 7.0 "));
    ExpectRoundTrip(diff);

    // The description is put together on request, so speeds set on the copy appear in its text,
    // while the original has nothing after the value.
    VDiffWidthOverstep restricted = diff;
    restricted.SetRestrictionSpeeds(PF(60, 60));
    EXPECT_EQ(restricted.GetDescription(), L"НШ 7.0 60/60");
}

TEST(GaugeChannelOversteps, ZeroAndCorrelation)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    const VWidthZeroOverstep zero(250.3, 3.14159, 0, WIDTH_ZERO_FRONT_TYPE, situation);
    EXPECT_EQ(zero.GetValue(), 3.1);
    // The text prints two decimals of the value already rounded to 3.1, so it reads 3.10 and not
    // 3.14. The third argument goes into the comment.
    EXPECT_EQ(zero.GetValueText(), L"3.10");
    EXPECT_EQ(zero.GetComments(), (std::vector<std::wstring>{L"0.00"}));
    EXPECT_EQ(zero.GetLength(), 1);
    EXPECT_EQ(zero.GetKind(), WIDTH_ZERO_FRONT_TYPE);
    EXPECT_EQ(zero.GetGroup(), 3);
    // The lookup uses whole metres: 250.3 is asked as 250.
    EXPECT_EQ(situation.lastCoord, 250);
    EXPECT_FALSE(zero.IsShown());
    EXPECT_EQ(zero.GetDescription(), L"12 км 345 м (250.00) ноль ШК спереди  3.10    0.00");
    EXPECT_EQ(zero.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (250.00) ноль ШК спереди  3.10    0.00"));
    ExpectRoundTrip(zero);

    const VWidthCorrelationOverstep correlation(210, 200, 0.87, WIDTH_CORRELATION_PPR_TYPE, situation);
    // The run goes from 210 down to 200, and the place is one metre in from its first coordinate.
    // The length is positive whichever way the run goes.
    EXPECT_EQ(correlation.GetExactCoord(), 209);
    EXPECT_EQ(correlation.GetValue(), 0.9);
    EXPECT_EQ(correlation.GetValueText(), L"0.90");
    EXPECT_EQ(correlation.GetLength(), 10);
    EXPECT_EQ(correlation.GetGroup(), 3);
    EXPECT_TRUE(correlation.GetSpeeds().IsEmpty());
    EXPECT_EQ(correlation.GetDescription(), L"12 км 345 м (209.00) корреляция ШК ППР  0.90    ");
    EXPECT_EQ(correlation.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (209.00) корреляция ШК ППР  0.90    "));
    ExpectRoundTrip(correlation);
}

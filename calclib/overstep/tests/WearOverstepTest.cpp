/*
 * Checks how rail wear becomes a speed restriction. The conditions decide whether a wear value is
 * too great for given speeds, the step function gives the next lower speeds, and the overstep
 * repeats the two over an excess until the wear is tolerated or no step is left. A summary then
 * gathers several oversteps into one. The instruction in force is shared, process-wide state that
 * selects both the rule and the ladder of speeds, so each test sets it through a guard object that
 * must live as long as the checks that depend on it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "baselib/tagtree/VTagTree.h"
#include "calclib/overstep/VWearOverstep.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/overstep/tests/SpeedsPrinter.h"

namespace
{
VSpeeds PF(int passenger, int freight)
{
    return VSpeeds(VSpeed(passenger), VSpeed(freight));
}

// Points every metre from 100 m, one value each.
VExcessPtr Excess(const std::vector<double>& values)
{
    VPointSequence points;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        VPoint point;
        const double x = 100 + static_cast<double>(i);
        // The dpp is the index plus 10 and the time is 1000 plus the coordinate, so the point at
        // 102 m has dpp 12 and time 1102. The tests recognise the chosen point by these numbers.
        point.InitFull(x, values[i], 0, 0, static_cast<std::int32_t>(i + 10), 70, 80, 50, 40, 100, 1000 + x);
        points.push_back(point);
    }
    return VExcess::FromPoints(points);
}

// The length is one metre less than the count: 6 points span 5 m, 5 points only 4 m. Tests of the
// minimum length depend on this.
VExcessPtr Flat(double wear, std::size_t count)
{
    return Excess(std::vector<double>(count, wear));
}

// An instruction outside the offered choices, as an option file written by another version may hold it.
class VUnnamedInstructionGuard
{
public:
    // The option is copied before the body changes it, so the destructor can assign the earlier
    // state back.
    VUnnamedInstructionGuard() : saved(VDetectOptions::Instance().GetVar(L"INSTRUCTION"))
    {
        VDetectOptions::SetInitialized();
        VOptionVar& var = VDetectOptions::Instance().GetVar(L"INSTRUCTION");
        // The value is added to the choices first, and SetValue is then expected to accept it.
        var.AddChoice(L"ЦП-515");
        EXPECT_TRUE(var.SetValue(L"ЦП-515"));
    }
    ~VUnnamedInstructionGuard() { VDetectOptions::Instance().GetVar(L"INSTRUCTION") = saved; }

private:
    VOptionVar saved;
};

// Sets one option for the length of a scope. On leaving, the option goes to its default, not to
// the value it had before, so guards on the same key must not be nested. Only the pointer to the
// key is kept; string literals live long enough.
class VOptionGuard
{
public:
    VOptionGuard(const wchar_t* key, const wchar_t* value) : key(key)
    {
        VDetectOptions::Instance().GetVar(key).SetValue(value);
    }
    ~VOptionGuard() { VDetectOptions::Instance().GetVar(key).ResetToDefault(); }

private:
    const wchar_t* key;
};
} // namespace

TEST(WearCondition, DegreeThreeFollowsTheOver15Option)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    const VSpeeds speeds = PF(120, 80);
    {
        VOptionGuard option(L"SHOW_WEAR_OVER_15MM", L"Да");
        EXPECT_TRUE(VWearCondition436p(3, speeds, 1000).Test(16, 0));
        EXPECT_FALSE(VWearCondition436p(3, speeds, 1000).Test(15.4, 0));
    }
    {
        // With the option off, 16 mm no longer counts as degree 3 at the same speeds, while 18 mm
        // does.
        VOptionGuard option(L"SHOW_WEAR_OVER_15MM", L"Нет");
        EXPECT_FALSE(VWearCondition436p(3, speeds, 1000).Test(16, 0));
        EXPECT_TRUE(VWearCondition436p(3, speeds, 1000).Test(18, 0));
    }
    // Degree 4 against the wear norm: 15 mm at 120 km/h, no limit at 50 km/h; other degrees above 20 mm over
    // 40 km/h.
    EXPECT_TRUE(VWearCondition436p(4, speeds, 1000).Test(15.5, 0));
    // 15.5 holds and 15.4 does not because whole millimetres are compared: 16 is above the norm of
    // 15, 15 is not.
    EXPECT_FALSE(VWearCondition436p(4, speeds, 1000).Test(15.4, 0));
    EXPECT_FALSE(VWearCondition436p(4, PF(50, 50), 1000).Test(40, 0));
    EXPECT_TRUE(VWearCondition436p(1, PF(60, 40), 1000).Test(21, 0));
    EXPECT_FALSE(VWearCondition436p(1, PF(40, 40), 1000).Test(21, 0));
}

TEST(WearCondition, KazakhRule)
{
    struct Case
    {
        std::int32_t railsType;
        double wear, radius;
        VSpeeds speeds;
        bool holds;
    };
    // Rows come in pairs around a limit. For type 4 at 15 mm, 75/50 breaks only the passenger
    // limit, 50/65 only the freight one, and 70/60 sits exactly on both and is allowed. The lower
    // end of a band is outside it, so 13 mm gives no verdict even at 200/90. Above the band, 19 mm
    // is still too much at 45 km/h but not at 40.
    const std::vector<Case> cases{
        // Rail type 4, the middle band (13; 18] on a sharp curve: above 70 km/h or freight above 60.
        {4, 15, 300, PF(75, 50), true},
        {4, 15, 300, PF(50, 65), true},
        {4, 15, 300, PF(70, 60), false},
        {4, 13, 300, PF(200, 90), false},
        {4, 19, 300, PF(45, 40), true},
        {4, 19, 300, PF(40, 40), false},
        // Other rails, (15; 20] on a wide curve: above 80 km/h or freight above 70.
        {0, 18, 600, PF(80, 70), false},
        {0, 18, 600, PF(85, 70), true},
        {0, 15, 600, PF(200, 90), false},
        {0, 21, 600, PF(50, 50), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.railsType << " " << c.wear << " " << c.speeds.ToLongText());
        EXPECT_EQ(VWearConditionKaz(c.speeds, c.radius, c.railsType).Test(c.wear, 0), c.holds);
    }
}

TEST(WearCondition, InstructionInForceChoosesTheRule)
{
    // 16 mm on rails of type 4 at 75 km/h: of the Kazakh middle band, far below the wear norm of ЦДИ-436/р.
    const VWearCondition condition(4, PF(75, 50), 300, 4);
    {
        VInstructionGuard instruction(L"ЦП-617");
        // 15.6 rounds to 16, inside the band (13; 18], and 75 km/h is above 70.
        EXPECT_TRUE(condition.Test(15.6, 0));
    }
    {
        VInstructionGuard instruction(L"ЦДИ-436/р");
        EXPECT_FALSE(condition.Test(15.6, 0));
        EXPECT_TRUE(condition.Test(20.5, 0));
    }
    // An instruction the wear rules do not name is judged by the default instruction's rule.
    VUnnamedInstructionGuard instruction;
    EXPECT_FALSE(condition.Test(15.6, 0));
    EXPECT_TRUE(condition.Test(20.5, 0));
}

TEST(WearCondition, ControlConditions)
{
    // A difference of exactly 1 from the nominal value is still accepted: 11 against 10 passes,
    // 11.1 does not. For canting the check looks downwards, with 4 against 5 accepted and 3.9 not.
    EXPECT_TRUE(VControlWearMOCondition(10).Test(11.1, 0));
    EXPECT_FALSE(VControlWearMOCondition(10).Test(11, 0));
    EXPECT_TRUE(VControlCantingMOCondition(5).Test(3.9, 0));
    EXPECT_FALSE(VControlCantingMOCondition(5).Test(4, 0));
    // The limit is 15 percent in either direction: 23 is exactly 15 percent above 20 and accepted,
    // while 23.1 and 16.9 are both 15.5 percent away.
    EXPECT_FALSE(VControlCantingSKOCondition(20).Test(23, 0));
    EXPECT_TRUE(VControlCantingSKOCondition(20).Test(23.1, 0));
    EXPECT_TRUE(VControlCantingSKOCondition(20).Test(16.9, 0));
    // No nominal value: no percentage, no verdict.
    EXPECT_FALSE(VControlCantingSKOCondition(0).Test(5, 0));
}

TEST(WearRestrictionStep, LaddersOfTheInstructions)
{
    {
        VInstructionGuard instruction(L"ЦДИ-436/р");
        VSpeeds speeds(VSpeed(140), VSpeed(90), VSpeed(90), VSpeed(250));
        std::vector<VSpeeds> visited;
        // Walks the ladder until the greatest speed is no longer above 50 km/h. This ends only
        // because each step lowers the speeds; where no entry lies below, the step returns its
        // argument, and a loop like this needs a further way out.
        while (IsSpeedAbove(speeds.GetMaxSpeed(), 50))
        {
            speeds = WearRestrictionStep(speeds);
            visited.push_back(speeds);
        }
        // The starting speeds are not recorded, so the expected list leaves out the table's first
        // entry.
        const std::vector<VSpeeds> expected(WearStepTable436().begin() + 1, WearStepTable436().end());
        EXPECT_EQ(visited, expected);
        // No entry lies below: unchanged.
        EXPECT_EQ(WearRestrictionStep(PF(50, 40)), PF(50, 40));
        EXPECT_EQ(WearRestrictionStep(PF(120, 80)), PF(100, 80));
    }
    VInstructionGuard instruction(L"ЦП-617");
    // This ladder has coarser steps and passes from 70/60 straight to 40/40, never stopping at 50.
    // Restrictions under it therefore end at 40/40 where ЦДИ-436/р ends at 50/50.
    EXPECT_EQ(WearRestrictionStep(PF(120, 80)), PF(80, 70));
    EXPECT_EQ(WearRestrictionStep(PF(80, 70)), PF(70, 60));
    EXPECT_EQ(WearRestrictionStep(PF(70, 60)), PF(40, 40));
}

TEST(WearOverstep, PlaceAndFieldsFromTheExcess)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.speeds = PF(200, 90); // the picket speeds count, not these
    situation.planRadius = 300;
    const VWearOverstep wear(Excess({16, 17, 19.4, 19.4, 18, 16}), -1, situation);
    // The greatest value, 19.4, stands at 102 and 103 m; the place is taken from the earlier one.
    EXPECT_EQ(wear.GetExactCoord(), 102); // the first greatest value
    EXPECT_EQ(wear.GetDpp(), 12u);
    EXPECT_EQ(wear.GetPprKadrCode(), 70u);
    EXPECT_EQ(wear.GetTime(), 1102); // the middle point's (102 and 103 are equally near 102.5: the earlier)
    EXPECT_EQ(wear.GetSpeeds(), PF(120, 80));
    EXPECT_EQ(wear.GetKind(), WEAR_LEFT_TYPE);
    EXPECT_EQ(wear.GetLength(), 5);
    EXPECT_EQ(wear.GetGroup(), 2);
    EXPECT_EQ(wear.GetDegree(), 0u);
    EXPECT_EQ(wear.GetNorma(), 15);
    // 120/80 on a curve of 300 m: norm 15; at 100/80 the norm is 18, which only 102-103 m exceed, too short to
    // restrict. The value becomes the greatest that 100/80 tolerates.
    EXPECT_EQ(wear.GetRestrictionSpeeds(), PF(100, 80));
    // 19.4 is above the norm of 18 that goes with 100/80, so the next lower value in the excess,
    // 18, is reported.
    EXPECT_EQ(wear.GetValue(), 18);
    EXPECT_EQ(wear.GetComments(), (std::vector<std::wstring>{L"R=300 "}));
    EXPECT_FALSE(wear.IsExcluded());

    // The sign of the second argument chooses the kind: -1 gave the left type above, 1 gives the
    // right one and 0 the type without a side.
    EXPECT_EQ(VWearOverstep(Flat(16, 6), 1, situation).GetKind(), WEAR_RIGHT_TYPE);
    EXPECT_EQ(VWearOverstep(Flat(16, 6), 0, situation).GetKind(), WEAR_TYPE);
    // An empty pointer is refused with an exception, as there is no point to take a place from.
    EXPECT_THROW(VWearOverstep(VExcessPtr(), 1, situation), std::invalid_argument);
}

TEST(WearOverstep, ShortOverstepsAreNotesUnder436)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    const VWearOverstep shortOne(Flat(21, 5), -1, situation); // 4 m
    // Equal to the picket speeds, which means that nothing was lowered: 4 m is below the 5 m that
    // a restriction needs under this instruction.
    EXPECT_EQ(shortOne.GetRestrictionSpeeds(), PF(120, 80));
    EXPECT_TRUE(shortOne.IsCloseToUnsafe());
    EXPECT_TRUE(shortOne.IsExcluded());
    EXPECT_EQ(shortOne.GetExclusionReason(), L"Близкое к предельному");
    // An overstep that lowers nothing is marked with a question mark among its comments.
    EXPECT_EQ(shortOne.GetComments(), (std::vector<std::wstring>{L"?"}));

    // 5 m: the loop runs down the ladder to 50 km/h, below which wear has no limit.
    const VWearOverstep longOne(Flat(21, 6), -1, situation);
    EXPECT_EQ(longOne.GetRestrictionSpeeds(), PF(50, 50));
    EXPECT_FALSE(longOne.IsExcluded());
    EXPECT_EQ(longOne.GetValue(), 21);
}

TEST(WearOverstep, ShortRunsInsideALongExcessDoNotRestrict)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // Only 100-104 m (4 m) exceed the norm of 15 mm.
    const VWearOverstep wear(Excess({21, 21, 21, 21, 21, 14, 14, 14, 14, 14}), 1, situation);
    EXPECT_FALSE(wear.HasRestriction());
    EXPECT_TRUE(wear.IsExcluded());
    // With no restriction the value is the greatest that the full 120/80 tolerates. The 21 mm
    // points are above the norm of 15, which leaves 14.
    EXPECT_EQ(wear.GetValue(), 14);

    // A run of 5 m restricts; the value is the greatest the final restriction tolerates.
    const VWearOverstep restricted(Excess({14, 19, 19, 19, 19, 19, 19, 16}), 1, situation);
    // The six values of 19 lie from 101 to 106 m, which is just 5 m. They lower the speeds until
    // 19 mm is within the norm, which happens at 80/80.
    EXPECT_EQ(restricted.GetRestrictionSpeeds(), PF(80, 80));
    EXPECT_EQ(restricted.GetValue(), 19);
}

TEST(WearOverstep, SwitchesAndExpansionJointsDoNotRestrict)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // The switch at 103 m lies inside the excess, which runs from 100 to 109 m. Without it, 25 mm
    // over 9 m would restrict.
    situation.switches = {103, 103};
    situation.artificialStructure = true;
    situation.subgrade = true;
    const VWearOverstep onSwitch(Flat(25, 10), -1, situation);
    EXPECT_FALSE(onSwitch.HasRestriction());
    // Comparing whole vectors fixes the order as well: the question mark comes first, the marks of
    // the place after it.
    EXPECT_EQ(onSwitch.GetComments(), (std::vector<std::wstring>{L"?", L"м", L"стр.", L"дз"}));

    VFixedSituation nearJoint;
    // The joint is 6 m beyond the end of the excess at 109 m, so being near is enough to prevent
    // the restriction.
    nearJoint.expansionJoints = {115, 115};
    EXPECT_FALSE(VWearOverstep(Flat(25, 10), -1, nearJoint).HasRestriction());
}

TEST(WearOverstep, StraightTrackTakesTheSecondPlanLine)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.planZeroLineRadius = 320;
    const VWearOverstep curve(Flat(16, 2), -1, situation);
    EXPECT_EQ(curve.GetBpdRadius(), 320);
    EXPECT_TRUE(curve.HasComment(L"R=320 ", false));
    situation.planZeroLineRadius = 50000;
    const VWearOverstep straight(Flat(16, 2), -1, situation);
    EXPECT_EQ(straight.GetBpdRadius(), 50000);
    // The last argument makes the text a pattern, so this rules out a radius comment with any
    // number. The radius field itself still holds 50000.
    EXPECT_FALSE(straight.HasComment(L"R=.*", true));
}

TEST(WearOverstep, OtherInstructions)
{
    VFixedSituation situation;
    {
        // Any length restricts under ЦП-617; the Kazakh rule keeps 21 mm in force above 40 km/h, and the loop
        // stops at the first entry at or below 50.
        VInstructionGuard instruction(L"ЦП-617");
        const VWearOverstep wear(Flat(21, 2), -1, situation);
        // From 120/80 the ladder gives 80/70, 70/60 and 40/40, and 21 mm is too much at each entry
        // before the last. One metre of wear is enough here.
        EXPECT_EQ(wear.GetRestrictionSpeeds(), PF(40, 40));
        EXPECT_EQ(wear.GetNorma(), 0);
    }
    // Judged by the default instruction's rule, stepped down the ladder of the other instructions.
    VUnnamedInstructionGuard instruction;
    const VWearOverstep wear(Flat(21, 2), -1, situation);
    // The mixture shows in the result: ЦДИ-436/р would need 5 m and stop at 50/50, but this 1 m
    // excess goes down to 40/40.
    EXPECT_EQ(wear.GetRestrictionSpeeds(), PF(40, 40));
    EXPECT_FALSE(wear.IsExcluded());
    const VWearOverstep slight(Flat(15, 2), -1, situation);
    // 15 mm is not above the norm of 15 at 120 km/h, so no step is taken and the overstep is left
    // out.
    EXPECT_TRUE(slight.IsExcluded());
}

TEST(WearOverstep, LoopsEndWhenNoStepLowersTheSpeeds)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.picketSpeeds = VSpeeds();
    situation.picketSpeeds.SetSpeed(AverageWeightCategory, VSpeed(100)); // no ladder entry has this category
    const VWearOverstep wear(Flat(25, 10), -1, situation);
    // The step finds no entry to go to and returns the speeds unchanged. The loop has to take that
    // as its end, or it would repeat forever on wear that stays too great.
    EXPECT_EQ(wear.GetRestrictionSpeeds(), situation.picketSpeeds);
    EXPECT_TRUE(wear.IsExcluded());
}

TEST(WearOverstep, DescriptionHashAndTags)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.planRadius = 300;
    const VWearOverstep wear(Excess({16, 17, 19.4, 19.4, 18, 16}), -1, situation);
    // After the place come the short name, the value 18, the length 5 and the restriction. Freight
    // shows a dash because it stays at 80. The radius comment keeps its trailing space, which
    // counts in the comparison and in the hash.
    const std::wstring line = L"12 км 345 м (102.00) Изн.лв  18 5  100/- R=300 ";
    EXPECT_EQ(wear.GetDescription(), line);
    // The hash is taken over UTF-16 units, hence the u literal; the width of wchar_t differs
    // between platforms and must not change it.
    EXPECT_EQ(wear.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (102.00) Изн.лв  18 5  100/- R=300 "));

    VTagTree tree;
    wear.WriteTags(tree, L"wear", 3);
    VTestOverstep read;
    // Reading into another class shows that the tags alone carry these fields.
    read.ReadTags(tree, L"wear", 3);
    EXPECT_EQ(read.GetDescription(), line);
    EXPECT_EQ(read.GetKind(), WEAR_LEFT_TYPE);
    EXPECT_EQ(read.GetRestrictionSpeeds(), PF(100, 80));
    EXPECT_EQ(read.GetNorma(), 15);
    EXPECT_EQ(read.GetBpdRadius(), 300);
    EXPECT_EQ(tree.GetInt(L"wear.3.group", 0), 2);
}

TEST(SummaryWearOverstep, PlacedAtTheMostSevereMember)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.planRadius = 300;
    auto note = boost::shared_ptr<VBasicOverstep>(new VWearOverstep(Flat(16, 3), -1, situation));
    VFixedSituation further = situation;
    further.wayCoord = VWayCoord{12, 400};
    const VExcessPtr moved = Excess({19, 19, 19, 19, 19, 19});
    // The points are moved before the overstep is built from them, giving coordinates 150 to 155
    // and dpp 60 to 65.
    for (VPoint& point : moved->points)
        point.coord += 50, point.dpp += 50;
    auto restricting = boost::shared_ptr<VBasicOverstep>(new VWearOverstep(moved, -1, further));
    auto last = boost::shared_ptr<VBasicOverstep>(new VWearOverstep(Excess({0, 0, 0, 16, 16}), -1, situation));
    ASSERT_TRUE(restricting->HasRestriction());

    const VSummaryWearOverstep summary({note, restricting, last});
    EXPECT_EQ(summary.GetStart(), note->GetCoord());
    // Start and end come from the first and last members in the order given, not from the smallest
    // and greatest coordinate: the last stands at 103 m, the middle one at 150.
    EXPECT_EQ(summary.GetEnd(), last->GetCoord());
    EXPECT_EQ(summary.GetCoord(), restricting->GetCoord());
    EXPECT_EQ(summary.GetWayCoord(), further.wayCoord);
    EXPECT_EQ(summary.GetDpp(), restricting->GetDpp());
    EXPECT_EQ(summary.GetStartDpp(), note->GetDpp());
    EXPECT_EQ(summary.GetEndDpp(), last->GetDpp());
    EXPECT_EQ(summary.GetTime(), 0);
    EXPECT_EQ(summary.GetLength(), 3);
    EXPECT_EQ(summary.GetKind(), SUMMARY_WEAR_TYPE);
    EXPECT_EQ(summary.GetSpeeds(), restricting->GetSpeeds());
    // The summary has no restriction of its own even though a member has one; here that member
    // shows in the penalty of 50, which is 0 for the quiet group below.
    EXPECT_FALSE(summary.HasRestriction());
    EXPECT_EQ(summary.GetPenalty(), 50);
    EXPECT_EQ(summary.GetGroup(), 2);
    EXPECT_EQ(summary.GetMembers().size(), 3u);
    EXPECT_EQ(summary.GetDescription(), L"12 км 400 м (150.00) крив. изн.      ");
    EXPECT_EQ(summary.GetDescriptionHash(), Fnv1a64(u"12 км 400 м (150.00) крив. изн.      "));

    const VSummaryWearOverstep quiet({note, last});
    EXPECT_EQ(quiet.GetPenalty(), 0);
    EXPECT_EQ(quiet.GetCoord(), note->GetCoord()); // neither restricts: the shorter one is the more severe

    VTagTree tree;
    summary.WriteTags(tree, L"", 0);
    VTestOverstep read;
    read.ReadTags(tree, L"", 0);
    EXPECT_EQ(read.GetKind(), SUMMARY_WEAR_TYPE);
    EXPECT_EQ(read.GetCoord(), summary.GetCoord());
    EXPECT_EQ(read.GetSpeeds(), summary.GetSpeeds());
    EXPECT_EQ(tree.GetString(L"description", L""), summary.GetDescription());
    EXPECT_EQ(tree.GetInt(L"penalty", 0), 50);

    // With no members there is no place to take, so an empty list is refused.
    EXPECT_THROW(VSummaryWearOverstep(std::deque<VBasicOverstepPtr>{}), std::invalid_argument);
}

/*
 * Builds a situation from a passport made in memory and checks what a lookups object answers about
 * places and ranges of the way. The lookups read the situation they were made from when a question
 * is asked: a start time or speeds override set afterwards shows in the next answer, so the
 * situation has to outlive them. Oversteps take the lookups in their constructors and draw their
 * place, names and speeds from them. Each test puts the detection options in force before it
 * builds a situation.
 */
#include "calclib/situation/VSituationOverstepLookups.h"

#include "SituationTestSupport.h"
#include "calclib/overstep/VGroupRestrictionOverstep.h"
#include "calclib/overstep/VKmCorruptOverstep.h"
#include "calclib/situation/VSituation.h"

#include <gtest/gtest.h>

#include <ctime>

namespace
{
// The standard passport (a 60 m bridge at 4200 m) with a 20 m bridge at 4500 m.
VAprinfo PassportWithBridges()
{
    testkit::VSyntheticRide ride;
    // Its 20 m are under the 25 m limit checked below, while the 60 m bridge is over it.
    ride.AddBridge({4500, 4520});
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    // March differs from the July start time set later, so the two month lookups cannot be
    // confused.
    aprinfo.dateRide = VDateTime(2024, 3, 5);
    return aprinfo;
}

VSpeeds PF(int passenger, int freight)
{
    return VSpeeds(VSpeed(passenger), VSpeed(freight));
}
} // namespace

TEST(SituationOverstepLookups, PassportAnswersAtThePlace)
{
    InstallDefaultDetectOptions();
    VSituation situation = VSituation::Build(PassportWithBridges());
    situation.SetCarNumber(L"ВМ-7");
    situation.SetCoordDirection(-1);
    situation.SetCarOrientation(1);
    const VSituationOverstepLookups lookups(situation);

    // The km numbers start at 100 at coordinate 0 and km 104 runs from 4000 to 5100 m, so 4500
    // gives 104 and 5200 gives 105.
    EXPECT_EQ(lookups.GetWayCoord(4500).km, 104);
    EXPECT_EQ(lookups.GetWayCoord(5200).km, 105);
    EXPECT_EQ(lookups.GetSpeeds(1000), PF(120, 80));
    EXPECT_EQ(lookups.GetAprioriSpeeds(6000), PF(100, 70));
    // The lowest of each category over the range.
    EXPECT_EQ(lookups.GetSpeedsInRange(zel::interval<double>(4000, 6000, true, true)), PF(100, 70));
    EXPECT_EQ(lookups.GetSpeedsTable(zel::interval<double>(4000, 6000, true, true)), PF(100, 70));
    EXPECT_EQ(lookups.GetSpeedsTable(zel::interval<double>(1000, 2000, true, true)), PF(120, 80));
    EXPECT_EQ(lookups.GetCarNumber(), L"ВМ-7");
    EXPECT_EQ(lookups.GetDirectionCode(), situation.GetAprinfo().dirCode);
    EXPECT_EQ(lookups.GetWayName(), situation.GetAprinfo().wayName);
    EXPECT_EQ(lookups.GetMovementDirection(), -1);
    EXPECT_EQ(lookups.GetCarOrientation(), 1);

    // Curves: radius and level of the passport, the plan zero line's radius, straight track between.
    EXPECT_EQ(lookups.GetPlanRadius(2200), 800);
    EXPECT_EQ(lookups.GetPlanRadius(3000), 50000);
    EXPECT_EQ(lookups.GetLevelZeroLine(2200), 90);
    EXPECT_EQ(lookups.GetPlanZeroLineRadius(3000), 50000);
    EXPECT_EQ(lookups.GetPlanZeroLine(3000), situation.GetPlanZeroLine(3000));

    // Bridges of at least 25 m only.
    EXPECT_TRUE(lookups.IsOnArtificialStructure(4210));
    // 4510 lies on the bridge from 4500 to 4520 m and is refused for its length alone.
    EXPECT_FALSE(lookups.IsOnArtificialStructure(4510));
    EXPECT_FALSE(lookups.IsOnArtificialStructure(3000));

    // The switch at 8200 m.
    EXPECT_TRUE(lookups.HasSwitchOn(zel::interval<double>(8150, 8250, true, true)));
    EXPECT_FALSE(lookups.HasSwitchOn(zel::interval<double>(7000, 7100, true, true)));
    EXPECT_TRUE(lookups.TouchesSwitchZone(zel::interval<double>(8225, 8250, true, true))); // past the frog
    EXPECT_FALSE(lookups.TouchesSwitchZone(zel::interval<double>(7000, 7100, true, true)));
    const auto& card = situation.GetSwitches().cards.at(0);
    const double front = card.GetCorrectedFrontEnd();
    EXPECT_TRUE(lookups.IsInStockRailZone(zel::interval<double>(front - 6, front + 6, true, true)));
    EXPECT_FALSE(lookups.IsInStockRailZone(zel::interval<double>(front + 1, front + 6, true, true)));
    const double frog = card.GetCorrectedPoint(SWITCH_FROG_KIND);
    // Frog queries match the side opposite to this product and switch queries the product itself:
    // with 1, the frog is found for -1 and the switch for 1. Side 0 finds the frog as well.
    const std::int32_t signedSide = card.GetSide() * card.GetDirection();
    const zel::interval<double> atFrog(frog - 1, frog + 1, true, true);
    EXPECT_TRUE(lookups.IsInFrogZone(atFrog, 0));
    EXPECT_TRUE(lookups.IsInFrogZone(atFrog, -signedSide));
    EXPECT_FALSE(lookups.IsInFrogZone(atFrog, signedSide));
    const zel::interval<double> around(8150, 8250, true, true);
    EXPECT_EQ(lookups.HasSwitchOnSide(around, signedSide), signedSide != 0);
    EXPECT_FALSE(lookups.HasSwitchOnSide(around, -signedSide));
    EXPECT_TRUE(lookups.HasSwitchOffSide(around, -signedSide));
    const double point = card.GetCorrectedPoint(SWITCH_POINT_KIND);
    // A point counts when its switch lies on the other side than the one asked for, so the negated
    // side finds it.
    EXPECT_TRUE(
        lookups.HasOppositeSwitchPointIn(zel::interval<double>(point - 10, point + 10, true, true), -signedSide));
    EXPECT_FALSE(
        lookups.HasOppositeSwitchPointIn(zel::interval<double>(point - 10, point + 10, true, true), signedSide));

    // Nothing recorded: the defaults.
    EXPECT_EQ(lookups.GetWidenNorm(3000), 1520);
    EXPECT_EQ(lookups.GetNarrowNorm(3000), 1520);
    EXPECT_EQ(lookups.GetWayClass(3000), 0);
    EXPECT_EQ(lookups.GetJointGapClass(3000), 36);
    EXPECT_EQ(lookups.GetCheckSectionNominal(3000, 0, false), 0);
    EXPECT_FALSE(lookups.GetSubgradeDeformation(3000));
    EXPECT_FALSE(lookups.HasRideMarkNear(8200));
    EXPECT_EQ(lookups.GetTempRestrictionReason(3000), 0);
    EXPECT_EQ(lookups.GetTestRunKind(3000), 0);
    // Without a temporary restriction the answer stays empty and does not fall back to the 120/80
    // of the passport.
    EXPECT_TRUE(lookups.GetTempSpeeds(3000).IsEmpty());

    // Months of the ride time and of the passport's ride date.
    EXPECT_EQ(lookups.GetRideTimeMonth(), 0);
    std::tm july{};
    july.tm_year = 2024 - 1900;
    // std::tm counts months from 0, so 6 is July, while the lookup counts from 1 and answers 7.
    july.tm_mon = 6;
    july.tm_mday = 15;
    july.tm_hour = 12;
    situation.SetStartTime(static_cast<std::int32_t>(std::mktime(&july)));
    EXPECT_EQ(lookups.GetRideTimeMonth(), 7);
    EXPECT_EQ(lookups.GetRideDateMonth(), 3);

    // The override answers every speed lookup.
    situation.SetSpeedsOverride(PF(60, 50));
    EXPECT_EQ(lookups.GetSpeeds(1000), PF(60, 50));
    EXPECT_EQ(lookups.GetAprioriSpeeds(1000), PF(60, 50));
    EXPECT_EQ(lookups.GetPlanElementSpeeds(2200), PF(60, 50));
    EXPECT_EQ(lookups.GetPicketSpeeds(1000), PF(60, 50));
}

TEST(SituationOverstepLookups, OverstepsPlacedThroughTheLookups)
{
    // This also marks the options as installed. It has to stay in scope for the whole test, since
    // its destructor puts the default back.
    VScopedDetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    VSituation situation = VSituation::Build(PassportWithBridges());
    situation.SetCarNumber(L"ВМ-7");
    situation.SetCoordDirection(1);
    const VSituationOverstepLookups lookups(situation);

    const VKmCorruptOverstep corrupt(3000, 4000, lookups);
    EXPECT_EQ(corrupt.GetWayCoord().km, 103);
    EXPECT_EQ(corrupt.GetCarNumber(), L"ВМ-7");
    // The overstep ends at 4000 m, where km 104 begins, so its names are compared at 3999 m, still
    // inside km 103.
    EXPECT_EQ(corrupt.GetPchName(), situation.GetPchName(3999));
    EXPECT_EQ(corrupt.GetBpdRadius(), 50000);
    EXPECT_EQ(corrupt.GetMovementDirection(), 1);
    EXPECT_EQ(corrupt.GetKmDivisionIndex(), situation.GetKmAndDivisionIndex(3999));

    // Across the speed change at 5000 m a К100 group takes the lowest speeds and steps down to 60.
    const std::deque<VBasicOverstepPtr> members{VBasicOverstepPtr(new VKmCorruptOverstep(4000, 4900, lookups)),
                                                VBasicOverstepPtr(new VKmCorruptOverstep(5100, 6200, lookups))};
    const VK100Overstep group(members, lookups);
    EXPECT_EQ(group.GetSpeeds(), PF(100, 70));
    EXPECT_EQ(group.GetRestrictionSpeeds(), PF(60, 60));
}

TEST(SituationOverstepLookups, ThePlanZeroLineRadiusIsTheSameOnCurvesOfBothSides)
{
    InstallDefaultDetectOptions();
    struct Case
    {
        double zeroLine; // the plan zero line's value, rich units
        double radius;   // m
    };
    // The first three pairs have the same product, 44.5875 * 800 = 59.45 * 600 = 35670. For 0.5 it
    // would give 71340 m, and the answer is 50000, as on straight track.
    const std::vector<Case> cases{{44.5875, 800}, {59.45, 600}, {101.9142857, 350}, {0.5, 50000}};
    for (const Case& c : cases)
        for (const double sign : {-1.0, 1.0})
        {
            SCOPED_TRACE(testing::Message() << c.zeroLine << " " << sign);
            VSituation situation = VSituation::Build(PassportWithBridges());
            // A constant line makes the value at 5000 m exactly the one given; its sign chooses
            // the side of the curve and must not reach the radius.
            situation.SetPlanZeroLine({{0, sign * c.zeroLine}, {10000, sign * c.zeroLine}});
            EXPECT_EQ(situation.GetPlanZeroLineRounded(5000), c.radius);
            EXPECT_EQ(VSituationOverstepLookups(situation).GetPlanZeroLineRadius(5000), c.radius);
        }
}

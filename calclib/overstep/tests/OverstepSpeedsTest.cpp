/*
 * Checks how speeds are lowered by a scale, compared with a restriction and looked up at a
 * coordinate. StepDownSpeeds is run under two instructions, whose scales differ. The restriction
 * tests change one overstep between checks, so their steps build on one another, and the lookup
 * test reads a fixed situation.
 */
#include <gtest/gtest.h>

#include "calclib/overstep/OverstepSpeeds.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
VSpeeds HighSpeeds(int passenger, int freight, int high)
{
    VSpeeds speeds{VSpeed(passenger), VSpeed(freight)};
    for (VSpeedCategory c : HighSpeedCategories)
        speeds.SetSpeed(c, VSpeed(high));
    return speeds;
}
} // namespace

TEST(StepDownSpeeds, LowersByOneRowOfTheScaleWhereTheRowLiesBelow)
{
    struct Case
    {
        const wchar_t* instruction;
        VSpeeds speeds;
        VSpeeds expected;
    };
    // A category already at or below the chosen row keeps its speed: 120/80 goes to 100/80. Speeds
    // of 0 and unset speeds stay as they are.
    const std::vector<Case> cases{
        {L"ЦДИ-436/р", VSpeeds(VSpeed(140), VSpeed(90)), VSpeeds(VSpeed(120), VSpeed(80))},
        {L"ЦДИ-436/р", VSpeeds(VSpeed(120), VSpeed(80)), VSpeeds(VSpeed(100), VSpeed(80))},
        {L"ЦП-617", VSpeeds(VSpeed(120), VSpeed(80)), VSpeeds(VSpeed(100), VSpeed(80))},
        {L"ЦДИ-436/р", VSpeeds(VSpeed(60), VSpeed(60)), VSpeeds(VSpeed(40), VSpeed(40))},
        {L"ЦДИ-436/р", VSpeeds(VSpeed(15), VSpeed(15)), VSpeeds(VSpeed(0), VSpeed(0))},
        {L"ЦДИ-436/р", VSpeeds(VSpeed(0), VSpeed(0)), VSpeeds(VSpeed(0), VSpeed(0))},
        // Only the freight category is lowered where the passenger speed already lies below the row.
        {L"ЦДИ-436/р", VSpeeds(VSpeed(50), VSpeed(90)), VSpeeds(VSpeed(50), VSpeed(80))},
        {L"ЦДИ-436/р", HighSpeeds(200, 90, 250), HighSpeeds(140, 90, 250)},
        // The row of 180 km/h is in the ЦП-617 scale only.
        {L"ЦДИ-436/р", HighSpeeds(140, 90, 200), HighSpeeds(140, 90, 160)},
        {L"ЦП-617", HighSpeeds(140, 90, 200), HighSpeeds(140, 90, 180)},
        {L"ЦДИ-436/р", VSpeeds(), VSpeeds()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.speeds.ToLongText());
        // One guard per case: its destructor puts the default back before the next case sets its
        // own instruction.
        VInstructionGuard instruction(c.instruction);
        EXPECT_EQ(StepDownSpeeds(c.speeds), c.expected);
    }
}

TEST(OverstepRestriction, RestrictsWhereTheRestrictionLiesBelowTheSetSpeed)
{
    VTestOverstep overstep;
    overstep.speeds = VSpeeds(VSpeed(120), VSpeed(80));
    overstep.restrictionSpeeds = overstep.speeds;
    EXPECT_FALSE(overstep.HasRestriction());
    EXPECT_FALSE(overstep.IsRestrictedFor(PassengerCategory));

    // 60 lies below 120, while 80 equals the set speed and is no restriction. The empty freight
    // category has no set speed, so it is not restricted either.
    overstep.SetRestrictionSpeeds(VSpeeds(VSpeed(60), VSpeed(80)));
    EXPECT_TRUE(overstep.HasRestriction());
    EXPECT_TRUE(overstep.IsRestrictedFor(PassengerCategory));
    EXPECT_FALSE(overstep.IsRestrictedFor(FreightCategory));
    EXPECT_FALSE(overstep.IsRestrictedFor(EmptyFreightCategory));

    // Exclusion leaves HasRestriction true but turns off IsRestrictedFor, so the two answers may
    // differ for the same speeds.
    overstep.Exclude(L"Сбой аппаратуры");
    EXPECT_TRUE(overstep.HasRestriction());
    EXPECT_FALSE(overstep.IsRestrictedFor(PassengerCategory));
}

TEST(OverstepRestriction, TemporarySpeedsCountOnlyForPassengerOrFreight)
{
    VTestOverstep overstep;
    overstep.speeds = VSpeeds(VSpeed(120), VSpeed(80));
    overstep.restrictionSpeeds = VSpeeds(VSpeed(60), VSpeed(60));
    for (VSpeedCategory c : HighSpeedCategories)
        overstep.tempSpeeds.SetSpeed(c, VSpeed(100));
    EXPECT_FALSE(overstep.HasTempSpeeds());
    EXPECT_FALSE(overstep.IsRestrictionBelowTemp());

    // One category is enough: the freight restriction of 60 is not below 50.
    overstep.tempSpeeds = VSpeeds(VSpeed(70), VSpeed(50));
    EXPECT_TRUE(overstep.HasTempSpeeds());
    EXPECT_TRUE(overstep.IsRestrictionBelowTemp()); // 60 below 70

    overstep.tempSpeeds = VSpeeds(VSpeed(40), VSpeed(40));
    EXPECT_FALSE(overstep.IsRestrictionBelowTemp());
}

TEST(GetSpeedsAtCoord, DefaultSourceIsTheSituationsSpeeds)
{
    VFixedSituation situation;
    // The a-priori speeds differ from the set ones, so an answer of 40 would betray the wrong
    // source. Empty freight has no speed in the situation and comes back as UnsetSpeed.
    situation.aprioriSpeeds = VSpeeds(VSpeed(40), VSpeed(40));
    EXPECT_EQ(GetSpeedsAtCoord(100, PassengerCategory, situation), VSpeed(120));
    EXPECT_EQ(GetSpeedsAtCoord(100, FreightCategory, situation), VSpeed(80));
    EXPECT_EQ(GetSpeedsAtCoord(100, EmptyFreightCategory, situation), UnsetSpeed);
}

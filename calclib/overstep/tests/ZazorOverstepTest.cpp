/*
 * Pins two kinds of joint-gap overstep to fixed expected results: a single wide gap, and a run
 * between two coordinates. The condition is tested alone first, one speed at a time. The other
 * tests then build whole oversteps, through Gap() or directly, and read back what came of the
 * point, side, temperature and shared situation. Options and the instruction are held by guard
 * objects declared ahead of the overstep, which stay alive while it is checked.
 */
#include <gtest/gtest.h>

#include <optional>

#include "calclib/overstep/VZazorOverstep.h"
#include "calclib/overstep/tests/FamilyTestSupport.h"

namespace
{
// One gap at coordinate 250.3; the defaults put it on the left rail at 12.4 degrees. The 40 comes
// back from GetDpp().
VZazorOverstep Gap(const VFamilySituation& situation, double gap, std::int32_t side = -1,
                   std::optional<double> temperature = 12.4)
{
    return VZazorOverstep(FamilyPoint(250.3, gap, 40), temperature, side, situation);
}
} // namespace

TEST(ZazorCondition, BandsOfTheGap)
{
    struct Case
    {
        const wchar_t* enable1291;
        double gap, gapClass;
        bool restriction, frog;
        int speed;
        bool expected;
    };
    // Neighbouring rows mostly bracket a speed edge. With ENABLE_1291 on and restriction set, a 33
    // mm gap meets the condition at 41 km/h but not at 40; with frog set as well the edge lies
    // between 16 and 15, and with the option off between 26 and 25. The class matters too: in
    // class 40, 33 mm passes where 32 mm does not.
    const std::vector<Case> cases{
        {L"Да", 25, 36, false, false, 120, true},   {L"Да", 25, 36, false, false, 100, false},
        {L"Да", 25, 36, true, false, 120, false},   {L"Да", 25, 36, false, true, 61, true},
        {L"Да", 25, 36, false, true, 60, false},    {L"Да", 24, 36, false, false, 200, false},
        {L"Да", 20.5, 36, false, true, 120, true},  {L"Да", 28, 36, false, false, 61, true},
        {L"Да", 33, 36, true, false, 41, true},     {L"Да", 33, 36, true, false, 40, false},
        {L"Да", 33, 36, true, true, 16, true},      {L"Да", 33, 36, true, true, 15, false},
        {L"Нет", 33, 36, true, false, 26, true},    {L"Нет", 33, 36, true, false, 25, false},
        {L"Нет", 36, 36, true, false, 0, true},     {L"Нет", 32, 40, true, false, 120, false},
        {L"Нет", 33, 40, true, false, 120, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.gap << " class " << c.gapClass << " speed " << c.speed);
        VOptionGuard option(L"ENABLE_1291", c.enable1291);
        EXPECT_EQ(VZazorCondition(PF(c.speed, c.speed), c.gapClass, c.restriction, c.frog).Test(c.gap, 0), c.expected);
    }
    // With no speed set there is nothing to restrict, so even a 60 mm gap does not meet the
    // condition.
    EXPECT_FALSE(VZazorCondition(VSpeeds(), 36, false, false).Test(60, 0));
}

// The restriction is the highest step at which the gap no longer meets its condition. With
// ENABLE_1291 off, 33 mm meets it at 26 and not at 25, hence 25/25; with it on the edge is 41 and
// 40, hence 40/40. With the option off, 36 mm meets it even at 0, so only 0/0 is left.
TEST(ZazorOverstep, RestrictionInFiveKilometreSteps)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    situation.speeds = PF(120, 80);
    struct Case
    {
        const wchar_t* enable1291;
        double gap;
        VSpeeds restriction;
    };
    const std::vector<Case> cases{
        {L"Нет", 33, PF(25, 25)}, {L"Да", 33, PF(40, 40)}, {L"Нет", 36, PF(0, 0)}, {L"Да", 36, PF(0, 0)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.gap);
        VOptionGuard option(L"ENABLE_1291", c.enable1291);
        const VZazorOverstep gap = Gap(situation, c.gap);
        EXPECT_EQ(gap.GetRestrictionSpeeds(), c.restriction);
        EXPECT_FALSE(gap.IsCloseToUnsafe());
    }
}

TEST(ZazorOverstep, FieldsCommentsAndDescription)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VOptionGuard option(L"ENABLE_1291", L"Нет");
    VOptionGuard temperature(L"USE_TEMP_LEFT", L"Да");
    VFamilySituation situation;
    situation.jointGapClass = 40;
    situation.subgrade = true;
    situation.weldedLeft = true;
    situation.frogPoints = {255, 255};
    situation.frogSignedSide = 1; // the opposite of the left rail
    const VZazorOverstep gap = Gap(situation, 32.6);
    EXPECT_EQ(gap.GetValue(), 33);
    EXPECT_EQ(gap.GetLength(), 0);
    EXPECT_EQ(gap.GetKind(), ZAZOR_LEFT_TYPE);
    EXPECT_EQ(gap.GetSide(), 0);
    EXPECT_EQ(gap.GetGapSide(), -1);
    EXPECT_EQ(gap.GetGroup(), 2);
    EXPECT_EQ(gap.GetDpp(), 40u);
    EXPECT_EQ(gap.GetTime(), 1250.3);
    EXPECT_TRUE(gap.IsOnWeldedRail());
    EXPECT_TRUE(gap.IsInFrogZone());
    EXPECT_EQ(situation.lastCoord, 250);
    // 33 mm of the 40 mm class tests as 31 mm: down to 25 km/h without 1291.
    EXPECT_EQ(gap.GetRestrictionSpeeds(), PF(25, 25));
    // The order is part of the check, since the note text and the description join these pieces in
    // turn. The temperature, 12.4 shown as 12, is listed here but left out of the note.
    EXPECT_EQ(gap.GetComments(), (std::vector<std::wstring>{L"12°C", L"[40мм]", L"дз", L"стр.к"}));
    EXPECT_EQ(gap.GetNoteText(), L" [40мм] дз стр.к");
    const std::wstring description = L"12 км 345 м (250.00) Заз.лв  33   25/25  [40мм] дз стр.к";
    EXPECT_EQ(gap.GetDescription(), description);
    // The hash is taken over the UTF-16 form of the description, hence the char16_t literal.
    EXPECT_EQ(gap.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (250.00) Заз.лв  33   25/25  [40мм] дз стр.к"));
    ExpectRoundTrip(gap);

    // The right rail: no temperature comment without USE_TEMP_RIGHT, no frog on the other side.
    VOptionGuard right(L"USE_TEMP_RIGHT", L"Нет");
    const VZazorOverstep other = Gap(situation, 32.6, 1);
    EXPECT_EQ(other.GetKind(), ZAZOR_RIGHT_TYPE);
    EXPECT_FALSE(other.IsInFrogZone());
    EXPECT_FALSE(other.IsOnWeldedRail());
    EXPECT_EQ(other.GetComments(), (std::vector<std::wstring>{L"[40мм]", L"дз"}));
}

TEST(ZazorOverstep, AGapThatRestrictsNothingIsMarked)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VOptionGuard temperature(L"USE_TEMP_LEFT", L"Да");
    VFamilySituation situation;
    const VZazorOverstep gap = Gap(situation, 25, -1, -3.2);
    EXPECT_FALSE(gap.HasRestriction());
    EXPECT_TRUE(gap.IsCloseToUnsafe());
    EXPECT_FALSE(gap.IsExcluded());
    // The mark comes first and reaches the note text; the temperature, -3.2 shown as -3, does not.
    EXPECT_EQ(gap.GetComments(), (std::vector<std::wstring>{L"?", L"-3°C"}));
    EXPECT_EQ(gap.GetNoteText(), L" ?");

    situation.speeds = VSpeeds();
    const VZazorOverstep unset = Gap(situation, 40);
    EXPECT_TRUE(unset.IsCloseToUnsafe());
}

TEST(ZeroZazorOverstep, SpanTypeAndComments)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VOptionGuard temperature(L"USE_TEMP_RIGHT", L"Да");
    VFamilySituation situation;
    situation.subgrade = true;
    const VZeroZazorOverstep run(100, 112.4, 3, 20.6, 0, situation);
    EXPECT_EQ(run.GetKind(), ZERO_ZAZOR_RIGHT_TYPE);
    // The run is placed at its middle, (100 + 112.4) / 2 = 106.2, and its length of 12.4 is
    // rounded up to 13.
    EXPECT_EQ(run.GetExactCoord(), 106.2);
    EXPECT_EQ(run.GetLength(), 13);
    EXPECT_EQ(run.GetValue(), 3);
    EXPECT_EQ(run.GetGroup(), 2);
    EXPECT_EQ(run.GetRestrictionSpeeds(), situation.speeds);
    // Side 0 counts as right, but the temperature comment needs side 1.
    EXPECT_EQ(run.GetComments(), std::vector<std::wstring>{L"дз"});
    const VZeroZazorOverstep left(100, 112.4, 3, 20.6, -1, situation);
    EXPECT_EQ(left.GetKind(), ZERO_ZAZOR_LEFT_TYPE);
    const VZeroZazorOverstep right(100, 112.4, 3, 20.6, 1, situation);
    EXPECT_EQ(right.GetComments(), (std::vector<std::wstring>{L"21°C", L"дз"}));
    EXPECT_EQ(right.GetDescription(), L"12 км 345 м (106.00) СЗ.пр  3 13   21°C дз");
    EXPECT_EQ(right.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (106.00) СЗ.пр  3 13   21°C дз"));
    ExpectRoundTrip(right);
}

// With the temperature channel switched on but nothing measured at the joint, neither overstep states a
// temperature.
TEST(ZazorOverstep, AnUnmeasuredTemperatureGivesNoComment)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VOptionGuard temperature(L"USE_TEMP_LEFT", L"Да");
    VFamilySituation situation;
    // Both oversteps lie on the left rail, whose option is on, so the empty lists come from the
    // missing reading alone.
    EXPECT_EQ(Gap(situation, 40, -1, std::nullopt).GetComments(), std::vector<std::wstring>{});
    EXPECT_EQ(VZeroZazorOverstep(100, 112.4, 3, std::nullopt, -1, situation).GetComments(),
              std::vector<std::wstring>{});
}

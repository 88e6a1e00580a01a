/*
 * Checks how a slope in per cent becomes a ratio text, and how the control canting and NPK
 * oversteps derive their place, length, kind and texts from two coordinates, a side and a slope.
 * The situation records the coordinate it was asked for, which shows the rounding applied before
 * the lookup.
 */
#include <gtest/gtest.h>

#include <vector>

#include "calclib/overstep/VCantingOverstep.h"
#include "calclib/overstep/VControlCantingOverstep.h"
#include "calclib/overstep/tests/FamilyTestSupport.h"

TEST(SlopeValueText, RatioOfTheSlope)
{
    struct Case
    {
        double percent;
        const wchar_t* text;
    };
    // The denominator is 100 / percent: 5 gives 20 and -4 gives 25 with the sign in front. At 1
    // per cent it would be 100, and the text is 0 instead.
    for (const Case& c : std::vector<Case>{
             {5, L"1/20"}, {-4, L"-1/25"}, {1, L"0"}, {-1, L"0"}, {1.01, L"1/99"}, {0, L"0"}, {100.0 / 30, L"1/30"}})
        EXPECT_EQ(SlopeValueText(c.percent), c.text) << c.percent;
}

TEST(ControlSlopeOverstep, PlaceKindAndTexts)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    const VControlCantingOverstep left(1200.4, 1000, -1, 5, situation);
    EXPECT_EQ(left.GetKind(), CONTROL_CANTING_LEFT_TYPE);
    // The place is one metre from the first coordinate towards the second, 1200.4 - 1. The
    // situation is asked with the fraction dropped, at 1199.
    EXPECT_EQ(left.GetExactCoord(), 1199.4);
    EXPECT_EQ(situation.lastCoord, 1199);
    EXPECT_EQ(left.GetLength(), 200);
    EXPECT_EQ(left.GetSide(), -1);
    EXPECT_EQ(left.GetGroup(), 4);
    EXPECT_EQ(left.GetDegree(), 0u);
    EXPECT_EQ(left.GetMovementDirection(), situation.direction);
    EXPECT_EQ(left.GetCarOrientation(), situation.orientation);
    EXPECT_TRUE(left.GetSpeeds().IsEmpty());
    EXPECT_EQ(left.GetValueText(), L"1/20");
    EXPECT_TRUE(left.GetLengthText().empty());
    EXPECT_TRUE(left.GetRestrictionSpeedsText().empty());
    EXPECT_TRUE(left.GetPchName().empty()); // the situation texts are not attached
    EXPECT_EQ(left.GetDescription(), L"12 км 345 м (1199.00) КПод лв.  1/20    ");
    EXPECT_EQ(left.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (1199.00) КПод лв.  1/20    "));
    ExpectRoundTrip(left);

    EXPECT_EQ(VControlCantingOverstep(100, 100.2, 1, 5, situation).GetKind(), CONTROL_CANTING_RIGHT_TYPE);
    EXPECT_EQ(VControlCantingOverstep(100, 100.2, 1, 5, situation).GetLength(), 1); // at least 1 m
    // The side picks the left or right kind; the sign of the slope shows up in the value text
    // alone.
    VControlNPKOverstep npk(100, 140, 1, -4, situation);
    npk.AddComment(L"проверка");
    EXPECT_EQ(npk.GetKind(), CONTROL_NPK_RIGHT_TYPE);
    EXPECT_EQ(VControlNPKOverstep(100, 140, -1, 5, situation).GetKind(), CONTROL_NPK_LEFT_TYPE);
    EXPECT_EQ(npk.GetValueText(), L"-1/25");
    // An added comment stays in the list, but this family leaves it out of the comment text.
    EXPECT_TRUE(npk.GetCommentText().empty());
    EXPECT_EQ(npk.GetComments(), std::vector<std::wstring>{L"проверка"});
}

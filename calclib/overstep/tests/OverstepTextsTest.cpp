/*
 * Checks what an overstep reports about itself: the description line with its hash, the list
 * columns, joined and searched comments, distances between spans and the time. Two fixed
 * oversteps, one filled in and one nearly empty, supply the expected lines. A line has to stay the
 * same character for character, blanks included and even under a locale with a decimal comma,
 * because the hash is computed over it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <stdexcept>

#include "calclib/overstep/VOverstepTypeNames.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
// A pit of the left rail, degree 3, at 12 km 345 m, restricting the passenger speed.
boost::shared_ptr<VTestOverstep> FixedPit()
{
    auto overstep = MakeTestOverstep(1000.4, 1011.6, 23.5, 12);
    // Printed as 1006.00: the coordinate is rounded to a whole number before it gets its two
    // decimals.
    overstep->coord = 1005.6;
    overstep->wayCoord = VWayCoord(12, 345.4f);
    overstep->kind = 5;
    overstep->degree = 3;
    overstep->speeds = VSpeeds(VSpeed(120), VSpeed(80));
    overstep->restrictionSpeeds = VSpeeds(VSpeed(60), VSpeed(80));
    overstep->AddComment(L"?");
    overstep->AddComment(L"дз");
    return overstep;
}

// An overstep of an unknown type without speeds or comments: every optional column is empty.
boost::shared_ptr<VTestOverstep> FixedBare()
{
    auto overstep = MakeTestOverstep(20, 21, 0.1234567, 1);
    // The metre 0.5 prints as 0, while the coordinate 20.5, the middle of 20 and 21, prints as
    // 21.00.
    overstep->wayCoord = VWayCoord(-3, 0.5f);
    overstep->kind = 3000;
    return overstep;
}

struct CommaDecimals : std::numpunct<wchar_t>
{
    wchar_t do_decimal_point() const override { return L','; }
};

// Sets a global locale with a decimal comma for the life of the guard.
class VCommaLocale
{
public:
    // global() returns the locale it replaces, which the destructor puts back. The new locale owns
    // the facet and deletes it when no longer used, so there is no delete here.
    VCommaLocale() : previous(std::locale::global(std::locale(std::locale::classic(), new CommaDecimals))) {}
    ~VCommaLocale() { std::locale::global(previous); }

private:
    std::locale previous;
};
} // namespace

TEST(OverstepDescription, LinesAndHashesOfFixedOversteps)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    struct Case
    {
        boost::shared_ptr<VTestOverstep> overstep;
        std::wstring line;
        std::u16string utf16;
    };
    const std::vector<Case> cases{
        {FixedPit(), L"12 км 345 м (1006.00) Пр.лв 3 23.5 12  60/- ? дз",
         u"12 км 345 м (1006.00) Пр.лв 3 23.5 12  60/- ? дз"},
        // Empty type, degree, amount, restriction and note columns keep their blanks.
        {FixedBare(), L"-3 км 0 м (21.00)   0.123457 1   ", u"-3 км 0 м (21.00)   0.123457 1   "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.overstep->GetTypeCode());
        EXPECT_EQ(c.overstep->GetDescription(), c.line);
        EXPECT_EQ(c.overstep->GetDescriptionHash(), Fnv1a64(c.utf16));
        // Built after the first checks, so the line is compared without and with the decimal
        // comma. A number streamed with the global locale would print as 23,5 and change the hash.
        VCommaLocale comma;
        EXPECT_EQ(c.overstep->GetDescription(), c.line);
    }
}

TEST(OverstepDescription, RestrictionColumnFollowsTheInstruction)
{
    const auto overstep = FixedPit();
    overstep->restrictionSpeeds = VSpeeds(VSpeed(60), VSpeed(40));
    {
        VInstructionGuard instruction(L"ЦДИ-436/р");
        EXPECT_EQ(overstep->GetRestrictionSpeedsText(), L"60/40");
    }
    {
        VInstructionGuard instruction(L"ЦП-617");
        EXPECT_EQ(overstep->GetRestrictionSpeedsText(), VSpeeds(VSpeed(60), VSpeed(40)).ToText());
    }
    // Both guards have ended, so the default instruction is in force; an excluded overstep gives
    // an empty text.
    overstep->Exclude(L"Сбой аппаратуры");
    EXPECT_EQ(overstep->GetRestrictionSpeedsText(), L"");
}

TEST(OverstepColumns, TextsOfTheListColumns)
{
    const auto overstep = FixedPit();
    // The flag shares the field with the type code: the type text still finds code 5, and the kind
    // text adds "м" for the flag.
    overstep->kind = 5 | OVERSTEP_FLAG_M;
    overstep->penalty = 40;
    // Prefixes are not checked for duplicates, so two calls put "м" twice before the type.
    overstep->AddPrefix(L"м");
    overstep->AddPrefix(L"м");
    EXPECT_EQ(overstep->GetPositionText(), L"345");
    EXPECT_EQ(overstep->GetMeterText(), L"345");
    EXPECT_EQ(overstep->GetKmText(), L"12");
    EXPECT_EQ(overstep->GetTypeText(), L"ммПр.лв");
    EXPECT_EQ(overstep->GetKindText(), L"Пр.лв. м ");
    EXPECT_EQ(overstep->GetDegreeText(), L"3");
    EXPECT_EQ(overstep->GetPenaltyText(), L"40");
    EXPECT_EQ(overstep->GetSpeedText(PassengerCategory), L"120");
    EXPECT_EQ(overstep->GetSpeedText(EmptyFreightCategory), L"-");
    EXPECT_EQ(overstep->GetRestrictionText(PassengerCategory), L"60");
    // The freight restriction of 80 equals the set speed, so the column shows "-" and not 80.
    EXPECT_EQ(overstep->GetRestrictionText(FreightCategory), L"-");
    EXPECT_EQ(overstep->GetOnSwitchText(), L"-");
    EXPECT_EQ(overstep->GetWayClassText(), L"0");
    EXPECT_EQ(overstep->GetNoteText(), L"? дз");

    overstep->Exclude(L"Сбой аппаратуры");
    overstep->degree = 4;
    EXPECT_EQ(overstep->GetDegreeText(), L"");
    EXPECT_EQ(overstep->GetPenaltyText(), L"");

    // A speed the set speeds lack stays "-" even where the restriction has one.
    VTestOverstep bare;
    bare.restrictionSpeeds = VSpeeds(VSpeed(40), VSpeed(40));
    EXPECT_EQ(bare.GetSpeedText(PassengerCategory), L"-");
    EXPECT_EQ(bare.GetRestrictionText(PassengerCategory), L"-");
    EXPECT_EQ(bare.GetDegreeText(), L"");
}

TEST(OverstepColumns, RadiusAndLevelTexts)
{
    struct Case
    {
        double value;
        std::wstring radius, level;
    };
    // 0.5 and 50000 already lie outside the radii that get a number, while 49999.5 lies inside.
    // The level gives "-" for 0 and prints the other values, NaN included.
    const std::vector<Case> cases{{0.5, L"-", L"0.5"},          {50000, L"-", L"50000"},
                                  {std::nan(""), L"-", L"nan"}, {49999.5, L"49999.5", L"49999.5"},
                                  {650, L"650", L"650"},        {0, L"-", L"-"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        VTestOverstep overstep;
        overstep.bpdRadius = c.value;
        overstep.bpdLevel = c.value;
        EXPECT_EQ(overstep.GetBpdRadiusText(), c.radius);
        EXPECT_EQ(overstep.GetBpdLevelText(), c.level);
    }
}

TEST(OverstepComments, JoinAndSearch)
{
    VTestOverstep overstep;
    EXPECT_EQ(overstep.JoinComments(L"\t"), L"");
    overstep.AddComment(L"м");
    overstep.AddComment(L"о");
    EXPECT_EQ(overstep.JoinComments(L"\t"), L"м\tо");
    EXPECT_EQ(overstep.GetCommentTabText(), L"м\tо");

    VTestOverstep failures;
    failures.AddComment(L"Сбой аппаратуры");
    EXPECT_FALSE(failures.HasComment(L"сбой", true));
    // With true the pattern has to match the whole comment, so it misses "Сбой аппаратуры" until
    // ".*" takes in the rest.
    EXPECT_FALSE(failures.HasComment(L"[Сс]бой", true));
    EXPECT_TRUE(failures.HasComment(L"[Сс]бой.*", true));
    failures.AddComment(L"сбой");
    // The first comment matches only in part and is passed over; the second matches whole.
    EXPECT_EQ(failures.FindComment(L"[Сс]бой"), L"сбой");
    EXPECT_TRUE(failures.HasComment(L"сбой", false));
    EXPECT_FALSE(failures.HasComment(L"[Сс]бой", false));
    EXPECT_EQ(failures.FindComment(L"нет"), L"");

    // A malformed pattern is reported as invalid_argument. With false the text is compared
    // literally, so "(" needs no valid syntax.
    EXPECT_THROW(failures.HasComment(L"(", true), std::invalid_argument);
    EXPECT_THROW(failures.FindComment(L"[a-"), std::invalid_argument);
    EXPECT_NO_THROW(failures.HasComment(L"(", false));
}

TEST(OverstepProximity, DistancesOverTheExactEnds)
{
    struct Case
    {
        double aStart, aEnd, bStart, bEnd;
        bool overlaps;
        double minDistance, maxDistance;
        bool near;
    };
    // Overlapping spans have both distances 0. Otherwise the minimum is the gap and the maximum
    // the outer extent: [0, 10] and [14, 20] give 4 and 20. The ends may come in either order.
    const std::vector<Case> cases{
        {0, 10, 10, 20, true, 0, 0, true},   // touching ends
        {10, 0, 5, 6, true, 0, 0, true},     // reversed span holding the other
        {0, 10, 14, 20, false, 4, 20, true}, // exactly the selector distance
        {0, 10, 14.01, 20, false, 4.01, 20, false},
        {20, 14, 0, 10, false, 4, 20, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.aStart << " " << c.bStart);
        const auto a = MakeTestOverstep(c.aStart, c.aEnd);
        const auto b = MakeTestOverstep(c.bStart, c.bEnd);
        EXPECT_EQ(a->Overlaps(*b), c.overlaps);
        EXPECT_EQ(b->Overlaps(*a), c.overlaps);
        EXPECT_NEAR(a->GetMinDistance(*b), c.minDistance, 1e-9);
        EXPECT_NEAR(a->GetMaxDistance(*b), c.maxDistance, 1e-9);
        EXPECT_EQ(a->IsNear(*b), c.near);
        // The limit is inclusive: a distance equal to it counts as within.
        EXPECT_EQ(a->IsWithin(*b, c.minDistance), true);
        if (c.overlaps)
        {
            // Overlap gives 0 even where the coordinates differ, as 5 and 15 do in the first row.
            // With a gap the coordinates count: 5 and 17 give 12, not 4.
            EXPECT_EQ(a->GetCoordDistance(*b), 0);
        }
        else
        {
            EXPECT_EQ(a->GetCoordDistance(*b), std::fabs(a->GetCoord() - b->GetCoord()));
        }
    }
}

TEST(OverstepColumns, TimeTextHasMilliseconds)
{
    VTestOverstep overstep;
    // The fraction 0.25 is exact in binary, so the milliseconds come out as 250 without a rounding
    // error.
    overstep.position.time = 1.0e9 + 0.25;
    const std::wstring text = overstep.GetTimeText();
    // ASSERT ends the test here on a wrong size, since substr(19) throws on a text shorter than 19
    // characters.
    ASSERT_EQ(text.size(), 23u);
    EXPECT_EQ(text.substr(19), L":250");
}

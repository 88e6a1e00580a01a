/*
 * Pins the shared lookup tables, category and type sets, and display texts of the calculation
 * library to literal expected values, so an edit to any pinned entry fails here. Near-limit and
 * speed-category checks run from case tables whose rows carry a name that is traced on failure.
 * The type-set checks probe single codes, then walk whole sets against the short-name table. The
 * tests share no mutable state and can run in any order.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "calclib/params/SharedConstants.h"

namespace
{

// Both arguments are speeds, so a swap compiles unnoticed: passenger comes first. Pass UnsetSpeed
// for a category that should have no speed.
VSpeeds Speeds(VSpeed passenger, VSpeed freight)
{
    VSpeeds speeds;
    speeds.SetSpeed(PassengerCategory, passenger);
    speeds.SetSpeed(FreightCategory, freight);
    return speeds;
}

} // namespace

TEST(NearLimitTable, DegreeTwoOverstepsCloseToTheLimit)
{
    struct Case
    {
        const char* what;
        VNearLimitFamily family;
        int degree;
        double value;
        double length;
        VSpeeds speeds;
        bool nearLimit;
    };
    // Rows come in pairs that differ in one input, so a failure points at one rule. At 140 a Pit
    // value of 15 is flagged and 15.5 is not, so the bound is inclusive. The value 24 is flagged
    // at length 20 but not at 21. With value 29, speed 15 finds a row as a passenger speed but not
    // as a freight one.
    const std::vector<Case> cases{
        {"pit, row 1, at the bound", VNearLimitFamily::Pit, 2, 15, 5, Speeds(140, UnsetSpeed), true},
        {"pit, row 1, past the bound", VNearLimitFamily::Pit, 2, 15.5, 5, Speeds(140, UnsetSpeed), false},
        {"no row for 141 and no freight", VNearLimitFamily::Pit, 2, 15, 5, Speeds(141, UnsetSpeed), false},
        {"rich 20 m uses the short column", VNearLimitFamily::Rich, 2, 24, 20, Speeds(100, UnsetSpeed), true},
        {"rich 21 m uses the long column", VNearLimitFamily::Rich, 2, 24, 21, Speeds(100, UnsetSpeed), false},
        {"freight 15 is below row 4", VNearLimitFamily::Pit, 2, 29, 5, Speeds(UnsetSpeed, 15), false},
        {"passenger 15 is in row 4", VNearLimitFamily::Pit, 2, 29, 5, Speeds(15, UnsetSpeed), true},
        {"freight alone picks row 2", VNearLimitFamily::Level, 2, 19.5, 5, Speeds(UnsetSpeed, 90), true},
        {"passenger row wins over freight row", VNearLimitFamily::Distortion, 2, 12, 5, Speeds(130, 50), true},
        {"degree 3 is never flagged", VNearLimitFamily::Pit, 3, 15, 5, Speeds(140, UnsetSpeed), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsNearLimit(c.family, c.degree, c.value, c.length, c.speeds), c.nearLimit);
    }
}

TEST(SpeedCategorySets, MembersOfTheCategorySets)
{
    struct Case
    {
        const char* name;
        std::vector<VSpeedCategory> members;
        std::vector<VSpeedCategory> expected;
    };
    // Copies a set in its iteration order, so the vector comparison below checks order and
    // duplicates as well as membership.
    auto list = [](const auto& set) { return std::vector<VSpeedCategory>(set.begin(), set.end()); };
    // Passenger and freight share no member, and together they leave out 2 and 3. Special is high
    // plus 11 and 12.
    const std::vector<Case> cases{
        {"all", list(ALL_SPEED_CATEGORIES), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"order", list(SPEED_CATEGORY_ORDER), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"without empty", list(SPEED_CATEGORIES_WITHOUT_EMPTY), {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"high", list(HIGH_SPEED_CATEGORIES), {4, 5, 6, 7, 8, 9, 10, 13}},
        {"special", list(SPECIAL_SPEED_CATEGORIES), {4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"passenger", list(PASSENGER_SPEED_CATEGORIES), {0, 4, 5, 6, 7, 8, 9, 10, 13}},
        {"freight", list(FREIGHT_SPEED_CATEGORIES), {1, 11, 12}},
        {"main", list(MAIN_SPEED_CATEGORIES), {0, 1, 11, 12}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.members, c.expected);
    }
    // The high set has a gap: 13 belongs though 11 and 12 do not, so a plain range check from 4 to
    // 13 would be wrong.
    EXPECT_TRUE(HIGH_SPEED_CATEGORIES.contains(13));
    EXPECT_FALSE(HIGH_SPEED_CATEGORIES.contains(11));
}

TEST(OverstepTypeSets, ModifierVariantsAndGroups)
{
    // This code and 0x2000005 differ only in the top byte, yet only the latter is in PIT_IS_TYPES;
    // the full code must be looked up, not its low part.
    EXPECT_TRUE(MAIN_SCORE_TYPES.contains(0x1000005));
    EXPECT_TRUE(PIT_TYPES.contains(0x1000005));
    EXPECT_TRUE(PIT_LEFT_TYPES.contains(0x1000005));
    EXPECT_FALSE(PIT_IS_TYPES.contains(0x1000005));
    for (VOverstepTypeCode type : {0x2000005u})
    {
        EXPECT_TRUE(MAIN_SCORE_TYPES.contains(type));
        EXPECT_TRUE(PIT_TYPES.contains(type));
        EXPECT_TRUE(PIT_LEFT_TYPES.contains(type));
        EXPECT_TRUE(PIT_IS_TYPES.contains(type));
    }
    EXPECT_EQ(ScoreGroupOfType(4), 2);
    EXPECT_EQ(ScoreGroupOfType(56), 1);
    EXPECT_EQ(ScoreGroupOfType(0x500000B), 1);
    EXPECT_EQ(ScoreGroupOfType(10), 0);
    // The same first three arguments give opposite answers under the two instructions, so the
    // instruction alone decides here.
    EXPECT_TRUE(IsReportedOverstep(4, 2, false, VInstruction::Cdi436));
    EXPECT_FALSE(IsReportedOverstep(4, 2, false, VInstruction::Other));
    EXPECT_FALSE(IsReportedOverstep(1, 1, false, VInstruction::Other));
    EXPECT_FALSE(IsReportedOverstep(1, 3, true, VInstruction::Cdi436));
    // Code 0 is in both sets, so they must not be treated as disjoint.
    EXPECT_TRUE(KM_DEGREE2_TYPES.contains(0));
    EXPECT_TRUE(KM_DEGREE3_TYPES_A.contains(0));
}

TEST(OverstepTypeSets, EveryTypeMemberHasAShortName)
{
    // Adding a type to a set checked below without giving it a short name fails here. The
    // expectation does not stop the loop, so one run lists every missing code.
    auto check = [](const auto& set)
    {
        for (VOverstepTypeCode type : set)
        {
            SCOPED_TRACE(type);
            EXPECT_TRUE(OVERSTEP_TYPE_SHORT_NAMES.contains(type));
        }
    };
    check(MAIN_SCORE_TYPES);
    check(CURVE_SCORE_TYPES);
    check(EXTRA_SCORE_TYPES);
    check(REPORTED_TYPES_436);
    check(REPORTED_TYPES);
    check(CONTROL_SECTION_TYPES);
    check(KM_RESTRICTION_TYPES);
    // The control sheet splits its kinds into mean and deviation kinds.
    for (VOverstepTypeCode type : CONTROL_MEAN_TYPES)
    {
        // Disjointness is symmetric, so walking one of the two sets is enough.
        EXPECT_FALSE(CONTROL_SKO_TYPES.contains(type)) << type;
    }
}

TEST(SharedTexts, CurveStatusAndMarkerNames)
{
    EXPECT_EQ(CurveStatusText(7), L"Не оценивалась");
    // A status of -1 gives the same text as 7, not the unknown-status text that 4 gets.
    EXPECT_EQ(CurveStatusText(-1), L"Не оценивалась");
    EXPECT_EQ(CurveStatusText(4), L"Неизвестный статус модели");
    EXPECT_EQ(WAY_MARKER_KIND_NAMES.at(8), L"ГНСС");
    EXPECT_EQ(WAY_MARKER_KIND_NAMES.at(0), L"");
    // Together with the next check this fixes the catch-all reason as the seventh and last entry;
    // appending another after it fails both.
    EXPECT_EQ(CURVE_REASON_TEXTS.size(), 7u);
    EXPECT_EQ(CURVE_REASON_TEXTS.back(), L"Другое");
}

TEST(SharedTexts, NoGroupingLocaleWritesPlainNumbers)
{
    std::wostringstream out;
    out.imbue(NO_GROUPING_LOCALE);
    // Default precision of six digits turns the first number into 1.23457e+06, which has no
    // thousands to group. The integer is what would show a separator.
    out << 1234567.5 << L' ' << 1234567;
    EXPECT_EQ(out.str(), L"1.23457e+06 1234567");
    // The standard library reports "*" for a locale without a name, such as one built by replacing
    // a facet of another.
    EXPECT_EQ(NO_GROUPING_LOCALE.name(), "*");
}

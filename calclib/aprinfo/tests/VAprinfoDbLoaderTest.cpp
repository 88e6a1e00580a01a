/*
 * Checks the small helpers of the loader and the way coordinate check on fixed inputs, without a
 * database. Each case sits next to a boundary, such as way id 0 against -1 or 24.9 m against 25 m,
 * so a moved limit shows as a failed expectation.
 */
#include "calclib/aprinfo/VAprinfoDbLoader.h"

#include "calclib/aprinfo/VAprinfo.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(AprinfoDbLoader, PeriodConditionHasTheWayPartOnlyForAWayThatIsNotNegative)
{
    EXPECT_EQ(MakePeriodCondition(L"p", L"2024-03-01", 57),
              L"(p.adm_way_id = 57 and p.start_date <= '2024-03-01' and p.end_date >= '2024-03-01')");
    // Zero counts as a real way id and stays in the condition; only the negative id below drops
    // the way part.
    EXPECT_EQ(MakePeriodCondition(L"p", L"2024-03-01", 0),
              L"(p.adm_way_id = 0 and p.start_date <= '2024-03-01' and p.end_date >= '2024-03-01')");
    EXPECT_EQ(MakePeriodCondition(L"p", L"2024-03-01", -1),
              L"(p.start_date <= '2024-03-01' and p.end_date >= '2024-03-01')");
}

TEST(AprinfoDbLoader, DatabaseErrorIsTheStatementAndTheTextAfterTwoLineFeeds)
{
    EXPECT_EQ(FormatDatabaseError(L"select 1", L"E"), L"Ошибка БД: select 1\n\nE");
}

TEST(AprinfoDbLoader, ApproachSectionsDependOnTheStructureLength)
{
    struct Case
    {
        double begin, end;
        std::vector<std::pair<double, double>> expected;
    };
    // A structure of 24.9 m gets no sections. At 25 m there are 200 m on each side (800 to 1000
    // and 1025 to 1225), and at 100 m there are 500 m.
    const std::vector<Case> cases{
        {1000, 1024.9, {}},
        {1000, 1025, {{800, 1000}, {1025, 1225}}},
        {1000, 1100, {{500, 1000}, {1100, 1600}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.end);
        const auto sections = MakeApproachSections(c.begin, c.end);
        ASSERT_EQ(sections.size(), c.expected.size());
        for (std::size_t i = 0; i < sections.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(sections[i].base, c.expected[i].first);
            EXPECT_DOUBLE_EQ(sections[i].end, c.expected[i].second);
            EXPECT_EQ(sections[i].value, 2);
        }
    }
}

TEST(AprinfoDbLoader, WayCoordTextRoundsTheMetreHalfAwayFromZero)
{
    EXPECT_EQ(FormatWayCoord(VWayCoord(12, 345.6f)), L"12:346");
    // Rounding does not carry into the next kilometre: 999.5 becomes 7:1000, not 8:0.
    EXPECT_EQ(FormatWayCoord(VWayCoord(7, 999.5f)), L"7:1000");
    EXPECT_EQ(FormatWayCoord(VWayCoord(7, 0.4f)), L"7:0");
}

TEST(AprinfoDbLoader, OldRepairsSettingIsKeyedByItsNameAndTrueWithoutAFile)
{
    const LOAD_OLD_REPAIRS setting;
    EXPECT_EQ(setting.GetKey(), "LOAD_OLD_REPAIRS");
    EXPECT_EQ(std::filesystem::path(setting.GetPath()).filename(), ".debug");
    // An option file could change the value, so the default can be checked only where no such file
    // exists.
    if (std::filesystem::exists(setting.GetPath()))
        GTEST_SKIP() << "a developer option file exists";
    EXPECT_TRUE(setting.GetValue());
}

namespace
{
// Only the sign and size of len vary; the absolute range stays 0 to 1000.
VAprinfo OneKm(std::int32_t number, float len)
{
    VAprinfo aprinfo;
    VAprinfoKmRecord km;
    km.km = number;
    km.base = 0;
    km.end = 1000;
    km.len = len;
    km.start_m = 0;
    aprinfo.kmList.Add(km);
    aprinfo.absCoordBase = 0;
    aprinfo.absCoordEnd = 1000;
    return aprinfo;
}
} // namespace

TEST(AprinfoDbLoader, WayCoordIsValidUpToTheEndOfItsKilometre)
{
    const VAprinfo rising = OneKm(10, 1000);
    EXPECT_EQ(rising.ValidateWayCoord(VWayCoord(10, 1000)), L"");
    // The check uses the exact metre while the message shows it rounded, hence 1000 for 1000.01.
    EXPECT_EQ(rising.ValidateWayCoord(VWayCoord(10, 1000.01f)), L"10 км 1000 м: некорректный метр на км");
    EXPECT_EQ(rising.ValidateWayCoord(VWayCoord(10, -1)), L"10 км -1 м: некорректный метр на км");
    // A falling kilometre has a negative length; its metres still run from the start metre.
    EXPECT_EQ(OneKm(10, -1000).ValidateWayCoord(VWayCoord(10, 500)), L"");
    // A kilometre beyond the list is checked against the made-up one of 1000 m.
    EXPECT_EQ(rising.ValidateWayCoord(VWayCoord(12, 500)), L"");
}

/*
 * Checks the semicolon-separated text form of a database description in both directions.
 * ParseDatabaseString splits a text into name, server, path, rides folder and two optional day
 * limits, and GetText joins them again with both limits written out. Texts with the wrong number
 * of parts must throw, and IsStorableField must reject a value that would break the splitting.
 */
#include "dblib/dbfunc/VRegisteredDatabase.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

TEST(VRegisteredDatabase, FreshDescriptionHasEmptyTextsAndNoReminders)
{
    // Empty text is accepted although it lacks the four parts; its backup limit is then
    // 2147483647, not the 7 that a four-part text gets.
    const VRegisteredDatabase fresh = ParseDatabaseString(L"");
    EXPECT_TRUE(fresh.name.empty() && fresh.server.empty() && fresh.path.empty() && fresh.ridesFolder.empty());
    EXPECT_EQ(fresh.backupWarnDays, 2147483647);
    EXPECT_EQ(fresh.checkWarnDays, 2147483647);
    EXPECT_EQ(fresh.GetText(), L";;;;2147483647;2147483647");
}

TEST(VRegisteredDatabase, PartsGiveTheFieldsAndTheDefaultLimits)
{
    struct Case
    {
        std::wstring text;
        std::int32_t backup;
        std::int32_t check;
    };
    // An absent limit takes its default, while a present one is read as a leading number: "x1" and
    // an empty part give 0, " -12days" gives -12, and 99999999999 is capped at 2147483647.
    const std::vector<Case> cases = {
        {L"База;srv;/d/a.fdb;/rides", 7, 2147483647},
        {L"База;srv;/d/a.fdb;/rides;30", 30, 2147483647},
        {L"База;srv;/d/a.fdb;/rides;x1;5", 0, 5},
        {L"База;srv;/d/a.fdb;/rides; -12days;+4", -12, 4},
        {L"База;srv;/d/a.fdb;/rides;99999999999;", 2147483647, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        const VRegisteredDatabase parsed = ParseDatabaseString(c.text);
        EXPECT_EQ(parsed.name, L"База");
        EXPECT_EQ(parsed.server, L"srv");
        EXPECT_EQ(parsed.path, L"/d/a.fdb");
        EXPECT_EQ(parsed.ridesFolder, L"/rides");
        EXPECT_EQ(parsed.backupWarnDays, c.backup);
        EXPECT_EQ(parsed.checkWarnDays, c.check);
    }
}

TEST(VRegisteredDatabase, TextFormRoundTripsAndAdjacentSeparatorsGiveEmptyParts)
{
    // Six parts, three of them empty; merging adjacent separators would move the path out of third
    // place.
    const VRegisteredDatabase parsed = ParseDatabaseString(L";;/d/a.fdb;;30;60");
    EXPECT_EQ(parsed.path, L"/d/a.fdb");
    EXPECT_TRUE(parsed.server.empty());
    EXPECT_EQ(parsed.GetConnectionString(), L"/d/a.fdb");
    EXPECT_EQ(parsed.GetText(), L";;/d/a.fdb;;30;60");
    EXPECT_EQ(ParseDatabaseString(L"n;localhost;/d/a.fdb;f").GetText(), L"n;localhost;/d/a.fdb;f;7;2147483647");
    EXPECT_EQ(ParseDatabaseString(L"n;localhost;/d/a.fdb;f").GetConnectionString(), L"localhost:/d/a.fdb");
}

TEST(VRegisteredDatabase, WrongPartCountThrowsTheParseErrorWithTheText)
{
    for (const std::wstring text : {L"a;b;c", L"a;b;c;d;1;2;3", L"plain"})
    {
        try
        {
            ParseDatabaseString(text);
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            // rfind with position 0 matches only at the start, so it tests the prefix.
            const std::string what = error.what();
            EXPECT_EQ(what.rfind("Ошибка разбора строки: ", 0), 0u) << what;
            EXPECT_NE(what.find("VRegisteredDatabase.cpp:"), std::string::npos) << what;
        }
    }
}

TEST(VRegisteredDatabase, FieldWithSeparatorIsNotStorable)
{
    // A semicolon inside a name would turn four parts into five, an accepted count, and shift the
    // later fields without an error.
    EXPECT_TRUE(IsStorableField(L"/home/user/rides"));
    EXPECT_FALSE(IsStorableField(L"Дорога; участок"));
}

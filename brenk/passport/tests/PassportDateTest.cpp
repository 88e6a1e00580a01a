/*
 * Checks TextToSqlDate against a table of texts, each paired with the date that SqlDate builds or
 * with nullopt for a refusal.
 */
#include "brenk/passport/PassportDate.h"

#include "baselib/strlib/Strings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The dates of the passport files: a calendar day of four, two and two digits, whatever follows the day.
TEST(PassportDate, OnlyACalendarDayOfFourTwoAndTwoDigitsIsADate)
{
    struct Case
    {
        const wchar_t* text;
        std::optional<ISC_DATE> date;
    };
    // 29 February passes in the leap year 2024 and is refused in 2023; the time after the tenth
    // character changes nothing.
    const Case cases[] = {
        {L"2024-01-15", SqlDate(2024, 1, 15)},
        {L"2024-01-15T00:00:00", SqlDate(2024, 1, 15)},
        {L"2024.02.29", SqlDate(2024, 2, 29)},
        {L"2023-02-29", std::nullopt},
        {L"2024-13-01", std::nullopt},
        {L"2024-00-10", std::nullopt},
        {L"0000-01-01", std::nullopt},
        {L"24-01-15", std::nullopt},
        {L"2024-1-5", std::nullopt},
        {L"2024-0a-15", std::nullopt},
        {L"", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.text));
        ISC_DATE date = 0;
        EXPECT_EQ(TextToSqlDate(c.text, date), c.date.has_value());
        // After a refusal only the false return is checked, not what date holds.
        if (c.date)
        {
            EXPECT_EQ(date, *c.date);
        }
    }
}

/*
 * Cuts a date's parts out of text by position and checks them before they are encoded as
 * Firebird's date value.
 */
#include "brenk/passport/PassportDate.h"

#include "baselib/strlib/WholeNumbers.h"

#include <chrono>
#include <ctime>

ISC_DATE SqlDate(int year, int month, int day)
{
    std::tm time{};
    // A tm counts years from 1900 and months from 0: March 2024 is 124 and 2.
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    ISC_DATE encoded = 0;
    isc_encode_sql_date(&time, &encoded);
    return encoded;
}

bool TextToSqlDate(const std::wstring& text, ISC_DATE& date)
{
    if (text.size() < 10)
        return false;
    const auto year = ParseWholeInt32(text.substr(0, 4));
    const auto month = ParseWholeInt32(text.substr(5, 2));
    const auto day = ParseWholeInt32(text.substr(8, 2));
    if (!year || !month || !day || *year < 1)
        return false;
    const std::chrono::year_month_day calendar{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                               std::chrono::day(static_cast<unsigned>(*day))};
    // The signed tests stop negatives, which the casts to unsigned would distort; 2023-02-29 is
    // left to ok().
    if (*month < 1 || *day < 1 || !calendar.ok())
        return false;
    date = SqlDate(*year, *month, *day);
    return true;
}

/*
 * Checks the text forms, parsing, comparisons, day and tick counts, and system time conversions of
 * VDateTime, and the two free functions for durations and GPS weeks. Tests whose expected values
 * depend on the time zone use the LocalZone fixture, which sets the zone for the whole process and
 * removes it afterwards. The others use plain TEST and must hold in whatever zone the machine has.
 * ExpectFields does the field-by-field comparison for both groups.
 */
#include <cstdlib>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include "baselib/time/VDateTime.h"

namespace
{
// A zone with daylight saving given by rule, so the test needs no zone database.
class LocalZone : public ::testing::Test
{
protected:
    // The rule puts local time one hour ahead of UTC, and two from the last Sunday of March to the
    // last Sunday of October. localtime_r need not look at TZ by itself, so tzset has to follow
    // the change.
    void SetUp() override
    {
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override
    {
        // The environment outlives the test, so without this the later tests of the program would
        // run in the fixture's zone.
        unsetenv("TZ");
        tzset();
    }
};

// Takes int, so the expected values are not cut to 16 bits before they are compared. The weekday
// is left out; tests that care about it check it themselves.
void ExpectFields(const VDateTime& value, int year, int month, int day, int hour, int minute, int second,
                  int millisecond)
{
    EXPECT_EQ(value.year, year);
    EXPECT_EQ(value.month, month);
    EXPECT_EQ(value.day, day);
    EXPECT_EQ(value.hour, hour);
    EXPECT_EQ(value.minute, minute);
    EXPECT_EQ(value.second, second);
    EXPECT_EQ(value.millisecond, millisecond);
}
} // namespace

TEST(DateTime, FormsPrintEveryKind)
{
    const VDateTime value(2024, 2, 3, 4, 5, 6, 7);
    EXPECT_EQ(value.FormatDotNarrow(VTimeKind::Milliseconds), "03.02.2024 04:05:06:007");
    EXPECT_EQ(value.FormatDotNarrow(VTimeKind::Seconds), "03.02.2024 04:05:06");
    EXPECT_EQ(value.FormatDotNarrow(VTimeKind::Minutes), "03.02.2024 04:05");
    // No kind has the value 7, so the default branch prints to the second.
    EXPECT_EQ(value.FormatDotNarrow(static_cast<VTimeKind>(7)), "03.02.2024 04:05:06");
    EXPECT_EQ(value.FormatIsoNarrow(VTimeKind::Minutes), "2024-02-03 04:05");
    EXPECT_EQ(value.FormatIsoNarrow(VTimeKind::Milliseconds), "2024-02-03 04:05:06.007");
    EXPECT_EQ(value.FormatIso(VTimeKind::Seconds), L"2024-02-03 04:05:06");
    EXPECT_EQ(value.FormatDot(VTimeKind::Seconds), L"03.02.2024 04:05:06");
    EXPECT_EQ(value.FormatIsoDate(), L"2024-02-03");
    EXPECT_EQ(value.FormatDotDate(), L"03.02.2024");
    EXPECT_EQ(value.FormatTime(), L"04:05:06");
    EXPECT_EQ(value.FormatIsoT(), L"2024-02-03T04:05:06");
    EXPECT_EQ(value.FormatCompact(), L"240203040506");
    // 1999 - 2000 prints as "-1", followed by "0102" and six zeros for the time.
    EXPECT_EQ(VDateTime(1999, 1, 2).FormatCompact(), L"-10102000000");
    EXPECT_EQ(FormatMonthYear(value), "02-2024");
    // Fields are printed as they are, out of range or not.
    EXPECT_EQ(VDateTime(2024, 13, 45).FormatIsoDate(), L"2024-13-45");
}

TEST(DateTime, ParseAcceptsBothNotations)
{
    struct Case
    {
        std::string text;
        VDateTime expected;
    };
    // The case with signs shows that the dot decides the notation even when a minus is present,
    // and that -1 becomes 65535 as a month. The out-of-range date is kept, since only the time of
    // day is checked.
    const std::vector<Case> cases = {
        {"31.01.2024", VDateTime(2024, 1, 31)},
        {"2024-01-31", VDateTime(2024, 1, 31)},
        {"2024-01-31 12:30", VDateTime(2024, 1, 31, 12, 30)},
        {"31.01.2024 12:30:15:250", VDateTime(2024, 1, 31, 12, 30, 15, 250)},
        {"2024-13-45", VDateTime(2024, 13, 45)},
        {"2024-01-31 12:30 extra words", VDateTime(2024, 1, 31, 12, 30)},
        {"+01.-1.2024", VDateTime(2024, 65535, 1)},
        {"31.01.2024 23:59:59:999", VDateTime(2024, 1, 31, 23, 59, 59, 999)},
        {"2024-01-31 00:00:00:0", VDateTime(2024, 1, 31)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const VDateTime value = VDateTime::Parse(c.text);
        ExpectFields(value, c.expected.year, c.expected.month, c.expected.day, c.expected.hour, c.expected.minute,
                     c.expected.second, c.expected.millisecond);
        // Parse does not work out the weekday.
        EXPECT_EQ(value.dayOfWeek, 0);
    }
}

TEST(DateTime, ParseRejectsMalformedTexts)
{
    // Only two parts, so it is at(2) that raises, not the number conversion.
    EXPECT_THROW(VDateTime::Parse("2024-01"), std::out_of_range);
    // Milliseconds must follow a colon; here "15.250" is read as the seconds and is no whole
    // number.
    EXPECT_THROW(VDateTime::Parse("31.01.2024 12:30:15.250"), boost::bad_lexical_cast);
    // The second space makes an empty word, which is taken as the time.
    EXPECT_THROW(VDateTime::Parse("31.01.2024  12:30"), boost::bad_lexical_cast);
    // 70000 does not fit the 16-bit year.
    EXPECT_THROW(VDateTime::Parse("31.01.70000"), boost::bad_lexical_cast);
    EXPECT_THROW(VDateTime::Parse("31.x1.2024"), boost::bad_lexical_cast);
    // Caught by hand because the message is checked as well. Only its start is compared, which
    // leaves the source line number after the colon open.
    try
    {
        VDateTime::Parse("20240131 12:00");
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        const std::string text = error.what();
        EXPECT_EQ(text.rfind("Bad date format (20240131). VDateTime.cpp:", 0), 0u) << text;
    }
}

TEST(DateTime, ParseRefusesATimeOfDayBeyondTheClock)
{
    // Each of the three limits is passed by one, and "60" shows that a lone number is an hour. The
    // hour -1 wraps to 65535 and is refused like any other large hour.
    for (const std::string text : {"31.01.2024 24:00", "31.01.2024 60", "31.01.2024 12:60", "31.01.2024 12:30:60",
                                   "2024-01-31 -1:00", "2024-01-31 65535:59:59:999"})
    {
        SCOPED_TRACE(text);
        try
        {
            VDateTime::Parse(text);
            FAIL() << "accepted";
        }
        catch (const std::out_of_range& error)
        {
            const std::string message = error.what();
            // Both notations write the date in ten characters, so the time starts at position 11,
            // after the space.
            EXPECT_EQ(message.rfind("Bad time of day (" + text.substr(11) + "). VDateTime.cpp:", 0), 0u) << message;
        }
    }
}

TEST(DateTime, ComparisonsIgnoreMillisecondsAndSecondsAsDocumented)
{
    const VDateTime a(2024, 5, 6, 7, 8, 9, 100);
    const VDateTime b(2024, 5, 6, 7, 8, 9, 900);
    // The two differ by 800 ms only, so neither is less than the other.
    EXPECT_FALSE(a.CompareLess(b));
    EXPECT_FALSE(b.CompareLess(a));
    EXPECT_FALSE(a.DiffersToMinute(VDateTime(2024, 5, 6, 7, 8, 59)));
    EXPECT_TRUE(a.DiffersToMinute(VDateTime(2024, 5, 6, 7, 9, 9)));
    EXPECT_TRUE(a.CompareLess(VDateTime(2024, 5, 6, 7, 8, 10)));
    EXPECT_TRUE(VDateTime(2025, 1, 1).CompareGreater(a));
    EXPECT_TRUE(a.SameDay(VDateTime(2024, 5, 6, 23)));
}

TEST(DateTime, NullDatesAndBounds)
{
    EXPECT_TRUE(VDateTime().IsNull());
    EXPECT_TRUE(VDateTime(1900, 1, 0).IsNull());
    VDateTime withWeekday;
    withWeekday.dayOfWeek = 3;
    EXPECT_TRUE(withWeekday.IsNull());
    // A zeroed tm becomes year 1900, month 1, day 0, the second form that IsNull accepts.
    EXPECT_TRUE(VDateTime::FromTm(std::tm{}).IsNull());
    EXPECT_FALSE(VDateTime::MinValue().IsNull());
    EXPECT_EQ(VDateTime::MinValue().FormatIso(VTimeKind::Milliseconds), L"1970-01-01 00:00:00.000");
    EXPECT_EQ(VDateTime::MaxValue().FormatIso(VTimeKind::Milliseconds), L"9999-12-31 00:00:00.000");
}

TEST(DateTime, FirebirdDayNumbersAndTicks)
{
    // The time of day must not move the day number, even one minute before midnight.
    EXPECT_EQ(VDateTime(1970, 1, 1, 23, 59).ToModifiedJulianDay(), 40587);
    EXPECT_EQ(VDateTime(2000, 1, 1).ToModifiedJulianDay(), 51544);
    // Day 0 of the count, so the offset is checked at its origin as well as at 1970.
    EXPECT_EQ(VDateTime(1858, 11, 17).ToModifiedJulianDay(), 0);
    // 2024 is a leap year, so 29 February lies between the two dates.
    EXPECT_EQ(VDateTime(2024, 3, 1).ToModifiedJulianDay() - VDateTime(2024, 2, 28).ToModifiedJulianDay(), 2);
    EXPECT_EQ(VDateTime(2000, 1, 1, 23, 59, 59, 999).TimeOfDayTicks(), 863999990);
    // Fields set by hand beyond a day do not wrap around the 32-bit range.
    EXPECT_EQ(VDateTime(2000, 1, 1, 65535, 59, 59, 999).TimeOfDayTicks(), 2359295999990);
    // 60 hours are 216000 seconds, or 2160000000 ticks, just above the signed 32-bit limit of
    // 2147483647.
    EXPECT_EQ(VDateTime(2000, 1, 1, 60, 0, 0, 0).TimeOfDayTicks(), 2160000000);
}

TEST_F(LocalZone, SystemTimesConvertInLocalTime)
{
    // 2024-07-01 10:00:00 UTC is noon of summer time in the zone.
    const std::int64_t summer = 1719828000;
    const VDateTime value = VDateTime::FromTimeT(summer);
    ExpectFields(value, 2024, 7, 1, 12, 0, 0, 0);
    // 1 July 2024 was a Monday.
    EXPECT_EQ(value.dayOfWeek, 1);
    EXPECT_EQ(value.ToTimeT(), summer);
    const std::int64_t winter = 1704103200; // 2024-01-01 10:00:00 UTC
    // One hour ahead of UTC in winter against two in summer. The way back must find the right
    // offset for each, which it can do only if mktime decides on daylight saving itself.
    EXPECT_EQ(VDateTime::FromTimeT(winter).hour, 11);
    EXPECT_EQ(VDateTime::FromTimeT(winter).ToTimeT(), winter);

    VDateTime kept(2020, 1, 2);
    kept.SetFromTimeT(summer);
    EXPECT_EQ(kept.year, 2024);

    VDateTime withMilliseconds = value;
    withMilliseconds.millisecond = 250;
    // 0.25 has an exact binary form, so the sum carries no rounding error of its own.
    EXPECT_DOUBLE_EQ(withMilliseconds.ToSeconds(), summer + 0.25);
}

TEST_F(LocalZone, SecondsWithFractionKeepAThousandMilliseconds)
{
    // The whole second supplies the expected fields, so the test shows that the rounded-up 1000 ms
    // is not carried into the seconds.
    const VDateTime oneSecond = VDateTime::FromTimeT(1);
    const VDateTime value = VDateTime::FromSecondsDouble(1.9996);
    ExpectFields(value, oneSecond.year, oneSecond.month, oneSecond.day, oneSecond.hour, oneSecond.minute,
                 oneSecond.second, 1000);
    // 499.6 ms is rounded, not cut, to 500.
    EXPECT_EQ(VDateTime::FromSecondsDouble(1719828000.4996).millisecond, 500);
    EXPECT_TRUE(VDateTime::FromSecondsDouble(std::nan("")).IsNull());
    EXPECT_EQ(VDateTime::FromUnixSeconds(1719828000).hour, 12);
}

TEST_F(LocalZone, NowIsTheLocalTimeOfTheClockWithItsDayOfWeek)
{
    // Read the clock on both sides of Now; when they agree to the second, Now must give that second.
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        // The bracket reads the clock Now reads: std::time may run a tick behind it (the coarse clock of the kernel).
        const std::time_t before = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        const VDateTime now = VDateTime::Now();
        const std::time_t after = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        // The second turned between the two readings, so it is unknown which one Now saw; try
        // again.
        if (before != after)
            continue;
        std::tm local{};
        ASSERT_NE(localtime_r(&before, &local), nullptr);
        // The millisecond is passed as its own expected value because it cannot be known
        // beforehand; its range is checked below.
        ExpectFields(now, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                     local.tm_sec, now.millisecond);
        EXPECT_EQ(now.dayOfWeek, local.tm_wday);
        EXPECT_LE(now.millisecond, 999);
        EXPECT_EQ(now.ToTimeT(), static_cast<std::int64_t>(before));
        return;
    }
    FAIL() << "the clock never held still for one second";
}

TEST(DateTime, NowNeverGoesBack)
{
    const VDateTime first = VDateTime::Now();
    const VDateTime second = VDateTime::Now();
    // The comparison stops at the second, so two calls within the same second pass.
    EXPECT_FALSE(second.CompareLess(first));
}

TEST(DateTime, DurationTexts)
{
    // The values lie on both sides of the limits at 100 and 6000 seconds, where the form changes.
    EXPECT_EQ(FormatDuration(99), L"99 сек");
    EXPECT_EQ(FormatDuration(100), L"1 мин 40 сек");
    EXPECT_EQ(FormatDuration(5999), L"99 мин 59 сек");
    EXPECT_EQ(FormatDuration(6000), L"1 ч 40 мин 0 сек");
}

TEST(DateTime, GpsWeekDifferenceWraps)
{
    // Ten seconds to the end of the week and ten into the next.
    EXPECT_DOUBLE_EQ(GpsWeekSecondsDiff(604790, 10), 20);
    EXPECT_DOUBLE_EQ(GpsWeekSecondsDiff(10, 15.5), 5.5);
    EXPECT_DOUBLE_EQ(GpsWeekSecondsDiff(10, 10), 0);
}

#pragma once

// The one date-and-time value of the suite: calendar fields in local time, with no time zone stored.

#include <cstdint>
#include <ctime>
#include <string>

// Which text form a date-time formatter gives; any other value gives the form to the second.
enum class VTimeKind
{
    Minutes = 1,
    Seconds = 2,
    Milliseconds = 3,
};

// Eight unsigned 16-bit fields in the order of the Windows SYSTEMTIME. Fields are not range-checked, with one
// exception: Parse refuses a time of day outside 00:00:00 to 23:59:59. Otherwise whatever a parser or a caller
// puts in is kept and printed as it is.
class VDateTime
{
public:
    std::uint16_t year = 0;
    std::uint16_t month = 0;     // 1 to 12
    std::uint16_t dayOfWeek = 0; // 0 = Sunday; filled only from the clock and from system times
    std::uint16_t day = 0;       // 1 to 31
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t millisecond = 0;

    VDateTime() = default;
    VDateTime(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour = 0,
              std::uint16_t minute = 0, std::uint16_t second = 0, std::uint16_t millisecond = 0);

    // The current local date and time with milliseconds.
    static VDateTime Now();
    static VDateTime FromTm(const std::tm& value);
    // Seconds since 1970-01-01 00:00 UTC to local time; all fields 0 when the conversion fails.
    static VDateTime FromTimeT(std::int64_t seconds);
    static VDateTime FromUnixSeconds(std::uint32_t seconds);
    // Seconds with a fraction; the fraction becomes milliseconds rounded half away from zero, and a fraction
    // of 0.9995 or more gives millisecond 1000, which is kept rather than carried into the seconds.
    static VDateTime FromSecondsDouble(double seconds);
    // "day.month.year [h[:m[:s[:ms]]]]" or "year-month-day [h[:m[:s[:ms]]]]". The date fields are taken as
    // they stand; an hour above 23 or a minute or second above 59 raises std::out_of_range
    // "Bad time of day (<time>). VDateTime.cpp:<line>".
    static VDateTime Parse(const std::string& text);
    // 1970-01-01 00:00:00.000, the lower bound of date ranges.
    static VDateTime MinValue();
    // 9999-12-31 00:00:00.000, the upper bound of date ranges.
    static VDateTime MaxValue();

    void AssignTm(const std::tm& value);
    // As FromTimeT, but a failed conversion leaves the value unchanged.
    void SetFromTimeT(std::int64_t seconds);
    // Seconds since 1970 of the local date-time, milliseconds dropped; -1 when the conversion fails.
    std::int64_t ToTimeT() const;
    double ToSeconds() const;
    // Day number of the date part as Firebird DATE and TIMESTAMP keep it (1970-01-01 is 40587).
    std::int32_t ToModifiedJulianDay() const;
    // Time of day as Firebird TIME and TIMESTAMP keep it, in units of 100 microseconds. Computed in 64 bits:
    // fields set by hand beyond a day (hour 60 or more) give a count above the 32-bit range, not an overflow.
    std::int64_t TimeOfDayTicks() const;

    // All fields 0, or 1900-01-00 00:00:00.000 (what an all-zero tm converts to); the day of week is ignored.
    bool IsNull() const;
    bool SameDay(const VDateTime& other) const;
    // Seconds and milliseconds are not compared.
    bool DiffersToMinute(const VDateTime& other) const;
    // Compare to the second; milliseconds and the day of the week play no part.
    bool CompareLess(const VDateTime& other) const;
    bool CompareGreater(const VDateTime& other) const;

    // "YYYY-MM-DD".
    std::wstring FormatIsoDate() const;
    // "DD.MM.YYYY".
    std::wstring FormatDotDate() const;
    // "hh:mm:ss".
    std::wstring FormatTime() const;
    // "YYYY-MM-DD hh:mm", "... hh:mm:ss" or "... hh:mm:ss.mmm"; the last is the time stamp of log lines.
    std::string FormatIsoNarrow(VTimeKind kind) const;
    std::wstring FormatIso(VTimeKind kind) const;
    // "DD.MM.YYYY hh:mm", "... hh:mm:ss" or "... hh:mm:ss:mmm" (the milliseconds follow a colon).
    std::string FormatDotNarrow(VTimeKind kind) const;
    std::wstring FormatDot(VTimeKind kind) const;
    // "YYYY-MM-DDThh:mm:ss", the XML date-time.
    std::wstring FormatIsoT() const;
    // "YYMMDDhhmmss" with the year counted from 2000, for names of files and packets.
    std::wstring FormatCompact() const;
};

// "MM-YYYY".
std::string FormatMonthYear(const VDateTime& value);
// "s сек", "m мин s сек" from 100 s, "h ч m мин s сек" from 6000 s.
std::wstring FormatDuration(std::int64_t seconds);
// Seconds from GPS second-of-week a to b, allowing for one week wrap between them.
double GpsWeekSecondsDiff(double a, double b);

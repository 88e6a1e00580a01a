/*
 * Converts between calendar fields, system seconds, database day and tick counts, and text. The
 * system conversions go through std::tm: FromTimeT and its callers end in AssignTm, and ToTimeT
 * goes back through mktime, so both depend on the process's time zone. The day number and ticks
 * are plain arithmetic on the fields and know no zone. Parse cuts the text with SplitAll and reads
 * each piece with ParseField, while the formatters share PrintNarrow and mostly widen its result.
 * Nothing is cached between calls.
 */
#include "baselib/time/VDateTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <tuple>
#include <vector>

#include <boost/lexical_cast.hpp>

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

namespace
{
// The 16-bit fields are promoted to int when passed on, which is what the %i formats expect.
// snprintf returns the length it wanted to write, not what fitted, so the length is capped at 95,
// the buffer without its closing zero.
template <class... Args> std::string PrintNarrow(const char* format, Args... args)
{
    char buffer[96];
    const int length = std::snprintf(buffer, sizeof(buffer), format, args...);
    return length <= 0 ? std::string() : std::string(buffer, std::min<std::size_t>(length, sizeof(buffer) - 1));
}

// Copies byte by byte, which is right only for ASCII; the digits and punctuation of the date forms
// meet that.
std::wstring Widen(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// The caller supplies the result, so no static buffer is shared between threads. False means the
// year does not fit a tm.
bool LocalTime(std::int64_t seconds, std::tm& result)
{
    const std::time_t value = static_cast<std::time_t>(seconds);
    return localtime_r(&value, &result) != nullptr;
}

// Splits at every separator; two separators in a row enclose an empty piece.
std::vector<std::string> SplitAll(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = text.find(separator, start);
        if (end == std::string::npos)
        {
            // What follows the last separator is a piece too, even when empty. The result
            // therefore has at least one element, and Parse can take the first without a check.
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// An optional sign and decimal digits; "-" negates modulo 65536; empty, other characters or more than 65535
// raise boost::bad_lexical_cast.
std::uint16_t ParseField(const std::string& text)
{
    return boost::lexical_cast<std::uint16_t>(text);
}

// Days from 1970-01-01 to a proleptic Gregorian date; month and day outside their ranges extrapolate.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // Years are counted from March, so that the leap day falls at the end: January and February
    // belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted first to round down: year -1
    // belongs to era -1, not 0.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 the year becomes 1969, era 4, year of era 369 and day of year 306, so the day
    // of era is 135080 and 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

constexpr std::int32_t ModifiedJulianDayOf1970 = 40587;
} // namespace

VDateTime::VDateTime(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                     std::uint16_t minute, std::uint16_t second, std::uint16_t millisecond)
    : year(year), month(month), day(day), hour(hour), minute(minute), second(second), millisecond(millisecond)
{
}

VDateTime VDateTime::Now()
{
    // One reading of the clock for both the fields and the milliseconds, so they never disagree.
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    // Rounds down, not toward zero, to match the milliseconds below for a clock before 1970: -250
    // ms is second -1 plus 750 ms.
    const std::int64_t seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch).count();
    VDateTime result = FromTimeT(seconds);
    result.millisecond = static_cast<std::uint16_t>(((milliseconds % 1000) + 1000) % 1000);
    return result;
}

VDateTime VDateTime::FromTm(const std::tm& value)
{
    VDateTime result;
    result.AssignTm(value);
    return result;
}

// A tm counts years from 1900 and months from 0. It has no milliseconds, so the old ones are
// cleared rather than left beside a new time.
void VDateTime::AssignTm(const std::tm& value)
{
    year = static_cast<std::uint16_t>(value.tm_year + 1900);
    month = static_cast<std::uint16_t>(value.tm_mon + 1);
    dayOfWeek = static_cast<std::uint16_t>(value.tm_wday);
    day = static_cast<std::uint16_t>(value.tm_mday);
    hour = static_cast<std::uint16_t>(value.tm_hour);
    minute = static_cast<std::uint16_t>(value.tm_min);
    second = static_cast<std::uint16_t>(value.tm_sec);
    millisecond = 0;
}

VDateTime VDateTime::FromTimeT(std::int64_t seconds)
{
    VDateTime result;
    result.SetFromTimeT(seconds);
    return result;
}

void VDateTime::SetFromTimeT(std::int64_t seconds)
{
    std::tm local{};
    if (LocalTime(seconds, local))
        AssignTm(local);
}

VDateTime VDateTime::FromUnixSeconds(std::uint32_t seconds)
{
    return FromTimeT(seconds);
}

VDateTime VDateTime::FromSecondsDouble(double seconds)
{
    if (!std::isfinite(seconds))
        return {};
    const double whole = std::floor(seconds);
    // Converting a double beyond the 64-bit range to an integer is undefined, so values near the
    // limit (about 9.22e18) are turned away first.
    if (whole < -9.2e18 || whole > 9.2e18)
        return {};
    // The whole part is taken as an unsigned 32-bit count, as the stored formats hold it.
    VDateTime result = FromUnixSeconds(static_cast<std::uint32_t>(static_cast<std::int64_t>(whole)));
    // Year 0 marks a failed conversion. Returning here keeps the fraction out of a value that
    // should be null.
    if (result.year == 0)
        return {};
    // The whole part was rounded down, so the fraction is never negative.
    result.millisecond = static_cast<std::uint16_t>(std::lround((seconds - whole) * 1000.0));
    return result;
}

std::int64_t VDateTime::ToTimeT() const
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_wday = dayOfWeek;
    local.tm_yday = 0;
    // The run-time library decides whether daylight saving applies, so that a value made by FromTimeT
    // converts back to the same second the whole year round.
    local.tm_isdst = -1;
    // mktime carries fields outside their ranges, so month 13 counts as January of the next year.
    // It changes only the copy and ignores the weekday and day of year given to it. A result of -1
    // also stands for the last second before 1970.
    const std::time_t result = std::mktime(&local);
    return result == static_cast<std::time_t>(-1) ? -1 : static_cast<std::int64_t>(result);
}

double VDateTime::ToSeconds() const
{
    return static_cast<double>(ToTimeT()) + millisecond / 1000.0;
}

std::int32_t VDateTime::ToModifiedJulianDay() const
{
    return static_cast<std::int32_t>(DaysFromCivil(year, month, day) + ModifiedJulianDayOf1970);
}

std::int64_t VDateTime::TimeOfDayTicks() const
{
    // For 23:59:59.999 the steps give 1439 minutes, 86399 seconds, 86399999 milliseconds and
    // 863999990 ticks.
    return (((std::int64_t{hour} * 60 + minute) * 60 + second) * 1000 + millisecond) * 10;
}

VDateTime VDateTime::Parse(const std::string& text)
{
    VDateTime result;
    const std::vector<std::string> words = SplitAll(text, ' ');
    const std::string& date = words.front();
    // The dot is looked for first, so a date such as "+01.-1.2024", which holds both signs, is
    // read as day, month, year. Fewer than three parts raise std::out_of_range from at(), and
    // parts after the third are ignored.
    if (date.find('.') != std::string::npos)
    {
        const std::vector<std::string> parts = SplitAll(date, '.');
        result.day = ParseField(parts.at(0));
        result.month = ParseField(parts.at(1));
        result.year = ParseField(parts.at(2));
    }
    else if (date.find('-') != std::string::npos)
    {
        const std::vector<std::string> parts = SplitAll(date, '-');
        result.year = ParseField(parts.at(0));
        result.month = ParseField(parts.at(1));
        result.day = ParseField(parts.at(2));
    }
    else
    {
        LOCATION_ERROR(L"Bad date format (" + StringToWString(date) + L").");
    }
    // Only the second word is read as the time; later words are ignored. Two spaces after the date
    // make that word empty, and ParseField then raises.
    if (words.size() > 1)
    {
        const std::vector<std::string> parts = SplitAll(words[1], ':');
        // Parts fill these fields in order; missing ones stay 0 and parts after the fourth are not
        // read. A "-1" arrives as 65535, so the check below refuses it as an hour, minute or
        // second.
        std::uint16_t* const fields[] = {&result.hour, &result.minute, &result.second, &result.millisecond};
        for (std::size_t i = 0; i < parts.size() && i < std::size(fields); ++i)
            *fields[i] = ParseField(parts[i]);
        // Texts from outside reach the database's time of day through these fields.
        if (result.hour > 23 || result.minute > 59 || result.second > 59)
            throw std::out_of_range(LocationErrorText(L"Bad time of day (" + StringToWString(words[1]) + L").",
                                                      __FILE__, __LINE__));
    }
    return result;
}

VDateTime VDateTime::MinValue()
{
    return VDateTime(1970, 1, 1);
}

VDateTime VDateTime::MaxValue()
{
    return VDateTime(9999, 12, 31);
}

bool VDateTime::IsNull() const
{
    const bool restZero = day == 0 && hour == 0 && minute == 0 && second == 0 && millisecond == 0;
    // Day 0 is required in both forms, so the real date 1900-01-01 is not null.
    return restZero && ((year == 0 && month == 0) || (year == 1900 && month == 1));
}

bool VDateTime::SameDay(const VDateTime& other) const
{
    return year == other.year && month == other.month && day == other.day;
}

bool VDateTime::DiffersToMinute(const VDateTime& other) const
{
    return std::tie(year, month, day, hour, minute) !=
           std::tie(other.year, other.month, other.day, other.hour, other.minute);
}

bool VDateTime::CompareLess(const VDateTime& other) const
{
    // Tuples compare from the left, so the fields must stand from the largest unit to the
    // smallest.
    return std::tie(year, month, day, hour, minute, second) <
           std::tie(other.year, other.month, other.day, other.hour, other.minute, other.second);
}

bool VDateTime::CompareGreater(const VDateTime& other) const
{
    // With the operands swapped, values equal to the second are neither less nor greater.
    return other.CompareLess(*this);
}

std::wstring VDateTime::FormatIsoDate() const
{
    return Widen(PrintNarrow("%04i-%02i-%02i", year, month, day));
}

std::wstring VDateTime::FormatDotDate() const
{
    return Widen(PrintNarrow("%02i.%02i.%04i", day, month, year));
}

std::wstring VDateTime::FormatTime() const
{
    return Widen(PrintNarrow("%02i:%02i:%02i", hour, minute, second));
}

std::string VDateTime::FormatIsoNarrow(VTimeKind kind) const
{
    switch (kind)
    {
    case VTimeKind::Minutes:
        return PrintNarrow("%04i-%02i-%02i %02i:%02i", year, month, day, hour, minute);
    case VTimeKind::Milliseconds:
        return PrintNarrow("%04i-%02i-%02i %02i:%02i:%02i.%03i", year, month, day, hour, minute, second, millisecond);
    default:
        return PrintNarrow("%04i-%02i-%02i %02i:%02i:%02i", year, month, day, hour, minute, second);
    }
}

std::wstring VDateTime::FormatIso(VTimeKind kind) const
{
    return Widen(FormatIsoNarrow(kind));
}

std::string VDateTime::FormatDotNarrow(VTimeKind kind) const
{
    switch (kind)
    {
    case VTimeKind::Minutes:
        return PrintNarrow("%02i.%02i.%04i %02i:%02i", day, month, year, hour, minute);
    case VTimeKind::Milliseconds:
        return PrintNarrow("%02i.%02i.%04i %02i:%02i:%02i:%03i", day, month, year, hour, minute, second, millisecond);
    default:
        return PrintNarrow("%02i.%02i.%04i %02i:%02i:%02i", day, month, year, hour, minute, second);
    }
}

std::wstring VDateTime::FormatDot(VTimeKind kind) const
{
    return StringToWString(FormatDotNarrow(kind));
}

std::wstring VDateTime::FormatIsoT() const
{
    return Widen(PrintNarrow("%04i-%02i-%02iT%02i:%02i:%02i", year, month, day, hour, minute, second));
}

std::wstring VDateTime::FormatCompact() const
{
    // The subtraction is done in int, so 1999 prints as "-1" instead of wrapping around. Only
    // years 2000 to 2099 give two year digits; 2100 gives "100" and a longer text.
    return Widen(PrintNarrow("%02i%02i%02i%02i%02i%02i", year - 2000, month, day, hour, minute, second));
}

std::string FormatMonthYear(const VDateTime& value)
{
    return PrintNarrow("%02i-%04i", value.month, value.year);
}

std::wstring FormatDuration(std::int64_t seconds)
{
    // Each unit runs on to 100 before the next one is used: 5999 s is 99 minutes 59 seconds, and
    // 6000 s is 1 hour 40 minutes 0 seconds. Negative values also take this first branch.
    if (seconds < 100)
        return std::to_wstring(seconds) + L" сек";
    if (seconds < 6000)
        return std::to_wstring(seconds / 60) + L" мин " + std::to_wstring(seconds % 60) + L" сек";
    return std::to_wstring(seconds / 3600) + L" ч " + std::to_wstring(seconds % 3600 / 60) + L" мин " +
           std::to_wstring(seconds % 60) + L" сек";
}

double GpsWeekSecondsDiff(double a, double b)
{
    constexpr double SecondsPerWeek = 604800.0;
    // A smaller b means that the week has turned: from 604790 to 10 is 10 - 604790 + 604800 = 20
    // seconds. Whole weeks between the two cannot be seen, and equal values give 0.
    return a <= b ? b - a : b - a + SecondsPerWeek;
}

/*
 * Turns the text lines of a log file back into records. Each line is trimmed, checked against the
 * fixed column layout and only then read by position, so the field readers rely on the checks made
 * before them. A header line starts a new record, and a continuation line adds its text to the
 * latest one, which is why lines must arrive in file order. A line that does not fit the layout is
 * dropped without a report; an exception goes to the failure handler instead.
 */
#include "ostif/VLogLineParser.h"

#include <exception>

#include "baselib/strlib/Strings.h"

namespace
{
constexpr std::size_t TextStart = 37;
// The writer's two blanks after "]" are trailing white space of a message with an empty text, and the
// preparation removes them.
constexpr std::size_t MinimumLength = 35;
constexpr std::size_t MarkPosition = 34;

// The classic white-space set; the log manager never changes the process locale.
bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Does not check the length of the line: the caller must know that first + count lies within it.
bool AllDigits(std::wstring_view line, std::size_t first, std::size_t count)
{
    for (std::size_t i = first; i < first + count; ++i)
    {
        if (!IsDigit(line[i]))
            return false;
    }
    return true;
}

// Base-10 integer of the field: leading white space skipped, reading stops at the first non-digit.
int ReadNumber(std::wstring_view line, std::size_t first, std::size_t count)
{
    std::size_t i = first;
    const std::size_t end = first + count;
    while (i < end && IsBlank(line[i]))
        ++i;
    // Cannot overflow with the fields used here, which have at most four characters. A level field
    // of two blanks and "3" gives 3, and "100" gives 100.
    int value = 0;
    for (; i < end && IsDigit(line[i]); ++i)
        value = value * 10 + (line[i] - L'0');
    return value;
}

bool InRange(std::wstring_view line, std::size_t first, std::size_t count, int low, int high)
{
    // ReadNumber alone would take a blank-padded or partly numeric field, such as "1x" as 1, so
    // the digits are checked first.
    if (!AllDigits(line, first, count))
        return false;
    const int value = ReadNumber(line, first, count);
    return value >= low && value <= high;
}

bool IsKnownLevel(int level)
{
    return (level >= VLogData::LevelError && level <= VLogData::LevelDebug) || level == VLogData::LevelExtra;
}

std::wstring_view TextOf(std::wstring_view line)
{
    // A line of 35 to 37 characters has no text; the test also keeps substr from throwing on a
    // start beyond the end.
    return line.size() > TextStart ? line.substr(TextStart) : std::wstring_view();
}
} // namespace

std::wstring_view PrepareLogLine(std::wstring_view line)
{
    // The mark would shift every column by one, and the first line of the file would be rejected.
    if (!line.empty() && line.front() == L'\uFEFF')
        line.remove_prefix(1);
    // Lines are split at LF only, so a CR from a CR LF line end is still here and is removed with
    // the blanks.
    while (!line.empty() && IsBlank(line.back()))
        line.remove_suffix(1);
    return line;
}

bool IsLogLine(std::wstring_view line)
{
    // Must come first: the checks below index up to position 34 without looking at the length.
    if (line.size() < MinimumLength)
        return false;
    if (line[4] != L'-' || line[7] != L'-' || line[10] != L' ' || line[13] != L':' || line[16] != L':' ||
        line[19] != L'.' || line[23] != L' ' || line[24] != L'[' || line[28] != L'|')
        return false;
    if (line[MarkPosition] != L']' && line[MarkPosition] != L'>')
        return false;
    // The day is compared with 31 whatever the month is.
    if (!InRange(line, 0, 4, 2000, 2050) || !InRange(line, 5, 2, 1, 12) || !InRange(line, 8, 2, 1, 31) ||
        !InRange(line, 11, 2, 0, 23) || !InRange(line, 14, 2, 0, 59) || !InRange(line, 17, 2, 0, 59))
        return false;
    if (!AllDigits(line, 20, 3))
        return false;
    // The level is right-aligned, so its first two places may be blank but the last must be a
    // digit. The level name after the bar is not compared with the number.
    if (!(IsDigit(line[25]) || IsBlank(line[25])) || !(IsDigit(line[26]) || IsBlank(line[26])) || !IsDigit(line[27]))
        return false;
    return IsKnownLevel(ReadNumber(line, 25, 3));
}

// Both arguments are kept as references, so the log and the handler must outlive the reader.
VLogLineReader::VLogLineReader(VLogData::Log& log, const VLogData::LineFailureHandler& failure)
    : log(log), failure(failure)
{
}

void VLogLineReader::HandleLine(std::wstring_view line)
{
    // Exceptions stop here, so a line that fails does not end the reading of the file.
    try
    {
        HandlePreparedLine(PrepareLogLine(line));
    }
    catch (const std::exception& error)
    {
        // Calling an empty std::function would throw out of this catch block, hence the test.
        if (failure)
            failure(std::wstring(line), StringToWString(error.what()));
    }
    catch (...)
    {
        if (failure)
            failure(std::wstring(line), L"Exception!");
    }
}

void VLogLineReader::HandlePreparedLine(std::wstring_view line)
{
    if (line.empty() || !IsLogLine(line))
        return;
    if (line[MarkPosition] == L'>')
    {
        // A continuation before the first header of the file has nothing to extend; the log is the file's own.
        if (log.records.empty())
            return;
        // The time and level of a continuation are checked but not stored. "a" followed by a
        // continuation "b" becomes "a", space, CR, LF, "b".
        std::wstring& text = log.records.back()->text;
        text.append(L" \r\n");
        text.append(TextOf(line));
        return;
    }
    log.records.push_back(std::make_shared<VLogData::LogRecord>());
    VLogData::LogRecord& record = *log.records.back();
    // The casts lose nothing, because IsLogLine has already limited each field to a few digits.
    record.time.year = static_cast<std::uint16_t>(ReadNumber(line, 0, 4));
    record.time.month = static_cast<std::uint16_t>(ReadNumber(line, 5, 2));
    record.time.day = static_cast<std::uint16_t>(ReadNumber(line, 8, 2));
    record.time.hour = static_cast<std::uint16_t>(ReadNumber(line, 11, 2));
    record.time.minute = static_cast<std::uint16_t>(ReadNumber(line, 14, 2));
    record.time.second = static_cast<std::uint16_t>(ReadNumber(line, 17, 2));
    record.time.millisecond = static_cast<std::uint16_t>(ReadNumber(line, 20, 3));
    record.level = ReadNumber(line, 25, 3);
    record.text.assign(TextOf(line));
    // Only headers advance the counter, so indexes rise along the file;
    // VLogData::FindShownPosition needs that order for its binary search.
    record.index = recordCounter++;
}

/*
 * Turns a database entry into one line of text and back, by position alone. Nothing escapes the
 * separator, so a field that holds one would shift those after it; IsStorableField tells
 * beforehand whether a field can be stored. Lines without the limits still parse, with defaults in
 * their place.
 */
#include "dblib/dbfunc/VRegisteredDatabase.h"

#include "baselib/strlib/VException.h"

#include <cwctype>
#include <limits>
#include <vector>

namespace
{
constexpr wchar_t Separator = L';';
// The backup reminder of an entry written before the limits were kept in the list.
constexpr std::int32_t LegacyBackupWarnDays = 7;

// Empty parts are kept, so positions hold: "a;;b" gives "a", "" and "b".
std::vector<std::wstring> SplitFields(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find(Separator, start);
        parts.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            return parts;
        start = end + 1;
    }
}
} // namespace

std::wstring VRegisteredDatabase::GetText() const
{
    return name + Separator + server + Separator + path + Separator + ridesFolder + Separator +
           std::to_wstring(backupWarnDays) + Separator + std::to_wstring(checkWarnDays);
}

std::wstring VRegisteredDatabase::GetConnectionString() const
{
    return server.empty() ? path : server + L":" + path;
}

std::int32_t LeadingInteger(const std::wstring& text)
{
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    std::int64_t value = 0;
    // One above the largest result, so that -2147483648 can be reached; clamping at each digit
    // also keeps the product within 64 bits. "99999999999" stops at 2147483648 and is returned as
    // 2147483647.
    const std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = std::min(limit, value * 10 + (text[i] - L'0'));
    if (negative)
        return std::int32_t(-value);
    return std::int32_t(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

bool IsStorableField(const std::wstring& text)
{
    return text.find(Separator) == std::wstring::npos;
}

VRegisteredDatabase ParseDatabaseString(const std::wstring& text)
{
    VRegisteredDatabase result;
    // SplitFields would give one empty part here, which the count below refuses.
    if (text.empty())
        return result;
    const std::vector<std::wstring> parts = SplitFields(text);
    if (parts.size() < 4 || parts.size() > 6)
        LOCATION_ERROR(L"Ошибка разбора строки: " + text);
    result.name = parts[0];
    result.server = parts[1];
    result.path = parts[2];
    result.ridesFolder = parts[3];
    // A limit that is present but empty reads as 0: "a;b;c;d;" has five parts and gets 0, not 7.
    result.backupWarnDays = parts.size() > 4 ? LeadingInteger(parts[4]) : LegacyBackupWarnDays;
    result.checkWarnDays = parts.size() > 5 ? LeadingInteger(parts[5]) : VRegisteredDatabase::NeverWarn;
    return result;
}

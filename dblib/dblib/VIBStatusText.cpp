/*
 * Turns a client status vector into readable text and into exceptions. StatusVectorToText gathers
 * the messages of a failed vector and passes them through ReplaceConstraintNames, which swaps
 * known constraint names for their sentences. ThrowStatusError builds its general exception on
 * that text, after the two special refusals have had their turn.
 */
#include "dblib/dblib/VIBStatusText.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/DiskFullRefusal.h"
#include "dblib/dblib/RowConflictRefusal.h"
#include "dblib/dblib/VIBClientText.h"
#include "dblib/dblib/VIBException.h"

#include <array>

namespace
{
bool IsNameChar(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
}

// Changes a to z only, whatever the locale, to match the upper-case keys of the messages.
wchar_t AsciiUpper(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}
} // namespace

bool StatusFailed(const ISC_STATUS* status)
{
    return status[0] == 1 && status[1] != 0;
}

std::wstring ReplaceConstraintNames(const std::wstring& text)
{
    // A constraint name stands as a whole name only between characters that cannot continue an identifier,
    // so every maximal identifier run is looked up as a whole: a longer name never loses a part to a shorter one.
    const auto& messages = ConstraintMessages();
    std::wstring result;
    result.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size())
    {
        if (!IsNameChar(text[pos]))
        {
            result += text[pos++];
            continue;
        }
        size_t end = pos;
        std::wstring upper;
        while (end < text.size() && IsNameChar(text[end]))
            upper += AsciiUpper(text[end++]);
        // With a key FK_A, "fk_a" is replaced, while "fk_ab" is looked up whole, not found and
        // copied from the text in its own letter case.
        const auto found = messages.find(upper);
        if (found != messages.end())
            result += found->second;
        else
            result.append(text, pos, end - pos);
        pos = end;
    }
    return result;
}

std::string StatusVectorToText(const ISC_STATUS* status)
{
    std::wstring text;
    if (StatusFailed(status))
    {
        std::array<char, 4096> buffer{};
        const ISC_STATUS* cursor = status;
        // Each call writes one message and moves the cursor past it; 0 ends the vector, so the
        // caller's pointer stays at the start.
        while (fb_interpret(buffer.data(), static_cast<unsigned int>(buffer.size()), &cursor) > 0)
        {
            text += DecodeClientMessage(std::string(buffer.data()));
            text += L' ';
        }
    }
    else
        text = L"Success!";
    return WStringToString(ReplaceConstraintNames(text));
}

void ThrowStatusError(const ISC_STATUS* status, const char* path, int line)
{
    // Both checks must precede the general throw, which would otherwise hide the more specific
    // refusals.
    ThrowIfDiskFull(std::wstring(), status, path, line);
    ThrowIfRowConflict(std::wstring(), status, path, line);
    const std::wstring text = StringToWString(StatusVectorToText(status));
    throw VIBException(text, std::wstring(), status, path, line, LocationErrorText(text, path, line));
}

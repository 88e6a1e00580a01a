/*
 * Changes letter case by fixed character ranges, whatever the locale, one character for one, so
 * lengths never change.
 */
#include "brenk/passport/PassportText.h"

#include <algorithm>

namespace
{
wchar_t LowerLetter(wchar_t c)
{
    // Both alphabets keep small letters 0x20 above capitals (А 0x410, а 0x430); Ё (0x401) lies
    // outside the range.
    if ((c >= L'A' && c <= L'Z') || (c >= L'А' && c <= L'Я'))
        return static_cast<wchar_t>(c + 0x20);
    if (c == L'Ё')
        return L'ё';
    return c;
}
} // namespace

std::wstring LowerCase(const std::wstring& text)
{
    std::wstring lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerLetter);
    return lower;
}

bool EqualIgnoringCase(const std::wstring& left, const std::wstring& right)
{
    // Unequal lengths settle it before either copy is made.
    return left.size() == right.size() && LowerCase(left) == LowerCase(right);
}

std::wstring LatinUpperCase(std::wstring text)
{
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return text;
}

std::wstring CommaToPoint(std::wstring text)
{
    // "1,5,2" becomes "1.5,2".
    if (const auto comma = text.find(L','); comma != std::wstring::npos)
        text[comma] = L'.';
    return text;
}

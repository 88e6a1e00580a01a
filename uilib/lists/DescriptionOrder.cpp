#include "uilib/lists/DescriptionOrder.h"

#include <algorithm>
#include <cstdint>

namespace
{
// The order of a code point's first UTF-16 unit: supplementary characters take the surrogate range, which lies
// between U+D7FF and U+E000.
std::uint32_t Utf16Rank(wchar_t c)
{
    const auto point = static_cast<std::uint32_t>(c);
    if (point >= 0x10000)
        return 0xD800 + (point - 0x10000);
    if (point >= 0xE000)
        return point + 0x100000;
    return point;
}
} // namespace

bool TextComesBefore(const std::wstring& a, const std::wstring& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](wchar_t x, wchar_t y) { return Utf16Rank(x) < Utf16Rank(y); });
}

/*
 * Folds each UTF-16 unit of the converted text into a 64-bit hash by xor, then multiplication; a
 * null pointer yields the starting value unchanged.
 */
#include "baselib/settings/HashWideStringFnv1a.h"

#include <string>

#include "baselib/strlib/Strings.h"

std::uint64_t HashWideStringFnv1a(const wchar_t* text)
{
    constexpr std::uint64_t OffsetBasis = 0xcbf29ce484222325ull;
    constexpr std::uint64_t Prime = 0x100000001b3ull;
    std::uint64_t hash = OffsetBasis;
    if (text == nullptr)
        return hash;
    for (const char16_t unit : WStringToUtf16(text))
    {
        hash ^= static_cast<std::uint64_t>(unit);
        hash *= Prime;
    }
    return hash;
}

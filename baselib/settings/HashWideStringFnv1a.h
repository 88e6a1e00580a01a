#pragma once

// The 64-bit FNV-1a hash over the 16-bit UTF-16 code units of a text, each unit taken whole, by which the
// option sets find their options by key and compare option values. Not the octet-wise FNV-1a of the bytes.
//
// The units are made on the fly as WStringToUtf16 makes them: a code point above the basic plane becomes its
// surrogate pair, one beyond Unicode the replacement character. A constant text hashes at compile time.

#include <cstdint>

constexpr std::uint64_t HashWideStringFnv1a(const wchar_t* text)
{
    constexpr std::uint64_t OffsetBasis = 0xcbf29ce484222325ull;
    constexpr std::uint64_t Prime = 0x100000001b3ull;
    constexpr std::uint32_t ReplacementCharacter = 0xFFFD;
    std::uint64_t hash = OffsetBasis;
    if (text == nullptr)
        return hash;
    const auto mix = [&hash](std::uint32_t unit) { hash = (hash ^ unit) * Prime; };
    for (; *text != L'\0'; ++text)
    {
        const auto cp = static_cast<std::uint32_t>(*text);
        if (cp >= 0x10000 && cp <= 0x10FFFF)
        {
            mix(0xD800 + ((cp - 0x10000) >> 10));
            mix(0xDC00 + (cp & 0x3FF));
        }
        else if (cp > 0x10FFFF)
            mix(ReplacementCharacter);
        else
            mix(cp);
    }
    return hash;
}

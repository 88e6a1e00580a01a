/*
 * Picks the Russian noun form that agrees with a number and puts it after the digits.
 */
#include "baselib/strlib/RussianCounts.h"

std::wstring CountedForm(std::uint64_t count, const VCountedNoun& noun)
{
    const std::uint64_t lastTwo = count % 100;
    const std::uint64_t last = count % 10;
    // Tested before the last digit: 111 gives 11 here and takes many, while 21 goes on to one.
    if (lastTwo >= 11 && lastTwo <= 14)
        return noun.many;
    if (last == 1)
        return noun.one;
    if (last >= 2 && last <= 4)
        return noun.few;
    return noun.many;
}

std::wstring CountedText(std::uint64_t count, const VCountedNoun& noun)
{
    return std::to_wstring(count) + L" " + CountedForm(count, noun);
}

std::wstring ByteCountText(std::uint64_t count)
{
    return CountedText(count, {L"байт", L"байта", L"байт"});
}

std::wstring ByteCountFromText(std::uint64_t count)
{
    return CountedText(count, {L"байта", L"байт", L"байт"});
}

std::wstring SignedCountedText(std::int64_t count, const VCountedNoun& noun)
{
    // Negated as unsigned, so the lowest int64 value does not overflow; -21 gives 21 and the form
    // one.
    const std::uint64_t magnitude =
        count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    return std::to_wstring(count) + L" " + CountedForm(magnitude, noun);
}

/*
 * Strict parse of a whole text into a non-negative number, with -1 as its one answer for failure.
 */
#include "grlib/elements/ElementTexts.h"

#include <limits>

std::int32_t ParseNonNegativeInt(const std::wstring& text)
{
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-'))
        negative = text[at++] == L'-';
    if (at == text.size())
        return -1;
    std::int64_t value = 0;
    for (; at < text.size(); ++at)
    {
        if (text[at] < L'0' || text[at] > L'9')
            return -1;
        value = value * 10 + (text[at] - L'0');
        // Checked after each digit, so the 64-bit value cannot overflow, however long the text is.
        if (value > std::numeric_limits<std::int32_t>::max())
            return -1;
    }
    if (negative && value != 0)
        return -1;
    return static_cast<std::int32_t>(value);
}

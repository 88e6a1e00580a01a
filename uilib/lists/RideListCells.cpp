/*
 * Builds cell texts from counts, leaving the cell empty when there is nothing to count.
 */
#include "uilib/lists/RideListCells.h"

std::wstring CountOrEmpty(std::int32_t count)
{
    return count >= 1 ? std::to_wstring(count) : std::wstring();
}

std::wstring SidePairsText(const std::vector<std::pair<std::int32_t, std::int32_t>>& sources)
{
    std::int64_t total = 0;
    // Summed in 64 bits, since two large 32-bit counts could overflow.
    for (const auto& [left, right] : sources)
        total += std::int64_t(left) + right;
    if (total < 1)
        return L"";
    std::wstring text;
    for (const auto& [left, right] : sources)
    {
        if (!text.empty())
            text += L"/";
        // The pairs (2, 3) and (0, 0) give "2+3/-".
        text += std::int64_t(left) + right == 0 ? L"-" : std::to_wstring(left) + L"+" + std::to_wstring(right);
    }
    return text;
}

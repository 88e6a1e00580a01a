#pragma once

// The move of a window over indices from [s, e] to an overlapping [a, b]: leave for each index that drops out, then
// enter for each new one. The window's keepers (counts, sums, sorted keys) follow it by the few points that change.

#include <cstdint>

template <class Leave, class Enter>
void SlideIndices(std::uint64_t s, std::uint64_t e, std::uint64_t a, std::uint64_t b, Leave leave, Enter enter)
{
    for (std::uint64_t k = s; k < a; ++k)
        leave(k);
    for (std::uint64_t k = b + 1; k <= e; ++k)
        leave(k);
    for (std::uint64_t k = a; k < s; ++k)
        enter(k);
    for (std::uint64_t k = e + 1; k <= b; ++k)
        enter(k);
}

// Window ends found by position around a point on a coordinate that may go back.

#include "calclib/signal/VWindowFinder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace
{
// Points per leaf of the extremes tree: a leaf is scanned point by point, so that the tree stays a small part of
// the coordinates (two doubles per 16 points).
constexpr std::uint64_t BLOCK = 16;

bool Inside(double x, double low, double high)
{
    return x >= low && x <= high;
}
} // namespace

VWindowFinder::VWindowFinder(const VAbsCoordData& coords) : coords(coords), c(coords.GetValues())
{
    // The common case first, in one pass: no point below the one before it, and none that is not a number (a
    // comparison with one fails).
    std::size_t k = 1;
    while (k < c.size() && c[k] >= c[k - 1])
        ++k;
    if (k >= c.size() && (c.empty() || !std::isnan(c[0])))
        return;
    ascending = false;
    double highest = -std::numeric_limits<double>::infinity();
    for (const double x : c)
    {
        if (std::isnan(x))
            continue;
        if (x < highest)
        {
            numbersAscend = false;
            return;
        }
        highest = x;
    }
}

const VWindowFinder::VStretch& VWindowFinder::StretchOf(std::uint64_t i) const
{
    if (hasStretch && stretch.first <= i && i <= stretch.last)
        return stretch;
    const bool next = hasStretch && i == stretch.last + 1;
    if (ascending)
        stretch = {0, c.size() - 1};
    else
    {
        // Points are taken in order: the next stretch starts where the last one ended.
        std::uint64_t first = i;
        while (!next && first > 0 && c[first] >= c[first - 1])
            --first;
        std::uint64_t last = i;
        while (last + 1 < c.size() && c[last + 1] >= c[last])
            ++last;
        stretch = {first, last};
    }
    hasStretch = true;
    return stretch;
}

VWindowSpan VWindowFinder::StretchAround(std::uint64_t i) const
{
    const VStretch& s = StretchOf(i);
    return {s.first, s.last + 1};
}

bool VWindowFinder::InStretchOf(std::uint64_t i, std::uint64_t a, std::uint64_t b) const
{
    if (ascending)
        return a <= b && b < c.size();
    const VStretch& s = StretchOf(i);
    return s.first <= a && b <= s.last;
}

std::uint64_t VWindowFinder::StartOffAscent(std::uint64_t i, double low, double high, VClamp clamp) const
{
    const VStretch s = StretchOf(i);
    if (s.first > 0 && low < c[s.first] && Inside(c[s.first - 1], low, high) && Inside(c[i], low, high))
    {
        const std::uint64_t out = LastOutside(s.first - 1, low, high);
        if (out != BAD_INDEX)
            return out + 1;
        return clamp == VClamp::On ? 0 : BAD_INDEX;
    }
    return FindInStretch(low, clamp, s);
}

std::uint64_t VWindowFinder::EndOffAscent(std::uint64_t i, double low, double high, VClamp clamp) const
{
    const VStretch s = StretchOf(i);
    if (s.last + 1 < c.size() && high > c[s.last] && Inside(c[s.last + 1], low, high) && Inside(c[i], low, high))
    {
        const std::uint64_t out = FirstOutside(s.last + 1, low, high);
        if (out != BAD_INDEX)
            return out - 1;
        return clamp == VClamp::On ? c.size() - 1 : BAD_INDEX;
    }
    return FindInStretch(high, clamp, s);
}

std::uint64_t VWindowFinder::FindInStretch(double x, VClamp clamp, const VStretch& s) const
{
    // A coordinate that ascends but for points that are not a number (a damaged frame) keeps the lookup over the
    // whole ride wherever it lands on a neighbour of x inside the stretch, as it does away from those points: such
    // a ride keeps the window ends it has always had. Only a lookup that such a point led astray is taken again
    // within the stretch.
    const std::uint64_t whole = numbersAscend ? coords.FindIndex(x, clamp) : BAD_INDEX;
    if (whole >= s.first && whole <= s.last)
    {
        const double at = c[whole];
        const bool neighbour = at == x || (at < x && whole < s.last && x <= c[whole + 1]) ||
                               (at > x && whole > s.first && c[whole - 1] <= x);
        if (neighbour)
            return whole;
    }
    return coords.FindIndexIn(x, clamp, s.first, s.last);
}

VWindowSpan VWindowFinder::Within(std::uint64_t i, double low, double high) const
{
    if (!Inside(c[i], low, high))
        return {i, i};
    const VStretch s = StretchOf(i);
    const auto at = [this](std::uint64_t k) { return c.begin() + static_cast<std::ptrdiff_t>(k); };
    // Inside the stretch the coordinates ascend: those within the bounds are one run around i.
    std::uint64_t head = static_cast<std::uint64_t>(std::lower_bound(at(s.first), at(i), low) - c.begin());
    std::uint64_t tail = static_cast<std::uint64_t>(std::upper_bound(at(i), at(s.last + 1), high) - c.begin());
    if (head == s.first && head > 0 && Inside(c[head - 1], low, high))
    {
        const std::uint64_t out = LastOutside(head - 1, low, high);
        head = out == BAD_INDEX ? 0 : out + 1;
    }
    if (tail == s.last + 1 && tail < c.size() && Inside(c[tail], low, high))
    {
        const std::uint64_t out = FirstOutside(tail, low, high);
        tail = out == BAD_INDEX ? c.size() : out;
    }
    return {head, tail};
}

void VWindowFinder::BuildTree() const
{
    const std::uint64_t blocks = (c.size() + BLOCK - 1) / BLOCK;
    leaves = std::bit_ceil(std::max<std::uint64_t>(blocks, 1));
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Leaves past the last block lie inside every window.
    lowest.assign(2 * leaves, inf);
    highest.assign(2 * leaves, -inf);
    for (std::uint64_t k = 0; k < c.size(); ++k)
    {
        const std::uint64_t node = leaves + k / BLOCK;
        const bool number = !std::isnan(c[k]);
        lowest[node] = std::min(lowest[node], number ? c[k] : -inf);
        highest[node] = std::max(highest[node], number ? c[k] : inf);
    }
    for (std::uint64_t node = leaves - 1; node >= 1; --node)
    {
        lowest[node] = std::min(lowest[2 * node], lowest[2 * node + 1]);
        highest[node] = std::max(highest[2 * node], highest[2 * node + 1]);
    }
}

bool VWindowFinder::NodeOutside(std::uint64_t node, double low, double high) const
{
    return lowest[node] < low || highest[node] > high;
}

std::uint64_t VWindowFinder::LastOutside(std::uint64_t j, double low, double high) const
{
    const std::uint64_t block = j / BLOCK;
    for (std::uint64_t k = j + 1; k-- > block * BLOCK;)
        if (!Inside(c[k], low, high))
            return k;
    if (leaves == 0)
        BuildTree();
    // Up from the leaf until a left sibling holds a point outside, then down its rightmost such path.
    std::uint64_t node = leaves + block;
    while (node > 1 && !((node & 1) == 1 && NodeOutside(node - 1, low, high)))
        node >>= 1;
    if (node <= 1)
        return BAD_INDEX;
    node -= 1;
    while (node < leaves)
        node = NodeOutside(2 * node + 1, low, high) ? 2 * node + 1 : 2 * node;
    const std::uint64_t first = (node - leaves) * BLOCK;
    for (std::uint64_t k = std::min(first + BLOCK, c.size()); k-- > first;)
        if (!Inside(c[k], low, high))
            return k;
    return BAD_INDEX;
}

std::uint64_t VWindowFinder::FirstOutside(std::uint64_t j, double low, double high) const
{
    const std::uint64_t block = j / BLOCK;
    const std::uint64_t blockEnd = std::min((block + 1) * BLOCK, static_cast<std::uint64_t>(c.size()));
    for (std::uint64_t k = j; k < blockEnd; ++k)
        if (!Inside(c[k], low, high))
            return k;
    if (leaves == 0)
        BuildTree();
    std::uint64_t node = leaves + block;
    while (node > 1 && !((node & 1) == 0 && NodeOutside(node + 1, low, high)))
        node >>= 1;
    if (node <= 1)
        return BAD_INDEX;
    node += 1;
    while (node < leaves)
        node = NodeOutside(2 * node, low, high) ? 2 * node : 2 * node + 1;
    const std::uint64_t first = (node - leaves) * BLOCK;
    for (std::uint64_t k = first; k < std::min(first + BLOCK, static_cast<std::uint64_t>(c.size())); ++k)
        if (!Inside(c[k], low, high))
            return k;
    return BAD_INDEX;
}

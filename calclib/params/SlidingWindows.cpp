#include "calclib/params/SlidingWindows.h"

#include <algorithm>
#include <cmath>

#include "calclib/params/VWindowIndex.h"
#include "calclib/params/VWindowWork.h"
#include "calclib/params/WindowSlide.h"

namespace
{

bool Overlap(std::uint64_t s, std::uint64_t e, std::uint64_t a, std::uint64_t b)
{
    return a <= e && s <= b;
}

// Points that leave and enter when [s, e] becomes [a, b].
std::uint64_t Changes(std::uint64_t s, std::uint64_t e, std::uint64_t a, std::uint64_t b)
{
    return (a > s ? a - s : s - a) + (b > e ? b - e : e - b);
}

} // namespace

float ValueAtRankDirect(std::span<const float> values, std::uint64_t a, std::uint64_t b, std::uint64_t k)
{
    std::vector<float> copy(values.begin() + static_cast<std::ptrdiff_t>(a),
                            values.begin() + static_cast<std::ptrdiff_t>(b) + 1);
    const auto rank = copy.begin() + static_cast<std::ptrdiff_t>(k);
    std::nth_element(copy.begin(), rank, copy.end(), RanksBefore);
    return *rank;
}

double SumOfSquaresDirect(std::span<const float> values, std::uint64_t a, std::uint64_t b, double mean)
{
    double sum = 0;
    for (std::uint64_t k = a; k <= b; ++k)
    {
        const double d = static_cast<double>(values[k]) - mean;
        sum += d * d;
    }
    return sum;
}

namespace
{
// Indices between the kept sums from the start of a jumping window.
constexpr std::uint64_t BLOCK = 64;

enum class VWindowMove
{
    Slide,
    Rebuild,
    FromStart
};

// The cheapest way from the last range [s, e] (when there is one) to [a, b]: a slide costs the points that
// change, a rebuild the range's points, a difference of sums from the start at most two blocks at each end.
VWindowMove ChooseMove(bool hasRange, std::uint64_t s, std::uint64_t e, std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t size = b - a + 1;
    const std::uint64_t bound = std::min(size, 4 * BLOCK);
    if (hasRange && Overlap(s, e, a, b) && Changes(s, e, a, b) <= bound)
        return VWindowMove::Slide;
    return size <= 4 * BLOCK ? VWindowMove::Rebuild : VWindowMove::FromStart;
}

// The total of the indices [0, k): the kept total of blocks[k / BLOCK] (blocks[j] holds [0, j·BLOCK), made as far
// as asked for) and the indices after it, each taken in by add.
template <class Total, class Add> Total TotalBefore(std::vector<Total>& blocks, std::uint64_t k, Add add)
{
    const std::uint64_t block = k / BLOCK;
    if (blocks.empty())
        blocks.emplace_back();
    while (blocks.size() <= block)
    {
        Total next = blocks.back();
        const std::uint64_t from = (blocks.size() - 1) * BLOCK;
        for (std::uint64_t j = from; j < from + BLOCK; ++j)
            add(next, j);
        blocks.push_back(next);
    }
    Total before = blocks[block];
    for (std::uint64_t j = block * BLOCK; j < k; ++j)
        add(before, j);
    return before;
}

// Moves the total of the last range [s, e] (when there is one) to [a, b] the cheapest way: add and remove take an
// index into or out of a total, subtract takes one total out of another.
template <class Total, class Add, class Remove, class Subtract>
void MoveTotal(Total& total, std::vector<Total>& blocks, bool hasRange, std::uint64_t s, std::uint64_t e,
               std::uint64_t a, std::uint64_t b, Add add, Remove remove, Subtract subtract)
{
    switch (ChooseMove(hasRange, s, e, a, b))
    {
    case VWindowMove::Slide:
        SlideIndices(
            s, e, a, b, [&](std::uint64_t k) { remove(total, k); }, [&](std::uint64_t k) { add(total, k); });
        break;
    case VWindowMove::Rebuild:
        total = Total{};
        for (std::uint64_t k = a; k <= b; ++k)
            add(total, k);
        break;
    case VWindowMove::FromStart:
        total = TotalBefore(blocks, b + 1, add);
        subtract(total, TotalBefore(blocks, a, add));
        break;
    }
}
} // namespace

std::uint64_t VCountWindow::Count(std::uint64_t a, std::uint64_t b, const std::function<bool(std::uint64_t)>& test)
{
    MoveTotal(
        count, blockCounts, hasRange, start, end, a, b,
        [&test](std::uint64_t& c, std::uint64_t k)
        {
            VWindowWork::Add(1);
            c += test(k) ? 1 : 0;
        },
        [&test](std::uint64_t& c, std::uint64_t k)
        {
            VWindowWork::Add(1);
            c -= test(k) ? 1 : 0;
        },
        [](std::uint64_t& c, std::uint64_t before) { c -= before; });
    hasRange = true;
    start = a;
    end = b;
    return count;
}

void VCountWindow::Reset()
{
    count = 0;
    hasRange = false;
    blockCounts.clear();
}

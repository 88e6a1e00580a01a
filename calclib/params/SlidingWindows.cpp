#include "calclib/params/SlidingWindows.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace
{

// Largest relative rounding error of one double operation.
constexpr double UNIT_ROUNDOFF = std::numeric_limits<double>::epsilon() / 2;
// Largest relative error of a slid sum of squares against the exact one; the direct sum of a window of up to
// a million points is itself within about 1e-10 of the exact one, so both agree within 1e-9.
constexpr double SLID_SUM_TOLERANCE = 1e-10;

bool Overlap(std::uint64_t s, std::uint64_t e, std::uint64_t a, std::uint64_t b)
{
    return a <= e && s <= b;
}

// Points that leave and enter when [s, e] becomes [a, b].
std::uint64_t Changes(std::uint64_t s, std::uint64_t e, std::uint64_t a, std::uint64_t b)
{
    return (a > s ? a - s : s - a) + (b > e ? b - e : e - b);
}

// Moves an overlapping window from [s, e] to [a, b]: leave for each index that drops out, then enter for each
// new one.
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

// SlideIndices with the values at the indices.
template <class Leave, class Enter>
void Slide(std::span<const float> values, std::uint64_t s, std::uint64_t e, std::uint64_t a, std::uint64_t b,
           Leave leave, Enter enter)
{
    SlideIndices(
        s, e, a, b, [&](std::uint64_t k) { leave(values[k]); }, [&](std::uint64_t k) { enter(values[k]); });
}

// A key whose unsigned order is that of RanksBefore, except that -0 ranks just below +0: negative numbers
// have their bits inverted, others their sign bit set, and every NaN the largest key.
std::uint32_t RankKey(float value)
{
    if (std::isnan(value))
        return std::numeric_limits<std::uint32_t>::max();
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

float ValueOfKey(std::uint32_t key)
{
    return std::bit_cast<float>((key & 0x80000000u) != 0 ? key & 0x7FFFFFFFu : ~key);
}

// The first place whose key is not below key (Below = less) or above it (Below = less or equal), by halving
// with a conditional move rather than a branch.
template <class Below> std::size_t Bound(const std::vector<std::uint32_t>& keys, std::uint32_t key, Below below)
{
    if (keys.empty())
        return 0;
    const std::uint32_t* base = keys.data();
    std::size_t n = keys.size();
    while (n > 1)
    {
        const std::size_t half = n / 2;
        base = below(base[half], key) ? base + half : base;
        n -= half;
    }
    return static_cast<std::size_t>(base - keys.data()) + (below(*base, key) ? 1 : 0);
}

std::size_t LowerBound(const std::vector<std::uint32_t>& keys, std::uint32_t key)
{
    return Bound(keys, key, [](std::uint32_t x, std::uint32_t y) { return x < y; });
}

std::size_t UpperBound(const std::vector<std::uint32_t>& keys, std::uint32_t key)
{
    return Bound(keys, key, [](std::uint32_t x, std::uint32_t y) { return x <= y; });
}

} // namespace

bool RanksBefore(float x, float y)
{
    return x < y || (!std::isnan(x) && std::isnan(y));
}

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

float VSortedWindow::ValueAtRank(std::span<const float> values, std::uint64_t a, std::uint64_t b, std::uint64_t k)
{
    // Each point that enters or leaves shifts the sorted window: a slide pays off for a few points only, about
    // as many as the logarithm of the window, against the sort that a direct answer and the slide after it cost.
    const std::uint64_t worthSliding = std::max<std::uint64_t>(2, std::bit_width(b - a + 1));
    const bool slides = hasRange && Overlap(start, end, a, b) && Changes(start, end, a, b) <= worthSliding;
    hasRange = true;
    if (!slides)
    {
        built = false;
        start = a;
        end = b;
        return ValueAtRankDirect(values, a, b, k);
    }
    bool consistent = built;
    if (built && a == start + 1 && b == end + 1)
        consistent = Replace(values[start], values[b]);
    else if (built)
    {
        Slide(
            values, start, end, a, b,
            [this, &consistent](float v)
            {
                if (consistent)
                    consistent = Erase(v);
            },
            [this](float v) { Insert(v); });
    }
    // First slide after a direct answer, or a window whose values changed behind its back: sort afresh.
    if (!consistent)
    {
        sorted.resize(b - a + 1);
        std::transform(values.begin() + static_cast<std::ptrdiff_t>(a),
                       values.begin() + static_cast<std::ptrdiff_t>(b) + 1, sorted.begin(), RankKey);
        std::sort(sorted.begin(), sorted.end());
        built = true;
    }
    start = a;
    end = b;
    return ValueOfKey(sorted[k]);
}

void VSortedWindow::Reset()
{
    sorted.clear();
    built = false;
    hasRange = false;
}

bool VSortedWindow::Replace(float leaving, float entering)
{
    // One shift of the keys between the two places instead of an erase and an insert.
    const std::uint32_t out = RankKey(leaving);
    const std::uint32_t in = RankKey(entering);
    const std::size_t from = LowerBound(sorted, out);
    if (from == sorted.size() || sorted[from] != out)
        return false;
    const std::size_t to = UpperBound(sorted, in);
    const auto keys = sorted.begin();
    if (to > from)
    {
        std::move(keys + static_cast<std::ptrdiff_t>(from) + 1, keys + static_cast<std::ptrdiff_t>(to),
                  keys + static_cast<std::ptrdiff_t>(from));
        sorted[to - 1] = in;
    }
    else
    {
        std::move_backward(keys + static_cast<std::ptrdiff_t>(to), keys + static_cast<std::ptrdiff_t>(from),
                           keys + static_cast<std::ptrdiff_t>(from) + 1);
        sorted[to] = in;
    }
    return true;
}

void VSortedWindow::Insert(float value)
{
    const std::uint32_t key = RankKey(value);
    sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(UpperBound(sorted, key)), key);
}

bool VSortedWindow::Erase(float value)
{
    const std::uint32_t key = RankKey(value);
    const std::size_t found = LowerBound(sorted, key);
    if (found == sorted.size() || sorted[found] != key)
        return false;
    sorted.erase(sorted.begin() + static_cast<std::ptrdiff_t>(found));
    return true;
}

double VDeviationWindow::SumOfSquares(std::span<const float> values, std::uint64_t a, std::uint64_t b, double mean)
{
    if (!std::isfinite(mean))
        return SumOfSquaresDirect(values, a, b, mean);
    const std::uint64_t size = b - a + 1;
    if (built && Overlap(start, end, a, b) && Changes(start, end, a, b) <= size)
    {
        Slide(
            values, start, end, a, b, [this](float v) { Add(v, -1); }, [this](float v) { Add(v, 1); });
        start = a;
        end = b;
        if (nonFinite != 0)
            return SumOfSquaresDirect(values, a, b, mean);
        const double n = static_cast<double>(size);
        const double d = mean - reference;
        const double shift = n * d * d;
        const double sum = sum2 - 2 * d * sum1 + shift;
        // The error of the sums, that of the per-point terms (each within 3 roundings of its exact square) and
        // that of the formula above, with room to spare.
        const double bound = error2 + 2 * std::fabs(d) * error1 +
                             8 * UNIT_ROUNDOFF * (std::fabs(sum2) + 2 * std::fabs(d * sum1) + shift);
        if (std::isfinite(sum) && std::isfinite(bound) && sum >= 0 && bound <= SLID_SUM_TOLERANCE * sum)
            return sum;
    }
    Rebuild(values, a, b, mean);
    return nonFinite == 0 ? sum2 : SumOfSquaresDirect(values, a, b, mean);
}

void VDeviationWindow::Reset()
{
    built = false;
}

void VDeviationWindow::Add(float value, double sign)
{
    if (!std::isfinite(value))
    {
        nonFinite = sign > 0 ? nonFinite + 1 : nonFinite - 1;
        return;
    }
    // A point leaves with the very terms it entered with, so only the rounding of the sums accumulates.
    const double t1 = static_cast<double>(value) - reference;
    const double t2 = t1 * t1;
    sum1 += sign * t1;
    sum2 += sign * t2;
    error1 += UNIT_ROUNDOFF * std::fabs(sum1);
    error2 += UNIT_ROUNDOFF * std::fabs(sum2);
}

void VDeviationWindow::Rebuild(std::span<const float> values, std::uint64_t a, std::uint64_t b, double mean)
{
    // With the reference at the mean, sum2 is the direct sum of the squares, term by term in the same order.
    reference = mean;
    sum1 = 0;
    sum2 = 0;
    error1 = 0;
    error2 = 0;
    nonFinite = 0;
    for (std::uint64_t k = a; k <= b; ++k)
        Add(values[k], 1);
    built = true;
    start = a;
    end = b;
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

double VExactSumWindow::Sum(std::span<const float> values, std::uint64_t a, std::uint64_t b)
{
    MoveTotal(
        sum, blockSums, hasRange, start, end, a, b, [values](VExactSum& s, std::uint64_t k) { s.Add(values[k]); },
        [values](VExactSum& s, std::uint64_t k) { s.Remove(values[k]); },
        [](VExactSum& s, const VExactSum& before) { s.Remove(before); });
    hasRange = true;
    start = a;
    end = b;
    return sum.Get();
}

void VExactSumWindow::Reset()
{
    sum.Clear();
    hasRange = false;
    blockSums.clear();
}

std::uint64_t VCountWindow::Count(std::uint64_t a, std::uint64_t b, const std::function<bool(std::uint64_t)>& test)
{
    MoveTotal(
        count, blockCounts, hasRange, start, end, a, b,
        [&test](std::uint64_t& c, std::uint64_t k) { c += test(k) ? 1 : 0; },
        [&test](std::uint64_t& c, std::uint64_t k) { c -= test(k) ? 1 : 0; },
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

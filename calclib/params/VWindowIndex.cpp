#include "calclib/params/VWindowIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "calclib/params/VWindowWork.h"

namespace
{
// Points of a block of the kept sums, moments and extremes: a window costs at most about this many points at each
// end beside the nodes of the trees.
constexpr std::uint64_t BLOCK = 16;
// Points by which a window may differ from the last for its sum to be moved rather than taken from the blocks.
constexpr std::uint64_t SLIDE = 4;
constexpr float NONE = std::numeric_limits<float>::quiet_NaN();

using VMoments = VWindowIndex::VMoments;
using VExtremes = VWindowIndex::VExtremes;

// A key whose unsigned order is that of RanksBefore, except that -0 ranks just below +0: negative numbers have their
// bits inverted, others their sign bit set, and every NaN the largest key.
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

VMoments MomentsOf(float value)
{
    VMoments point;
    if (std::isnan(value))
        point.nans = 1;
    else if (std::isinf(value))
        (value > 0 ? point.positiveInfinities : point.negativeInfinities) = 1;
    else
    {
        point.count = 1;
        point.mean = value;
    }
    return point;
}

// The moments of two parts together: the pairwise update, which keeps the deviations about the parts' own means and
// so loses nothing to a mean far from 0.
VMoments Join(const VMoments& x, const VMoments& y)
{
    VMoments both;
    both.nans = x.nans + y.nans;
    both.positiveInfinities = x.positiveInfinities + y.positiveInfinities;
    both.negativeInfinities = x.negativeInfinities + y.negativeInfinities;
    both.count = x.count + y.count;
    if (y.count == 0)
    {
        both.mean = x.mean;
        both.squares = x.squares;
    }
    else if (x.count == 0)
    {
        both.mean = y.mean;
        both.squares = y.squares;
    }
    else
    {
        const double delta = y.mean - x.mean;
        both.mean = x.mean + delta * (y.count / both.count);
        both.squares = x.squares + y.squares + delta * delta * (x.count * y.count / both.count);
    }
    return both;
}

VExtremes ExtremesOf(float value)
{
    return {value, value, std::fabs(value)};
}

// The earlier of equals wins; a NaN is no candidate.
float Smaller(float x, float y)
{
    return std::isnan(x) || y < x ? y : x;
}

float Larger(float x, float y)
{
    return std::isnan(x) || y > x ? y : x;
}

VExtremes Join(const VExtremes& x, const VExtremes& y)
{
    return {Smaller(x.smallest, y.smallest), Larger(x.largest, y.largest),
            Smaller(x.smallestMagnitude, y.smallestMagnitude)};
}

// A tree over the blocks of the values, its leaves from leaves on.
template <class Node, class OfPoint>
std::vector<Node> MakeTree(std::span<const float> values, std::uint64_t leaves, Node none, OfPoint ofPoint)
{
    std::vector<Node> tree(2 * leaves, none);
    for (std::uint64_t k = 0; k < values.size(); ++k)
    {
        Node& leaf = tree[leaves + k / BLOCK];
        leaf = Join(leaf, ofPoint(values[k]));
    }
    for (std::uint64_t j = leaves - 1; j > 0; --j)
        tree[j] = Join(tree[2 * j], tree[2 * j + 1]);
    VWindowWork::Add(values.size() + leaves);
    return tree;
}

// The values of [a, b] joined in order: the points before the first whole block and after the last one, and the
// nodes of the tree that cover the whole blocks between.
template <class Node, class OfPoint>
Node Fold(const std::vector<Node>& tree, std::uint64_t leaves, std::span<const float> values, std::uint64_t a,
          std::uint64_t b, Node none, OfPoint ofPoint)
{
    const std::uint64_t firstBlock = (a + BLOCK - 1) / BLOCK;
    const std::uint64_t endBlock = (b + 1) / BLOCK;
    Node left = none;
    if (firstBlock >= endBlock)
    {
        for (std::uint64_t k = a; k <= b; ++k)
            left = Join(left, ofPoint(values[k]));
        VWindowWork::Add(b - a + 1);
        return left;
    }
    std::uint64_t visited = 0;
    for (std::uint64_t k = a; k < firstBlock * BLOCK; ++k, ++visited)
        left = Join(left, ofPoint(values[k]));
    Node middleLeft = none;
    Node middleRight = none;
    for (std::uint64_t l = firstBlock + leaves, r = endBlock + leaves; l < r; l /= 2, r /= 2)
    {
        if ((l & 1) != 0)
        {
            middleLeft = Join(middleLeft, tree[l++]);
            ++visited;
        }
        if ((r & 1) != 0)
        {
            middleRight = Join(tree[--r], middleRight);
            ++visited;
        }
    }
    left = Join(left, Join(middleLeft, middleRight));
    for (std::uint64_t k = endBlock * BLOCK; k <= b; ++k, ++visited)
        left = Join(left, ofPoint(values[k]));
    VWindowWork::Add(visited);
    return left;
}

std::uint64_t BlocksOf(std::uint64_t n)
{
    return std::max<std::uint64_t>(1, std::bit_ceil((n + BLOCK - 1) / BLOCK));
}

std::optional<float> Found(float value)
{
    return std::isnan(value) ? std::nullopt : std::optional<float>(value);
}
} // namespace

bool RanksBefore(float x, float y)
{
    return x < y || (!std::isnan(x) && std::isnan(y));
}

void VWindowIndex::Follow(std::span<const float> values)
{
    if (values.data() == madeOf && values.size() == madeOfSize)
        return;
    Reset();
    madeOf = values.data();
    madeOfSize = values.size();
}

void VWindowIndex::MakeSums(std::span<const float> values)
{
    const std::uint64_t n = values.size();
    blockSums.assign(n / BLOCK + 1, VExactSum{});
    VExactSum running;
    for (std::uint64_t k = 0; k < n; ++k)
    {
        running.Add(values[k]);
        if ((k + 1) % BLOCK == 0)
            blockSums[(k + 1) / BLOCK] = running;
    }
    VWindowWork::Add(n);
}

VExactSum VWindowIndex::SumBefore(std::span<const float> values, std::uint64_t k) const
{
    // From the nearer kept sum: at most half a block of points.
    const std::uint64_t block = k / BLOCK;
    const bool fromAbove = k - block * BLOCK > BLOCK / 2 && block + 1 < blockSums.size();
    VExactSum sum = blockSums[fromAbove ? block + 1 : block];
    if (fromAbove)
        for (std::uint64_t j = k; j < (block + 1) * BLOCK; ++j)
            sum.Remove(values[j]);
    else
        for (std::uint64_t j = block * BLOCK; j < k; ++j)
            sum.Add(values[j]);
    VWindowWork::Add(1 + (fromAbove ? (block + 1) * BLOCK - k : k - block * BLOCK));
    return sum;
}

double VWindowIndex::Sum(std::span<const float> values, std::uint64_t a, std::uint64_t b)
{
    Follow(values);
    if (blockSums.empty())
        MakeSums(values);
    const auto distance = [](std::uint64_t x, std::uint64_t y) { return x > y ? x - y : y - x; };
    const std::uint64_t moved = distance(a, lastStart) + distance(b, lastEnd);
    if (hasLast && a <= lastEnd && lastStart <= b && moved <= SLIDE)
    {
        for (std::uint64_t k = lastStart; k < a; ++k)
            lastSum.Remove(values[k]);
        for (std::uint64_t k = a; k < lastStart; ++k)
            lastSum.Add(values[k]);
        for (std::uint64_t k = b + 1; k <= lastEnd; ++k)
            lastSum.Remove(values[k]);
        for (std::uint64_t k = lastEnd + 1; k <= b; ++k)
            lastSum.Add(values[k]);
        VWindowWork::Add(1 + moved);
    }
    else
    {
        lastSum = SumBefore(values, b + 1);
        lastSum.Remove(SumBefore(values, a));
    }
    hasLast = true;
    lastStart = a;
    lastEnd = b;
    return lastSum.Get();
}

void VWindowIndex::MakeMoments(std::span<const float> values)
{
    leaves = BlocksOf(values.size());
    moments = MakeTree(values, leaves, VMoments{}, MomentsOf);
}

double VWindowIndex::SumOfSquares(std::span<const float> values, std::uint64_t a, std::uint64_t b, double mean)
{
    Follow(values);
    if (moments.empty())
        MakeMoments(values);
    const VMoments m = Fold(moments, leaves, values, a, b, VMoments{}, MomentsOf);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (std::isnan(mean) || m.nans > 0)
        return nan;
    if (std::isinf(mean))
        return (mean > 0 ? m.positiveInfinities : m.negativeInfinities) > 0 ? nan : infinity;
    if (m.positiveInfinities + m.negativeInfinities > 0)
        return infinity;
    const double d = m.mean - mean;
    return m.squares + m.count * d * d;
}

void VWindowIndex::MakeExtremes(std::span<const float> values)
{
    leaves = BlocksOf(values.size());
    extremes = MakeTree(values, leaves, VExtremes{NONE, NONE, NONE}, ::ExtremesOf);
}

VWindowIndex::VExtremes VWindowIndex::ExtremesOf(std::span<const float> values, std::uint64_t a, std::uint64_t b)
{
    Follow(values);
    if (extremes.empty())
        MakeExtremes(values);
    return Fold(extremes, leaves, values, a, b, VExtremes{NONE, NONE, NONE}, ::ExtremesOf);
}

std::optional<float> VWindowIndex::Smallest(std::span<const float> values, std::uint64_t a, std::uint64_t b)
{
    return Found(ExtremesOf(values, a, b).smallest);
}

std::optional<float> VWindowIndex::Largest(std::span<const float> values, std::uint64_t a, std::uint64_t b)
{
    return Found(ExtremesOf(values, a, b).largest);
}

std::optional<float> VWindowIndex::SmallestMagnitude(std::span<const float> values, std::uint64_t a, std::uint64_t b)
{
    return Found(ExtremesOf(values, a, b).smallestMagnitude);
}

std::uint64_t VWindowIndex::VLevel::Ones(std::uint64_t k) const
{
    const std::uint64_t below = k % 64 == 0 ? 0 : bits[k / 64] & ((std::uint64_t{1} << (k % 64)) - 1);
    return onesBefore[k / 64] + static_cast<std::uint64_t>(std::popcount(below));
}

void VWindowIndex::MakeRanks(std::span<const float> values)
{
    const std::uint64_t n = values.size();
    std::vector<std::uint32_t> codes(n);
    std::transform(values.begin(), values.end(), codes.begin(), RankKey);
    keys = codes;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (std::uint32_t& code : codes)
        code = static_cast<std::uint32_t>(std::lower_bound(keys.begin(), keys.end(), code) - keys.begin());
    const int height = keys.size() > 1 ? std::bit_width(keys.size() - 1) : 0;
    levels.assign(static_cast<std::size_t>(height), VLevel{});
    for (int level = 0; level < height; ++level)
    {
        const int bit = height - 1 - level;
        VLevel& row = levels[static_cast<std::size_t>(level)];
        row.bits.assign(n / 64 + 1, 0);
        row.onesBefore.assign(n / 64 + 1, 0);
        for (std::uint64_t k = 0; k < n; ++k)
            if (((codes[k] >> bit) & 1u) != 0)
                row.bits[k / 64] |= std::uint64_t{1} << (k % 64);
        for (std::uint64_t w = 0; w + 1 < row.bits.size(); ++w)
            row.onesBefore[w + 1] = row.onesBefore[w] + static_cast<std::uint64_t>(std::popcount(row.bits[w]));
        // The codes of the next level: those with a 0 here first, each part in its order.
        const auto ones = std::stable_partition(codes.begin(), codes.end(),
                                                [bit](std::uint32_t code) { return ((code >> bit) & 1u) == 0; });
        row.zeros = static_cast<std::uint64_t>(ones - codes.begin());
    }
    ranksMade = true;
    // The sort, and a pass over the points for each level.
    VWindowWork::Add(n * static_cast<std::uint64_t>(std::bit_width(n) + height));
}

float VWindowIndex::ValueAtRank(std::span<const float> values, std::uint64_t a, std::uint64_t b, std::uint64_t k)
{
    Follow(values);
    if (!ranksMade)
        MakeRanks(values);
    std::uint64_t l = a;
    std::uint64_t r = b + 1;
    std::uint32_t code = 0;
    for (std::size_t level = 0; level < levels.size(); ++level)
    {
        const VLevel& row = levels[level];
        const std::uint64_t onesLeft = row.Ones(l);
        const std::uint64_t onesRight = row.Ones(r);
        const std::uint64_t zerosInside = (r - onesRight) - (l - onesLeft);
        if (k < zerosInside)
        {
            l -= onesLeft;
            r -= onesRight;
        }
        else
        {
            k -= zerosInside;
            l = row.zeros + onesLeft;
            r = row.zeros + onesRight;
            code |= 1u << (levels.size() - 1 - level);
        }
    }
    VWindowWork::Add(1 + levels.size());
    return ValueOfKey(keys[code]);
}

void VWindowIndex::Reset()
{
    *this = VWindowIndex{};
}

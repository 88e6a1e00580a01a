#include "calclib/params/VWindowIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "calclib/params/VWindowWork.h"
#include "calclib/params/WindowSlide.h"

namespace
{
// Points of a block of the kept sums, moments and extremes: a window costs at most about this many points at each
// end beside the nodes of the trees.
constexpr std::uint64_t BLOCK = 16;
// Points by which a window may differ from the last for its sum to be moved rather than taken from the blocks.
constexpr std::uint64_t SLIDE = 4;
constexpr float NONE = std::numeric_limits<float>::quiet_NaN();
// The longest window of ranks kept sorted while it moves, and the longest that jumps and is taken directly.
constexpr std::uint64_t SORTED_WINDOW = 1024;
constexpr std::uint64_t DIRECT_WINDOW = 32;
// Half an ulp of 1 in double: the largest relative rounding of one step.
constexpr double UNIT = std::numeric_limits<double>::epsilon() / 2;
// The part of a moved sum of squares its error bound may reach before the window is taken from the tree again.
constexpr double PRECISION = 1e-11;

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

float Term(float value, bool magnitude)
{
    return magnitude ? std::fabs(value) : value;
}

// The first place of the ascending keys whose key is not below key (Below = less) or above it (Below = less or
// equal), by halving with a conditional move rather than a branch, which keys of noise would defeat.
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

// Takes the key of leaving out of the sorted keys and puts that of entering in, with one shift of the keys between
// their places; nothing when the keys hold no such key (values changed without a Reset).
void Replace(std::vector<std::uint32_t>& sorted, float leaving, float entering)
{
    const std::uint32_t out = RankKey(leaving);
    const std::uint32_t in = RankKey(entering);
    const std::size_t from = LowerBound(sorted, out);
    if (from == sorted.size() || sorted[from] != out)
        return;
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
}

// The work of sorting the keys of a window of size points.
std::uint64_t SortCost(std::uint64_t size)
{
    return size * static_cast<std::uint64_t>(std::bit_width(size));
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

bool VWindowIndex::VLastWindow::Near(std::uint64_t a, std::uint64_t b, std::uint64_t slide) const
{
    return held && a <= end && start <= b && Moved(a, b) <= slide;
}

std::uint64_t VWindowIndex::VLastWindow::Moved(std::uint64_t a, std::uint64_t b) const
{
    return (a > start ? a - start : start - a) + (b > end ? b - end : end - b);
}

VExactSum VWindowIndex::VSums::Before(std::span<const float> values, std::uint64_t k, bool magnitudes) const
{
    // From the nearer kept sum: at most half a block of points.
    const std::uint64_t block = k / BLOCK;
    const bool fromAbove = k - block * BLOCK > BLOCK / 2 && block + 1 < sums.size();
    VExactSum sum = sums[fromAbove ? block + 1 : block];
    if (fromAbove)
        for (std::uint64_t j = k; j < (block + 1) * BLOCK; ++j)
            sum.Remove(Term(values[j], magnitudes));
    else
        for (std::uint64_t j = block * BLOCK; j < k; ++j)
            sum.Add(Term(values[j], magnitudes));
    VWindowWork::Add(1 + (fromAbove ? (block + 1) * BLOCK - k : k - block * BLOCK));
    return sum;
}

double VWindowIndex::VSums::Sum(std::span<const float> values, std::uint64_t a, std::uint64_t b, bool magnitudes)
{
    if (sums.empty())
    {
        const std::uint64_t n = values.size();
        sums.assign(n / BLOCK + 1, VExactSum{});
        VExactSum running;
        for (std::uint64_t k = 0; k < n; ++k)
        {
            running.Add(Term(values[k], magnitudes));
            if ((k + 1) % BLOCK == 0)
                sums[(k + 1) / BLOCK] = running;
        }
        VWindowWork::Add(n);
    }
    const bool near = window.Near(a, b, SLIDE);
    if (near)
        VWindowWork::Add(1 + window.Moved(a, b));
    if (near && doubleHeld && MoveDouble(values, a, b, magnitudes))
    {
        window = {a, b, true};
        return exactDouble;
    }
    if (near && !doubleHeld)
        SlideIndices(
            window.start, window.end, a, b, [&](std::uint64_t k) { last.Remove(Term(values[k], magnitudes)); },
            [&](std::uint64_t k) { last.Add(Term(values[k], magnitudes)); });
    else
    {
        last = Before(values, b + 1, magnitudes);
        last.Remove(Before(values, a, magnitudes));
    }
    window = {a, b, true};
    exactDouble = last.Get(&doubleHeld);
    return exactDouble;
}

bool VWindowIndex::VSums::MoveDouble(std::span<const float> values, std::uint64_t a, std::uint64_t b, bool magnitudes)
{
    // Each step is checked by the error of the two-sum, which is 0 exactly when the step did not round; a value
    // that is not a number or infinite leaves a NaN error.
    double sum = exactDouble;
    bool exact = true;
    const auto step = [&](double term)
    {
        const double next = sum + term;
        const double taken = next - sum;
        const double error = (sum - (next - taken)) + (term - taken);
        exact = exact && error == 0;
        sum = next;
    };
    SlideIndices(
        window.start, window.end, a, b, [&](std::uint64_t k) { step(-static_cast<double>(Term(values[k], magnitudes))); },
        [&](std::uint64_t k) { step(Term(values[k], magnitudes)); });
    if (exact)
        exactDouble = sum;
    return exact;
}

double VWindowIndex::Sum(std::span<const float> values, std::uint64_t a, std::uint64_t b)
{
    Follow(values);
    return plainSums.Sum(values, a, b, false);
}

double VWindowIndex::SumOfMagnitudes(std::span<const float> values, std::uint64_t a, std::uint64_t b)
{
    Follow(values);
    return magnitudeSums.Sum(values, a, b, true);
}

void VWindowIndex::MakeMoments(std::span<const float> values)
{
    leaves = BlocksOf(values.size());
    moments = MakeTree(values, leaves, VMoments{}, MomentsOf);
}

void VWindowIndex::VSquares::Take(float value, double sign)
{
    const auto count = [sign](std::uint32_t& kind) { kind = sign > 0 ? kind + 1 : kind - 1; };
    if (std::isnan(value))
        count(counts.nans);
    else if (std::isinf(value))
        count(value > 0 ? counts.positiveInfinities : counts.negativeInfinities);
    else
    {
        // A point leaves with the very terms it entered with, so only the roundings of the sums accumulate; those
        // of the terms in the window are bounded with the answer.
        const double d = static_cast<double>(value) - reference;
        counts.count += sign;
        deviations += sign * d;
        squares += sign * d * d;
        deviationsError += UNIT * std::fabs(deviations);
        squaresError += UNIT * std::fabs(squares);
    }
}

double VWindowIndex::VSquares::About(double mean, double* bound) const
{
    const double d = mean - reference;
    const double shift = 2 * d * deviations;
    const double spread = counts.count * d * d;
    // The terms in the window are each within three roundings of their exact values, the formula within a few.
    *bound =
        squaresError + 2 * std::fabs(d) * deviationsError + 8 * UNIT * (std::fabs(squares) + std::fabs(shift) + spread);
    return squares - shift + spread;
}

void VWindowIndex::StartSquares(std::span<const float> values, std::uint64_t a, std::uint64_t b)
{
    if (moments.empty())
        MakeMoments(values);
    const VMoments m = Fold(moments, leaves, values, a, b, VMoments{}, MomentsOf);
    // About the window's own mean the deviations sum to the rounding of that mean, and the squares carry the
    // roundings of the pairwise joins.
    const double joins = static_cast<double>(std::bit_width(static_cast<std::uint64_t>(m.count)) + 2);
    lastSquares.counts = m;
    lastSquares.reference = m.mean;
    lastSquares.deviations = 0;
    lastSquares.squares = m.squares;
    lastSquares.deviationsError = joins * UNIT * m.count * std::fabs(m.mean);
    lastSquares.squaresError = joins * UNIT * m.squares;
    lastSquares.window = {a, b, true};
}

bool VWindowIndex::MoveSquares(std::span<const float> values, std::uint64_t a, std::uint64_t b)
{
    Follow(values);
    if (!lastSquares.window.Near(a, b, SLIDE))
    {
        StartSquares(values, a, b);
        return false;
    }
    VWindowWork::Add(1 + lastSquares.window.Moved(a, b));
    SlideIndices(
        lastSquares.window.start, lastSquares.window.end, a, b,
        [&](std::uint64_t k) { lastSquares.Take(values[k], -1); },
        [&](std::uint64_t k) { lastSquares.Take(values[k], 1); });
    lastSquares.window = {a, b, true};
    return true;
}

double VWindowIndex::SquaresAbout(std::span<const float> values, std::uint64_t a, std::uint64_t b, double mean,
                                  bool moved)
{
    double bound = 0;
    double squares = lastSquares.About(mean, &bound);
    if (moved && std::isfinite(mean) && bound > PRECISION * squares)
    {
        StartSquares(values, a, b);
        squares = lastSquares.About(mean, &bound);
    }
    return squares;
}

double VWindowIndex::SumOfSquares(std::span<const float> values, std::uint64_t a, std::uint64_t b, double mean)
{
    const bool moved = MoveSquares(values, a, b);
    const double squares = SquaresAbout(values, a, b, mean, moved);
    const VMoments& m = lastSquares.counts;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (std::isnan(mean) || m.nans > 0)
        return nan;
    if (std::isinf(mean))
        return (mean > 0 ? m.positiveInfinities : m.negativeInfinities) > 0 ? nan : infinity;
    if (m.positiveInfinities + m.negativeInfinities > 0)
        return infinity;
    return squares;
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

float VWindowIndex::RankFromMatrix(std::uint64_t a, std::uint64_t b, std::uint64_t k) const
{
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

float VWindowIndex::ValueAtRank(std::span<const float> values, std::uint64_t a, std::uint64_t b, std::uint64_t k)
{
    Follow(values);
    if (!budgetSet)
    {
        // As much as sorting the series would cost, which making the wavelet matrix does.
        directBudget = values.size() * static_cast<std::uint64_t>(std::bit_width(values.size()));
        budgetSet = true;
    }
    const std::uint64_t size = b - a + 1;
    const bool same = lastRanks.held && a == lastRanks.start && b == lastRanks.end && k == lastRank;
    // A window near the last is moved while its keys are held sorted; sorting them afresh after a jump draws on the
    // work left for windows that jump, so that jumps and slides in turn come to the wavelet matrix too.
    const bool near =
        size <= SORTED_WINDOW && lastRanks.Near(a, b, SLIDE) && (sortedHeld || SortCost(size) <= DirectWorkLeft());
    float answer = 0;
    if (same)
    {
        // A car that stands asks for one window again and again.
        VWindowWork::Add(1);
        return lastAnswer;
    }
    if (near)
        answer = FromSorted(values, a, b, k);
    else
    {
        sortedHeld = false;
        answer = JumpingRank(values, a, b, k);
    }
    lastRanks = {a, b, true};
    lastRank = k;
    lastAnswer = answer;
    return answer;
}

float VWindowIndex::FromSorted(std::span<const float> values, std::uint64_t a, std::uint64_t b, std::uint64_t k)
{
    const std::uint64_t size = b - a + 1;
    if (sortedHeld)
    {
        // Each point that leaves or enters is found by halving and moves the keys after it.
        VWindowWork::Add(1 + lastRanks.Moved(a, b) * (static_cast<std::uint64_t>(std::bit_width(size)) + size / 64));
        if (a == lastRanks.start + 1 && b == lastRanks.end + 1)
            Replace(sortedKeys, values[lastRanks.start], values[b]);
        else
            SlideIndices(
                lastRanks.start, lastRanks.end, a, b,
                [&](std::uint64_t j)
                {
                    // Values changed without a Reset may have no key here: nothing to take then.
                    const std::uint32_t key = RankKey(values[j]);
                    const std::size_t at = LowerBound(sortedKeys, key);
                    if (at < sortedKeys.size() && sortedKeys[at] == key)
                        sortedKeys.erase(sortedKeys.begin() + static_cast<std::ptrdiff_t>(at));
                },
                [&](std::uint64_t j)
                {
                    const std::uint32_t key = RankKey(values[j]);
                    sortedKeys.insert(sortedKeys.begin() + static_cast<std::ptrdiff_t>(UpperBound(sortedKeys, key)),
                                      key);
                });
    }
    else
    {
        // The second window of a run: sorted once, then moved.
        directBudget -= SortCost(size);
        KeysOf(values, a, b);
        std::sort(sortedKeys.begin(), sortedKeys.end());
        sortedHeld = true;
        VWindowWork::Add(SortCost(size));
    }
    return ValueOfKey(sortedKeys[k]);
}

float VWindowIndex::JumpingRank(std::span<const float> values, std::uint64_t a, std::uint64_t b, std::uint64_t k)
{
    // Its own points while they are few, or while the points taken so far stay below what the wavelet matrix
    // costs to make, else the matrix.
    const std::uint64_t size = b - a + 1;
    if (size <= DIRECT_WINDOW || size <= DirectWorkLeft())
    {
        directBudget -= std::min(directBudget, size);
        KeysOf(values, a, b);
        const auto rank = sortedKeys.begin() + static_cast<std::ptrdiff_t>(k);
        std::nth_element(sortedKeys.begin(), rank, sortedKeys.end());
        VWindowWork::Add(size);
        return ValueOfKey(*rank);
    }
    if (!ranksMade)
        MakeRanks(values);
    return RankFromMatrix(a, b, k);
}

std::uint64_t VWindowIndex::DirectWorkLeft() const
{
    return ranksMade ? 0 : directBudget;
}

void VWindowIndex::KeysOf(std::span<const float> values, std::uint64_t a, std::uint64_t b)
{
    sortedKeys.resize(b - a + 1);
    std::transform(values.begin() + static_cast<std::ptrdiff_t>(a), values.begin() + static_cast<std::ptrdiff_t>(b) + 1,
                   sortedKeys.begin(), RankKey);
}

void VWindowIndex::Reset()
{
    *this = VWindowIndex{};
}

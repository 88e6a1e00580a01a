#pragma once

// Windows over an index range [start, end] of a float array that follow the range from call to call: a caller
// that moves a window along a ride pays for the points that leave and enter it, not for the whole window.
// A window holds nothing of its own about the array but the values it took; whoever changes the array calls
// Reset, or the window answers for the old values.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "baselib/numeric/VExactSum.h"

// Order of the values of a window: numbers ascending, every not-a-number after all of them (and equal among
// themselves), so that a window with a NaN still has a well-defined rank of each value.
bool RanksBefore(float x, float y);

// The value of a given rank among values[a..b].
class VSortedWindow
{
public:
    // Rank k (0 = smallest, k <= b - a) in the order of RanksBefore; the caller has checked a <= b < size.
    // A range that differs from the previous one by a few points (about the logarithm of its length) slides the
    // window; another range is answered by a partial sort of a copy, and only the call after it, if it slides,
    // builds the sorted window: no range costs much more than its own points, however far it lies from the last.
    float ValueAtRank(std::span<const float> values, std::uint64_t a, std::uint64_t b, std::uint64_t k);
    void Reset();

private:
    void Insert(float value);
    // false when the window holds no such value: it no longer matches the array.
    bool Erase(float value);
    // Erase of leaving and Insert of entering in one pass; false as Erase.
    bool Replace(float leaving, float entering);

    // values[start..end] as rank keys (RankKey in the .cpp), ascending, when built. Unsigned keys let the
    // searches run without branches on the data, which is what the window spends its time on.
    std::vector<std::uint32_t> sorted;
    bool built = false;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool hasRange = false;
};

// Sum of (value - mean)² over values[a..b] for any mean, from running sums of the values shifted by a
// reference K: S1 = sum of (v - K), S2 = sum of (v - K)², so that the sum about m is S2 - 2 d S1 + n d²
// with d = m - K. Each update adds a rounding error to the sums; their bound is kept beside them, and
// whenever it exceeds 1e-10 of the result (cancellation: a spike that left the window, a mean far from K,
// long drift) the sums are taken afresh with K = m, which gives exactly the direct sum of the squares.
class VDeviationWindow
{
public:
    // The caller has checked a <= b < size.
    double SumOfSquares(std::span<const float> values, std::uint64_t a, std::uint64_t b, double mean);
    void Reset();

private:
    void Add(float value, double sign);
    void Rebuild(std::span<const float> values, std::uint64_t a, std::uint64_t b, double mean);

    double reference = 0;
    double sum1 = 0;
    double sum2 = 0;
    // Bounds of the absolute rounding error that the updates left in sum1 and sum2.
    double error1 = 0;
    double error2 = 0;
    // Points of the window that are not finite; they stay out of the sums, and the window answers directly.
    std::uint64_t nonFinite = 0;
    bool built = false;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// Sum of values[a..b], exact (VExactSum), so that a slid sum is the fresh one: a range that shares points with
// the previous one costs the points that leave and enter when they are few. A range that jumps (a coordinate
// that zig-zags puts the windows of neighbouring points far apart) is taken as the difference of two sums from
// the start, each the exact sum kept at every 64th index plus the values after it: every call then costs at
// most a few blocks whatever the ranges, and the kept sums are made once, as far as the ranges reach.
class VExactSumWindow
{
public:
    // The caller has checked a <= b < size.
    double Sum(std::span<const float> values, std::uint64_t a, std::uint64_t b);
    void Reset();

private:
    VExactSum sum;
    bool hasRange = false;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    // blockSums[j] is the sum of values[0 .. j·BLOCK), made up to the blocks asked for.
    std::vector<VExactSum> blockSums;
};

// The number of indices of [a, b] that a test accepts, following the range as VExactSumWindow does; the test
// must answer alike for an index from call to call, or Reset is called.
class VCountWindow
{
public:
    // The caller has checked a <= b.
    std::uint64_t Count(std::uint64_t a, std::uint64_t b, const std::function<bool(std::uint64_t)>& test);
    void Reset();

private:
    std::uint64_t count = 0;
    bool hasRange = false;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    // blockCounts[j] is the count over [0, j·BLOCK), made up to the blocks asked for.
    std::vector<std::uint64_t> blockCounts;
};

// Direct forms, the reference of the windows above.
float ValueAtRankDirect(std::span<const float> values, std::uint64_t a, std::uint64_t b, std::uint64_t k);
double SumOfSquaresDirect(std::span<const float> values, std::uint64_t a, std::uint64_t b, double mean);

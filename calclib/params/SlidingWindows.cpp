/*
 * Answers each query straight from the values and keeps nothing between calls; both ends of a
 * range, a and b, belong to it.
 */
#include "calclib/params/SlidingWindows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "calclib/params/VWindowIndex.h"

float ValueAtRankDirect(std::span<const float> values, std::uint64_t a, std::uint64_t b, std::uint64_t k)
{
    std::vector<float> copy(values.begin() + static_cast<std::ptrdiff_t>(a),
                            values.begin() + static_cast<std::ptrdiff_t>(b) + 1);
    // k counts from 0 and must not exceed b - a: for a = 2, b = 5 the copy holds four values and k
    // = 3 is the last rank.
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

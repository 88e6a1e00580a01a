#pragma once

// The count of the indices of a range that a test accepts, following the range from call to call, and the direct
// forms of the rank and the sum of squares of a range. The counter holds nothing of its own about the array but the
// counts it took; whoever changes what the test answers calls Reset.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// The number of indices of [a, b] that a test accepts: a range that shares points with the last costs the points that leave and enter when they are few, any other the
// difference of two counts from the start, each the count kept at every 64th index plus the tests after it; the test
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

// Direct forms, the reference of the window index (VWindowIndex).
float ValueAtRankDirect(std::span<const float> values, std::uint64_t a, std::uint64_t b, std::uint64_t k);
double SumOfSquaresDirect(std::span<const float> values, std::uint64_t a, std::uint64_t b, double mean);

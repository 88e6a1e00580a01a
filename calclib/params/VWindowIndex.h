#pragma once

// Answers over any window [a, b] of a float series whose cost does not depend on what the window holds or where the
// last one lay: each structure is made once per series, on its first question, and a question costs at most a block
// of points at each end and about the logarithm of the series in kept nodes. Sums are exact (VExactSum), so a mean
// is the sum of the values rounded once; deviations come from kept counts, means and squared deviations of blocks
// merged pairwise; extremes from kept extremes of blocks; ranks from a wavelet matrix of the values' rank keys.
// Every point and node visited is counted in VWindowWork.
//
// The index holds nothing of the series but what it made of it: whoever changes the values in place calls Reset, or
// it answers for the old ones; values of another array or of another length (moved, made anew) start it afresh. The
// caller has checked a <= b < size of the values passed.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "baselib/numeric/VExactSum.h"

// Order of the values of a window: numbers ascending, every not-a-number after all of them (and equal among
// themselves), so that a window with a NaN still has a well-defined rank of each value.
bool RanksBefore(float x, float y);

class VWindowIndex
{
public:
    // The sum of values[a..b] rounded once to double: NaN when a NaN or both infinities are in the window, else the
    // infinity in it.
    double Sum(std::span<const float> values, std::uint64_t a, std::uint64_t b);
    // Sum of (value - mean)² over values[a..b] as the direct sum would give it: NaN for a NaN in the window or a NaN
    // mean (or an infinite mean met by the same infinity), infinite for another infinity.
    double SumOfSquares(std::span<const float> values, std::uint64_t a, std::uint64_t b, double mean);
    // The smallest and the largest number of values[a..b] and the smallest magnitude, the first of equals in order;
    // empty when the window holds only NaN.
    std::optional<float> Smallest(std::span<const float> values, std::uint64_t a, std::uint64_t b);
    std::optional<float> Largest(std::span<const float> values, std::uint64_t a, std::uint64_t b);
    std::optional<float> SmallestMagnitude(std::span<const float> values, std::uint64_t a, std::uint64_t b);
    // Rank k (0 = smallest, k <= b - a) in the order of RanksBefore; -0 ranks just below +0, every NaN is one NaN.
    float ValueAtRank(std::span<const float> values, std::uint64_t a, std::uint64_t b, std::uint64_t k);
    void Reset();

    // What a block of the kept moments holds: the count of the numbers, their mean and the sum of their squared
    // deviations from it, and the count of each kind of value that is not finite.
    struct VMoments
    {
        double count = 0;
        double mean = 0;
        double squares = 0;
        std::uint32_t nans = 0;
        std::uint32_t positiveInfinities = 0;
        std::uint32_t negativeInfinities = 0;
    };

    // The extremes of a block; NaN where it holds no number.
    struct VExtremes
    {
        float smallest;
        float largest;
        float smallestMagnitude;
    };

private:
    // Starts afresh for values other than those the structures were made of.
    void Follow(std::span<const float> values);
    void MakeSums(std::span<const float> values);
    VExactSum SumBefore(std::span<const float> values, std::uint64_t k) const;
    void MakeMoments(std::span<const float> values);
    void MakeExtremes(std::span<const float> values);
    VExtremes ExtremesOf(std::span<const float> values, std::uint64_t a, std::uint64_t b);
    void MakeRanks(std::span<const float> values);

    // blockSums[j] is the exact sum of values[0 .. j·BLOCK).
    std::vector<VExactSum> blockSums;
    // The sum of the last window [lastStart, lastEnd]: the next one that differs from it by a few points moves it,
    // which costs those points instead of the ends' blocks (a steady ride asks for windows one point apart).
    VExactSum lastSum;
    std::uint64_t lastStart = 0;
    std::uint64_t lastEnd = 0;
    bool hasLast = false;
    // Trees over the blocks, leaves from leaves on, node j over nodes 2j and 2j + 1.
    std::uint64_t leaves = 0;
    std::vector<VMoments> moments;
    std::vector<VExtremes> extremes;

    // The wavelet matrix: the distinct rank keys ascending, and per level (highest bit first) the bits of the codes
    // in the level's order with the ones counted before each word, and the zeros of the level.
    std::vector<std::uint32_t> keys;
    struct VLevel
    {
        std::vector<std::uint64_t> bits;
        std::vector<std::uint64_t> onesBefore;
        std::uint64_t zeros = 0;
        std::uint64_t Ones(std::uint64_t k) const;
    };
    std::vector<VLevel> levels;
    bool ranksMade = false;
    const float* madeOf = nullptr;
    std::uint64_t madeOfSize = 0;
};

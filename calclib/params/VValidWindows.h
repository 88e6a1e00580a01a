#pragma once

// Answers over any window [a, b] of a float series about its valid points, those whose bit of the corrupt mask is
// clear: how many are corrupt, the sum of the valid values and their squared deviations from a given mean. Made
// once per series and mask, on the first question, and made again only when the values (another array, another
// length) or the mask (another one, or a change of its bits, which its stamp shows) are no longer those it was made
// of; a question costs a block of points at each end and about the logarithm of the series in kept nodes, each
// counted in VWindowWork. Points past the mask's bits count as valid; a mask of no bits leaves every point valid.
//
// Whoever changes the values in place calls Reset. The caller has checked a <= b < size of the values passed.

#include <cstdint>
#include <span>
#include <vector>

#include "c4flib/VCorruptMask.h"
#include "calclib/params/VWindowIndex.h"

class VValidWindows
{
public:
    std::uint64_t CorruptCount(std::span<const float> values, const VCorruptMask* mask, std::uint64_t a,
                               std::uint64_t b);
    // The exact sum of the valid values rounded once to double, as VWindowIndex::Sum gives it.
    double ValidSum(std::span<const float> values, const VCorruptMask* mask, std::uint64_t a, std::uint64_t b);
    // Sum of (value - mean)² over the valid values, equal to the direct sum within rounding; NaN or infinite as the
    // direct sum when a valid value is not a number or infinite.
    double ValidSquares(std::span<const float> values, const VCorruptMask* mask, std::uint64_t a, std::uint64_t b,
                        double mean);
    void Reset();

    // The count of a block's valid numbers, their mean and the sum of their squared deviations from it.
    struct VMoments
    {
        double count = 0;
        double mean = 0;
        double squares = 0;
        void Add(float value);
        void Merge(const VMoments& other);
    };

private:
    void Follow(std::span<const float> values, const VCorruptMask* mask);
    bool IsValid(std::uint64_t k) const;
    void MakeSums(std::span<const float> values);
    void MakeMoments(std::span<const float> values);
    // Of the valid values of [a, b] that are not finite, how many.
    std::uint64_t NotFinite(std::uint64_t a, std::uint64_t b) const;

    const float* madeOf = nullptr;
    std::uint64_t madeOfSize = 0;
    const VCorruptMask* maskOf = nullptr;
    std::uint64_t maskStamp = 0;
    bool made = false;
    // corruptBefore[k] and notFiniteBefore[k]: corrupt points and valid points that are not finite in [0, k).
    std::vector<std::uint32_t> corruptBefore;
    std::vector<std::uint32_t> notFiniteBefore;
    // The values with every corrupt point 0, whose exact sums are those of the valid values.
    std::vector<float> validValues;
    VWindowIndex validSums;
    bool sumsMade = false;
    // Moments of the valid finite values of each block, a tree from leaves on, node j over nodes 2j and 2j + 1.
    std::uint64_t leaves = 0;
    std::vector<VMoments> moments;
};

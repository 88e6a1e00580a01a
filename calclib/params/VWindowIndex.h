#pragma once

// Answers over any window [a, b] of a float series whose cost does not depend on what the window holds or where the
// last one lay: each structure is made once per series, on its first question, and a question costs at most a block
// of points at each end and about the logarithm of the series in kept nodes. Sums are exact (VExactSum), so a mean
// is the sum of the values rounded once; deviations come from kept counts, means and squared deviations of blocks
// merged pairwise; extremes from kept extremes of blocks; ranks from a wavelet matrix of the values' rank keys.
// A window that differs from the last one of its question by a few points is moved instead, at the cost of those
// points: the sums and the sums of squares follow it, and a short window of ranks is kept sorted. Every point and
// node visited is counted in VWindowWork.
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
    // infinity in it; the sum of their magnitudes likewise.
    double Sum(std::span<const float> values, std::uint64_t a, std::uint64_t b);
    double SumOfMagnitudes(std::span<const float> values, std::uint64_t a, std::uint64_t b);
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
    void MakeMoments(std::span<const float> values);
    // Takes the moments of [a, b] from the tree as the start of the next slides.
    void StartSquares(std::span<const float> values, std::uint64_t a, std::uint64_t b);
    // Moves the kept squares to [a, b], or takes them from the tree: true when moved.
    bool MoveSquares(std::span<const float> values, std::uint64_t a, std::uint64_t b);
    // The kept squares about mean, taken from the tree again when a move left them too uncertain.
    double SquaresAbout(std::span<const float> values, std::uint64_t a, std::uint64_t b, double mean, bool moved);
    void MakeExtremes(std::span<const float> values);
    VExtremes ExtremesOf(std::span<const float> values, std::uint64_t a, std::uint64_t b);
    void MakeRanks(std::span<const float> values);
    float RankFromMatrix(std::uint64_t a, std::uint64_t b, std::uint64_t k) const;
    // Rank k of a window near the last one, from the sorted keys moved or made; of one far from it.
    float FromSorted(std::span<const float> values, std::uint64_t a, std::uint64_t b, std::uint64_t k);
    float JumpingRank(std::span<const float> values, std::uint64_t a, std::uint64_t b, std::uint64_t k);
    // The work windows that jump may still take directly: none once the wavelet matrix is made.
    std::uint64_t DirectWorkLeft() const;
    // The rank keys of values[a..b] in sortedKeys, in their order.
    void KeysOf(std::span<const float> values, std::uint64_t a, std::uint64_t b);

    // The last window of a question, which the next one moves when it differs by a few points.
    struct VLastWindow
    {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        bool held = false;
        // Whether [a, b] shares points with the window and differs from it by at most slide points.
        bool Near(std::uint64_t a, std::uint64_t b, std::uint64_t slide) const;
        // The points that leave and enter when the window becomes [a, b].
        std::uint64_t Moved(std::uint64_t a, std::uint64_t b) const;
    };

    // Exact sums of the values, or of their magnitudes: sums[j] of values[0 .. j·BLOCK), and the sum of the last
    // window, which the next one moves when it is near (a steady ride asks for windows one point apart). While the
    // sum of the last window is a double exactly, that double is moved instead, as long as no move rounds it: the
    // exact sum is then left behind and taken from the blocks again once a move would round.
    struct VSums
    {
        std::vector<VExactSum> sums;
        VExactSum last;
        VLastWindow window;
        double exactDouble = 0;
        bool doubleHeld = false;
        double Sum(std::span<const float> values, std::uint64_t a, std::uint64_t b, bool magnitudes);
        VExactSum Before(std::span<const float> values, std::uint64_t k, bool magnitudes) const;
        // Moves the double sum to [a, b]: false, leaving it as it was, when a move would round it.
        bool MoveDouble(std::span<const float> values, std::uint64_t a, std::uint64_t b, bool magnitudes);
    };
    VSums plainSums;
    VSums magnitudeSums;

    // The deviations of the last window of SumOfSquares from a reference K: the sums of v − K and of (v − K)² of
    // its numbers with bounds of the rounding errors the moves left in them, and the counts of its values. The sum
    // of squares about a mean m is then squares − 2 d deviations + count d² with d = m − K; when the bound of that
    // grows past a small part of it, the window's moments are taken from the tree again, with K their mean.
    struct VSquares
    {
        VMoments counts;
        double reference = 0;
        double deviations = 0;
        double squares = 0;
        double deviationsError = 0;
        double squaresError = 0;
        VLastWindow window;
        void Take(float value, double sign);
        // The sum of squares about mean and the bound of its error.
        double About(double mean, double* bound) const;
    };
    VSquares lastSquares;

    // The rank keys of the last window of ValueAtRank, ascending, while it is short and sorted; its rank asked for
    // and the answer.
    std::vector<std::uint32_t> sortedKeys;
    bool sortedHeld = false;
    VLastWindow lastRanks;
    std::uint64_t lastRank = 0;
    float lastAnswer = 0;
    // Work the ranks may still spend on windows that jump, and on sorting the keys of a window anew after a jump,
    // before the wavelet matrix is made for them.
    std::uint64_t directBudget = 0;
    bool budgetSet = false;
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

/*
 * Answers window questions from tables kept between calls instead of walking the window's points.
 * Each public question first goes through Follow, which keeps the prefix counts or drops
 * everything and counts anew. The zeroed copy for sums and the tree of moments are built from
 * those counts only when a question first needs them.
 */
#include "calclib/params/VValidWindows.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "calclib/params/VWindowWork.h"

namespace
{
constexpr std::uint64_t BLOCK = 16;
} // namespace

void VValidWindows::VMoments::Add(float value)
{
    // Running update that keeps no values: 2 then 4 gives delta 2, mean 3 and squares 2 * (4 - 3)
    // = 2.
    count += 1;
    const double delta = value - mean;
    mean += delta / count;
    squares += delta * (value - mean);
}

void VValidWindows::VMoments::Merge(const VMoments& other)
{
    // Handling an empty side first keeps the total below from being zero as a divisor.
    if (other.count == 0)
        return;
    if (count == 0)
    {
        *this = other;
        return;
    }
    const double total = count + other.count;
    const double delta = other.mean - mean;
    mean += delta * other.count / total;
    // The last term accounts for the distance between the two means: {2, 4} (mean 3, squares 2)
    // with {9} gives mean 5 and squares 2 + 36 * 2 * 1 / 3 = 26.
    squares += other.squares + delta * delta * count * other.count / total;
    count = total;
}

void VValidWindows::Reset()
{
    made = false;
    sumsMade = false;
    madeOf = nullptr;
    madeOfSize = 0;
    maskOf = nullptr;
    corruptBefore.clear();
    notFiniteBefore.clear();
    validValues.clear();
    validSums.Reset();
    moments.clear();
}

bool VValidWindows::IsValid(std::uint64_t k) const
{
    return corruptBefore[k + 1] == corruptBefore[k];
}

void VValidWindows::Follow(std::span<const float> values, const VCorruptMask* mask)
{
    // A mask changed in place keeps its address, so only the stamp reveals it.
    const std::uint64_t stamp = mask != nullptr ? mask->Stamp() : 0;
    if (made && madeOf == values.data() && madeOfSize == values.size() && maskOf == mask && maskStamp == stamp)
        return;
    Reset();
    const std::uint64_t n = values.size();
    const std::uint64_t bits = mask != nullptr ? mask->size() : 0;
    // One entry more than points makes a window one subtraction: with points 1 and 3 of four
    // corrupt the counts are 0, 0, 1, 1, 2, and [1, 2] holds 1 - 0 = 1.
    corruptBefore.assign(n + 1, 0);
    notFiniteBefore.assign(n + 1, 0);
    for (std::uint64_t k = 0; k < n; ++k)
    {
        const bool corrupt = k < bits && mask->test(k);
        corruptBefore[k + 1] = corruptBefore[k] + (corrupt ? 1 : 0);
        notFiniteBefore[k + 1] = notFiniteBefore[k] + (!corrupt && !std::isfinite(values[k]) ? 1 : 0);
    }
    VWindowWork::Add(n);
    madeOf = values.data();
    madeOfSize = n;
    maskOf = mask;
    maskStamp = stamp;
    made = true;
}

std::uint64_t VValidWindows::CorruptCount(std::span<const float> values, const VCorruptMask* mask, std::uint64_t a,
                                          std::uint64_t b)
{
    Follow(values, mask);
    VWindowWork::Add(2);
    return corruptBefore[b + 1] - corruptBefore[a];
}

std::uint64_t VValidWindows::NotFinite(std::uint64_t a, std::uint64_t b) const
{
    return notFiniteBefore[b + 1] - notFiniteBefore[a];
}

void VValidWindows::MakeSums(std::span<const float> values)
{
    validValues.assign(values.begin(), values.end());
    for (std::uint64_t k = 0; k < validValues.size(); ++k)
        if (!IsValid(k))
            validValues[k] = 0;
    VWindowWork::Add(validValues.size());
    sumsMade = true;
}

double VValidWindows::ValidSum(std::span<const float> values, const VCorruptMask* mask, std::uint64_t a,
                               std::uint64_t b)
{
    Follow(values, mask);
    if (!sumsMade)
        MakeSums(values);
    return validSums.Sum(validValues, a, b);
}

void VValidWindows::MakeMoments(std::span<const float> values)
{
    const std::uint64_t n = values.size();
    // Rounded up to a power of two: 40 points fill 3 blocks, giving 4 leaves at nodes 4 to 7, with
    // node 7 left empty.
    leaves = std::max<std::uint64_t>(1, std::bit_ceil((n + BLOCK - 1) / BLOCK));
    moments.assign(2 * leaves, VMoments{});
    for (std::uint64_t k = 0; k < n; ++k)
        if (IsValid(k) && std::isfinite(values[k]))
            moments[leaves + k / BLOCK].Add(values[k]);
    // Runs downward so that both children are complete before their parent merges them.
    for (std::uint64_t j = leaves - 1; j >= 1; --j)
    {
        moments[j] = moments[2 * j];
        moments[j].Merge(moments[2 * j + 1]);
    }
    VWindowWork::Add(n + 2 * leaves);
}

double VValidWindows::ValidSquares(std::span<const float> values, const VCorruptMask* mask, std::uint64_t a,
                                   std::uint64_t b, double mean)
{
    Follow(values, mask);
    // The tree leaves out values that are not finite, so it would hide them from the result.
    if (NotFinite(a, b) > 0 || !std::isfinite(mean))
    {
        // As the direct sum: a value that is not finite decides it.
        VWindowWork::Add(b - a + 1);
        double sum = 0;
        for (std::uint64_t k = a; k <= b; ++k)
            if (IsValid(k))
                sum += (values[k] - mean) * (values[k] - mean);
        return sum;
    }
    if (moments.empty())
        MakeMoments(values);
    VMoments window;
    std::uint64_t visited = 0;
    const auto addPoints = [&](std::uint64_t from, std::uint64_t to)
    {
        for (std::uint64_t k = from; k < to; ++k, ++visited)
            if (IsValid(k))
                window.Add(values[k]);
    };
    // Only whole blocks come from the tree: for [5, 60] these are blocks 1 and 2, while points 5
    // to 15 and 48 to 60 are added singly.
    const std::uint64_t firstBlock = (a + BLOCK - 1) / BLOCK;
    const std::uint64_t endBlock = (b + 1) / BLOCK;
    if (firstBlock >= endBlock)
        addPoints(a, b + 1);
    else
    {
        addPoints(a, firstBlock * BLOCK);
        // Nodes of [firstBlock, endBlock), the left ones in order and the right ones merged after them.
        VMoments right;
        // An odd l or r marks a node whose parent would reach outside the range, so it is taken
        // alone. With 4 leaves, blocks [1, 3) start at l = 5 and r = 7 and take nodes 5 and 6.
        for (std::uint64_t l = firstBlock + leaves, r = endBlock + leaves; l < r; l /= 2, r /= 2)
        {
            if (l % 2 == 1)
            {
                window.Merge(moments[l++]);
                ++visited;
            }
            if (r % 2 == 1)
            {
                VMoments node = moments[--r];
                node.Merge(right);
                right = node;
                ++visited;
            }
        }
        window.Merge(right);
        addPoints(endBlock * BLOCK, b + 1);
    }
    VWindowWork::Add(visited);
    // Moves the deviations from the window's own mean to the given one: 2 and 4 about 0 give 2 + 2
    // * 3 * 3 = 20. A window without valid points gives 0.
    const double d = window.mean - mean;
    return window.squares + window.count * d * d;
}

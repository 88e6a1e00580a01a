// The forms over the valid points against the direct sums over the same points, over random series, masks and
// windows from seeds, with the mask's bits changed between questions by the array and by another holder of the same
// mask.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "calclib/params/VParameter.h"
#include "calclib/params/VWindowWork.h"

namespace
{
struct VDirect
{
    std::uint64_t corrupt = 0;
    double mean = 0;
    double squares = 0;
    std::uint64_t valid = 0;
};

// The direct sums of the valid points of [a, b], in order, as a loop over them gives them.
VDirect Direct(const VParameter& p, std::uint64_t a, std::uint64_t b, double about)
{
    VDirect d;
    double sum = 0;
    for (std::uint64_t k = a; k <= b; ++k)
    {
        if (p.IsCorrupt(k))
        {
            ++d.corrupt;
            continue;
        }
        sum += p.GetItem(k);
        const double deviation = p.GetItem(k) - about;
        d.squares += deviation * deviation;
        ++d.valid;
    }
    d.mean = d.valid == 0 ? 0 : sum / static_cast<double>(d.valid);
    return d;
}

void ExpectAsDirect(const VParameter& p, std::uint64_t a, std::uint64_t b)
{
    const double about = Direct(p, a, b, 0).mean;
    const VDirect d = Direct(p, a, b, about);
    EXPECT_EQ(p.GetCorruptCount(a, b), d.corrupt);
    EXPECT_EQ(p.GetCorruptPercent(a, b), static_cast<double>(d.corrupt) * 100 / static_cast<double>(b - a + 1));
    // Values of whole quarters: no step of the direct sum rounds, so the means are equal to the last bit.
    EXPECT_EQ(p.GetMeanOfValid(a, b), d.mean);
    const double deviation = d.valid == 0 ? 0 : std::sqrt(d.squares / static_cast<double>(d.valid));
    EXPECT_NEAR(p.GetStdDevOfValid(a, b, about), deviation, 1e-9 * (1 + deviation));
}
} // namespace

TEST(ValidWindows, AnswerAsTheDirectSumsWhileTheMaskChanges)
{
    for (std::uint32_t seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const std::uint64_t n = 500 + random() % 3000;
        const double density = std::uniform_real_distribution<double>(0, 1)(random);
        VParameter p;
        p.Create(n, 0, 0.0f);
        p.loaded = true;
        std::uniform_int_distribution<int> quarters(-40000, 40000);
        for (std::uint64_t k = 0; k < n; ++k)
        {
            p.GetItem(k) = 1500 + static_cast<float>(quarters(random)) / 4;
            p.SetCorrupt(k, std::bernoulli_distribution(density)(random));
        }
        p.ResetCaches();
        // Another array of the ride that holds the same mask.
        const VCorruptMaskPtr shared = p.GetMask();
        std::uniform_int_distribution<std::uint64_t> index(0, n - 1);
        for (int question = 0; question < 400; ++question)
        {
            std::uint64_t a = index(random);
            std::uint64_t b = index(random);
            if (b < a)
                std::swap(a, b);
            if (a == b)
                continue;
            if (question % 3 == 0)
                p.SetCorrupt(index(random), question % 2 == 0);
            if (question % 7 == 0)
                shared->flip(index(random));
            ExpectAsDirect(p, a, b);
        }
    }
}

TEST(ValidWindows, ValuesThatAreNotNumbersCountOnlyWhereValid)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    VParameter p;
    p.Create(40, 0, 2.0f);
    p.loaded = true;
    p.GetItem(3) = nan;
    p.GetItem(30) = inf;
    p.SetCorrupt(3, true);
    p.ResetCaches();
    EXPECT_EQ(p.GetMeanOfValid(0, 20), 2);
    EXPECT_EQ(p.GetStdDevOfValid(0, 20, 2), 0);
    EXPECT_TRUE(std::isinf(p.GetMeanOfValid(20, 39)));
    EXPECT_TRUE(std::isinf(p.GetStdDevOfValid(20, 39, 2)));
    p.SetCorrupt(3, false);
    EXPECT_TRUE(std::isnan(p.GetMeanOfValid(0, 20)));
    EXPECT_TRUE(std::isnan(p.GetStdDevOfValid(0, 20, 2)));
    EXPECT_EQ(p.GetCorruptCount(0, 39), 0u);
}

TEST(ValidWindows, QuestionsCostTheLogarithmOnceMadeAndTheMaskIsMadeAgainOnlyWhenItChanged)
{
    constexpr std::uint64_t n = 1 << 16;
    VParameter p;
    p.Create(n, 0, 1.0f);
    p.loaded = true;
    for (std::uint64_t k = 0; k < n; k += 3)
        p.SetCorrupt(k, true);
    p.ResetCaches();
    const auto work = [&]
    {
        const std::uint64_t before = VWindowWork::Total();
        const double mean = p.GetMeanOfValid(5, n - 5);
        p.GetStdDevOfValid(5, n - 5, mean);
        return VWindowWork::Total() - before;
    };
    const std::uint64_t first = work();
    EXPECT_GT(first, n);
    EXPECT_LT(work(), 500u);
    p.SetCorrupt(7, true);
    EXPECT_GT(work(), n);
    EXPECT_EQ(p.GetCorruptCount(0, n - 1), (n + 2) / 3 + 1);
}

namespace
{
// Corrupt as the valid windows see it: a point past the mask's bits is valid.
bool CorruptWithin(const VParameter& p, std::uint64_t k)
{
    return p.GetMask() != nullptr && k < p.GetMask()->size() && p.GetMask()->test(k);
}

bool Same(double x, double y)
{
    return (std::isnan(x) && std::isnan(y)) || x == y;
}

void ExpectAsDirectOfNow(const VParameter& p, std::uint64_t a, std::uint64_t b)
{
    std::uint64_t corrupt = 0;
    std::uint64_t valid = 0;
    double sum = 0;
    for (std::uint64_t k = a; k <= b; ++k)
    {
        if (CorruptWithin(p, k))
            ++corrupt;
        else
        {
            sum += p.GetItem(k);
            ++valid;
        }
    }
    const double mean = valid == 0 ? 0 : sum / static_cast<double>(valid);
    double squares = 0;
    for (std::uint64_t k = a; k <= b; ++k)
        if (!CorruptWithin(p, k))
            squares += (p.GetItem(k) - mean) * (p.GetItem(k) - mean);
    const double deviation = valid == 0 ? 0 : std::sqrt(squares / static_cast<double>(valid));
    EXPECT_EQ(p.GetCorruptCount(a, b), corrupt);
    EXPECT_PRED2(Same, p.GetMeanOfValid(a, b), mean);
    const double answer = p.GetStdDevOfValid(a, b, mean);
    if (std::isfinite(deviation))
        EXPECT_NEAR(answer, deviation, 1e-9 * (1 + deviation));
    else
        EXPECT_PRED2(Same, answer, deviation);
}
} // namespace

// Every writer of the values and of the mask the array offers, and a holder of the same mask that changes its bits
// or its length, drawn from a seed between questions; each answer against the direct sums over the values and the
// mask as they are at the question.
TEST(ValidWindows, AnswerAsTheDirectSumsAfterEveryWriterOfTheValuesAndTheMask)
{
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> quarters(-4000, 4000);
        const auto value = [&] { return 100 + static_cast<float>(quarters(random)) / 4; };
        VParameter p;
        p.Create(200 + random() % 400, 0, 0.0f);
        p.loaded = true;
        const auto fill = [&]
        {
            std::vector<float> fresh(p.GetCount());
            for (float& v : fresh)
                v = value();
            p.SetValues(fresh);
        };
        fill();
        VCorruptMaskPtr shared = p.GetMask();
        for (int step = 0; step < 600; ++step)
        {
            const std::uint64_t n = p.GetCount();
            const std::uint64_t k = random() % n;
            switch (random() % 12)
            {
            case 0:
                if (k < shared->size())
                    p.SetCorrupt(k, random() % 2 == 0);
                break;
            case 1:
                if (k < shared->size())
                    shared->flip(k);
                break;
            case 2:
                // A mask shorter or longer than the values, from the other holder.
                shared->resize(n - n / 4 + random() % (n / 2), random() % 2 == 0);
                break;
            case 3:
                fill();
                break;
            case 4:
                p.MultiplyValues(random() % 2 == 0 ? 2.0f : -1.0f);
                break;
            case 5:
                p.AddToValues(0.25f);
                break;
            case 6:
                p.ShiftValues(static_cast<std::int64_t>(random() % 9) - 4);
                break;
            case 7:
                p.ReverseValues();
                break;
            case 8:
                p.ShiftValuesPadded(static_cast<std::int16_t>(random() % 9) - 4,
                                    random() % 2 == 0 ? VShiftPadding::EdgeValue : VShiftPadding::MinusOne);
                break;
            case 9:
            {
                // Values written in place, told to the array as its header asks; now and then not a number.
                constexpr float special[] = {std::numeric_limits<float>::quiet_NaN(),
                                             std::numeric_limits<float>::infinity(),
                                             -std::numeric_limits<float>::infinity()};
                p.GetItem(k) = random() % 8 == 0 ? special[random() % 3] : value();
                p.ResetCaches();
                break;
            }
            case 10:
                // Another ride of the same length or another: a new mask, the old holder keeps the old one.
                if (random() % 4 == 0)
                {
                    p.Create(random() % 2 == 0 ? n : 200 + random() % 400, 0, 0.0f);
                    p.loaded = true;
                    fill();
                    if (random() % 2 == 0)
                        shared = p.GetMask();
                }
                break;
            default:
                if (shared != p.GetMask() && !shared->empty())
                    shared->flip(random() % shared->size());
                break;
            }
            std::uint64_t a = random() % p.GetCount();
            std::uint64_t b = random() % p.GetCount();
            if (b < a)
                std::swap(a, b);
            if (a == b)
                continue;
            ExpectAsDirectOfNow(p, a, b);
        }
    }
}

// The point-by-point forms over valid points, and a caller's predicate of the valid points, count a point past a
// mask shorter than the values as valid, as the window forms do, whatever the mask's length; each against the
// direct answer over the same points and the window forms.
TEST(ValidWindows, PointFormsAgreeWithTheWindowFormsOverEveryMaskLength)
{
    constexpr std::uint64_t n = 12;
    const std::vector<float> values = {4, -2, 9, 1, 7, -5, 3, 8, 2, 11, 6, 0};
    VAbsCoordData coords;
    coords.Create(n, 0, 0.0);
    for (std::uint64_t k = 0; k < n; ++k)
        coords.GetItem(k) = static_cast<double>(k);
    for (const std::uint64_t bits : {n - 5, n - 1, n, n + 4})
    {
        SCOPED_TRACE("mask of " + std::to_string(bits) + " bits over " + std::to_string(n) + " values");
        VParameter p;
        p.Create(n, 0, 0.0f);
        p.loaded = true;
        p.SetValues(values);
        // Marks at 2, 5 and 9 (the two largest values among them); a shorter mask loses the mark at 9.
        p.GetMask()->resize(n + 4);
        for (const std::uint64_t k : {2u, 5u, 9u})
            p.SetCorrupt(k, true);
        p.GetMask()->resize(bits);
        const auto valid = [&p](std::uint64_t k) { return !p.IsCorrupt(k); };
        const zel::interval<double> band(0, 5, false, true);
        for (const auto& [a, b] : {std::pair<std::uint64_t, std::uint64_t>{0, n - 1}, {1, 10}, {6, n - 1}})
        {
            SCOPED_TRACE("points " + std::to_string(a) + " to " + std::to_string(b));
            double max = 0;
            std::uint64_t at = 0;
            std::uint64_t count = 0;
            std::uint64_t inBand = 0;
            for (std::uint64_t k = a; k <= b; ++k)
            {
                if (CorruptWithin(p, k))
                    continue;
                if (count == 0 || values[k] > max)
                {
                    max = values[k];
                    at = k;
                }
                ++count;
                inBand += band.contains(values[k]) ? 1 : 0;
            }
            ASSERT_EQ(p.GetCorruptCount(a, b), b - a + 1 - count);
            std::uint64_t index = BAD_INDEX;
            EXPECT_EQ(p.GetMaxOfValid(a, b, &index), max);
            EXPECT_EQ(index, at);
            EXPECT_EQ(p.GetMaxOfValidFloat(a, b), static_cast<float>(max));
            EXPECT_EQ(p.GetMaxIf(a, b, valid), max);
            EXPECT_EQ(p.GetCountIf(a, b, valid), static_cast<double>(count));
            EXPECT_DOUBLE_EQ(p.GetPercentIf(a, b, valid), 100.0 * static_cast<double>(count) / (b - a + 1));
            const double mean = p.GetMeanOfValid(a, b);
            EXPECT_DOUBLE_EQ(p.GetMeanIf(a, b, valid), mean);
            const double deviation = p.GetStdDevOfValid(a, b, mean);
            EXPECT_NEAR(p.GetVarianceIf(a, b, valid), deviation * deviation, 1e-9);
            EXPECT_EQ(p.GetStatistics(a, b, valid).count, count);
            EXPECT_DOUBLE_EQ(p.GetPercentInIntervalIf(a, b, band, [](std::uint64_t) { return true; }),
                             100.0 * static_cast<double>(inBand) / static_cast<double>(count));
            double weight = 0;
            for (const auto& bin : p.GetDistribution(a, b, 1, coords, -1))
                weight += bin.second;
            EXPECT_DOUBLE_EQ(weight, static_cast<double>(count));
        }
        // Past the values a point is no point of the array, whatever the mask's length.
        if (bits <= n)
        {
            EXPECT_THROW(p.IsCorrupt(n), std::out_of_range);
        }
    }
}

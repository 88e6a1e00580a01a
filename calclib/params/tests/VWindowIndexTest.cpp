// The window index against the plain computation over random windows of values of every kind, and the work of each
// question against the logarithm of the series.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "baselib/numeric/VExactSum.h"
#include "baselib/threads/tests/VTestThread.h"
#include "calclib/params/SlidingWindows.h"
#include "calclib/params/VWindowIndex.h"
#include "calclib/params/VWindowWork.h"

namespace
{
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();

// Values of the kinds that trouble kept sums and trees: a large level with tiny noise, spikes, a constant stretch,
// both zeros, repeated values, a drifting level, and where nonFinite is set NaN and infinities of both signs.
std::vector<float> Values(std::mt19937& random, std::uint64_t n, bool nonFinite)
{
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::uniform_int_distribution<int> kind(0, 99);
    std::vector<float> v(n);
    for (std::uint64_t k = 0; k < n; ++k)
    {
        const int what = kind(random);
        v[k] = k < n / 4   ? 1000.0f + 0.01f * noise(random)
               : k < n / 2 ? 7.25f
                           : 30.0f + 20.0f * static_cast<float>(std::sin(static_cast<double>(k) * 0.01)) +
                                 std::round(noise(random) * 4) / 4;
        if (what == 0)
            v[k] = 1e6f * noise(random);
        else if (what == 1)
            v[k] = -0.0f;
        else if (what == 2)
            v[k] = 0.0f;
        else if (nonFinite && what == 3)
            v[k] = NaN;
        else if (nonFinite && what == 4)
            v[k] = k % 2 == 0 ? Infinity : -Infinity;
    }
    return v;
}

// The first of equals in order, NaN taking no part.
std::optional<float> FirstExtreme(const std::vector<float>& v, std::uint64_t a, std::uint64_t b, bool largest,
                                  bool magnitude)
{
    std::optional<float> best;
    for (std::uint64_t k = a; k <= b; ++k)
    {
        const float x = magnitude ? std::fabs(v[k]) : v[k];
        if (std::isnan(x))
            continue;
        if (!best || (largest ? x > *best : x < *best))
            best = x;
    }
    return best;
}

// Rank k by a full sort: numbers ascending, -0 before +0, NaN last.
float SortedRank(const std::vector<float>& v, std::uint64_t a, std::uint64_t b, std::uint64_t k)
{
    std::vector<float> window(v.begin() + static_cast<std::ptrdiff_t>(a),
                              v.begin() + static_cast<std::ptrdiff_t>(b) + 1);
    std::sort(window.begin(), window.end(),
              [](float x, float y)
              { return RanksBefore(x, y) || (x == 0 && y == 0 && std::signbit(x) && !std::signbit(y)); });
    return window[k];
}

void ExpectSameFloat(std::optional<float> got, std::optional<float> expected)
{
    ASSERT_EQ(got.has_value(), expected.has_value());
    if (!expected)
        return;
    if (std::isnan(*expected))
    {
        EXPECT_TRUE(std::isnan(*got));
        return;
    }
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*got), std::bit_cast<std::uint32_t>(*expected)) << *got << " " << *expected;
}

void ExpectSameDouble(double got, double expected, double tolerance)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(got)) << got;
    else if (std::isinf(expected))
        EXPECT_EQ(got, expected);
    else
        EXPECT_LE(std::fabs(got - expected), tolerance * std::fabs(expected)) << got << " against " << expected;
}
} // namespace

TEST(WindowIndex, EveryAnswerIsThatOfThePlainComputationOverRandomWindows)
{
    for (const bool nonFinite : {false, true})
    {
        SCOPED_TRACE(nonFinite ? "with NaN and infinities" : "numbers");
        std::mt19937 random(nonFinite ? 21 : 12);
        for (const std::uint64_t n : {1, 2, 17, 33, 1000, 5003})
        {
            SCOPED_TRACE(n);
            const std::vector<float> v = Values(random, n, nonFinite);
            VWindowIndex index;
            std::uniform_int_distribution<std::uint64_t> place(0, n - 1);
            std::uniform_int_distribution<int> shape(0, 3);
            for (int call = 0; call < 400 && !HasFailure(); ++call)
            {
                // Windows anywhere, of one point, short ones and long ones.
                std::uint64_t a = place(random);
                std::uint64_t b =
                    shape(random) == 0 ? a : std::min(n - 1, a + place(random) % (shape(random) * 20 + 1));
                if (shape(random) == 0)
                    b = place(random);
                if (a > b)
                    std::swap(a, b);
                SCOPED_TRACE(testing::Message() << "window " << a << ".." << b);

                // The exact sum, then the next window a point on, one point longer at each end, and back: moved,
                // not taken afresh.
                const auto expectExactSum = [&](std::uint64_t c, std::uint64_t d)
                {
                    VExactSum exact;
                    for (std::uint64_t k = c; k <= d; ++k)
                        exact.Add(v[k]);
                    const double got = index.Sum(v, c, d);
                    if (std::isnan(exact.Get()))
                        EXPECT_TRUE(std::isnan(got));
                    else
                        EXPECT_EQ(got, exact.Get()) << c << ".." << d;
                    return exact.Get();
                };
                const double sum = expectExactSum(a, b);
                VExactSum magnitudes;
                for (std::uint64_t k = a; k <= b; ++k)
                    magnitudes.Add(std::fabs(v[k]));
                ExpectSameDouble(index.SumOfMagnitudes(v, a, b), magnitudes.Get(), 0);
                for (const auto& [c, d] : {std::pair{a + 1, b + 1}, std::pair{a, b + 2}, std::pair{a, b}})
                    if (d < n)
                        expectExactSum(c, d);
                for (const double mean : {sum / static_cast<double>(b - a + 1), 0.0, 123.5})
                    ExpectSameDouble(index.SumOfSquares(v, a, b, mean), SumOfSquaresDirect(v, a, b, mean), 1e-9);

                ExpectSameFloat(index.Smallest(v, a, b), FirstExtreme(v, a, b, false, false));
                ExpectSameFloat(index.Largest(v, a, b), FirstExtreme(v, a, b, true, false));
                ExpectSameFloat(index.SmallestMagnitude(v, a, b), FirstExtreme(v, a, b, false, true));

                const std::uint64_t k = place(random) % (b - a + 1);
                ExpectSameFloat(index.ValueAtRank(v, a, b, k), SortedRank(v, a, b, k));
                ExpectSameFloat(index.ValueAtRank(v, a, b, (b - a + 1) / 2), SortedRank(v, a, b, (b - a + 1) / 2));
            }
        }
    }
}

TEST(WindowIndex, AWindowMovedAlongTheSeriesAnswersAsThePlainComputation)
{
    // Windows of one point, short ones, ones kept sorted and longer ones, walked along the series as a ride asks
    // for them: mostly a point on, sometimes longer or shorter at an end, back, the same again (a car that stands) or
    // far away; every answer from the
    // moved window is that of the plain computation, the deviations within 1e-9 after thousands of moves.
    for (const bool nonFinite : {false, true})
    {
        SCOPED_TRACE(nonFinite ? "with NaN and infinities" : "numbers");
        std::mt19937 random(nonFinite ? 31 : 13);
        for (const std::uint64_t n : {1, 2, 17, 1000, 6000})
        {
            const std::vector<float> v = Values(random, n, nonFinite);
            for (const std::uint64_t length : {1, 5, 80, 700, 1500})
            {
                SCOPED_TRACE(testing::Message() << n << " points, windows of " << length);
                VWindowIndex index;
                std::uniform_int_distribution<int> move(0, 19);
                std::uint64_t a = 0;
                std::uint64_t b = std::min(n, length) - 1;
                for (int step = 0; step < 3000 && !HasFailure(); ++step)
                {
                    SCOPED_TRACE(testing::Message() << "window " << a << ".." << b);
                    VExactSum exact;
                    VExactSum magnitudes;
                    for (std::uint64_t k = a; k <= b; ++k)
                    {
                        exact.Add(v[k]);
                        magnitudes.Add(std::fabs(v[k]));
                    }
                    ExpectSameDouble(index.Sum(v, a, b), exact.Get(), 0);
                    ExpectSameDouble(index.SumOfMagnitudes(v, a, b), magnitudes.Get(), 0);
                    const double mean = exact.Get() / static_cast<double>(b - a + 1);
                    ExpectSameDouble(index.SumOfSquares(v, a, b, mean), SumOfSquaresDirect(v, a, b, mean), 1e-9);
                    const std::uint64_t middle = (b - a + 1) / 2;
                    ExpectSameFloat(index.ValueAtRank(v, a, b, middle), SortedRank(v, a, b, middle));
                    const int what = move(random);
                    if (what < 14 && b + 1 < n)
                        ++a, ++b;
                    else if (what == 14 && b + 2 < n)
                        b += 2;
                    else if (what == 15 && a < b)
                        ++a;
                    else if (what == 16 && a > 0)
                        --a, --b;
                    else if (what == 17)
                        continue;
                    else if (what >= 18)
                    {
                        a = std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random);
                        b = std::min(n - 1, a + length - 1);
                    }
                    else if (b + 1 >= n)
                        a = 0, b = std::min(n, length) - 1;
                }
            }
        }
    }
}

TEST(WindowIndex, AMeanFarFromZeroKeepsItsDeviations)
{
    // A level of 1000 with deviations of a hundredth: the squares about the mean are not lost to the level.
    std::vector<float> v(4096);
    for (std::size_t k = 0; k < v.size(); ++k)
        v[k] = 1000.0f + (k % 2 == 0 ? 0.0078125f : -0.0078125f);
    VWindowIndex index;
    const double mean = index.Sum(v, 3, 4000) / 3998;
    ExpectSameDouble(index.SumOfSquares(v, 3, 4000, mean), SumOfSquaresDirect(v, 3, 4000, mean), 1e-9);
    // All one value: no deviation at all.
    const std::vector<float> flat(1000, 7.25f);
    VWindowIndex flatIndex;
    EXPECT_EQ(flatIndex.SumOfSquares(flat, 0, 999, 7.25), 0);
}

TEST(WindowIndex, AQuestionVisitsAFewBlocksAndTheLogarithmOfTheSeries)
{
    // After the structures are made, each window costs at most two blocks of points and about twice the
    // logarithm in nodes, whatever its length and wherever the last one lay. Ranks of windows that jump are taken
    // directly until they have cost what sorting the series would: questions over the whole series and half of it in
    // turn spend that, and the next one makes the wavelet matrix.
    for (const std::uint64_t n : {1000, 100000})
    {
        std::mt19937 random(4);
        const std::vector<float> v = Values(random, n, true);
        VWindowIndex index;
        index.Sum(v, 0, 0);
        index.SumOfSquares(v, 0, 0, 0);
        index.Smallest(v, 0, 0);
        for (int turn = 0; turn < 2 * static_cast<int>(std::bit_width(n)) + 2; ++turn)
            index.ValueAtRank(v, 0, turn % 2 == 0 ? n - 1 : n / 2, 0);
        const auto bound = static_cast<std::uint64_t>(2 * 16 + 4 * std::bit_width(n) + 4);
        std::uniform_int_distribution<std::uint64_t> place(0, n - 1);
        for (int call = 0; call < 1000; ++call)
        {
            std::uint64_t a = place(random);
            std::uint64_t b = place(random);
            if (a > b)
                std::swap(a, b);
            for (int question = 0; question < 4; ++question)
            {
                const std::uint64_t before = VWindowWork::Total();
                if (question == 0)
                    index.Sum(v, a, b);
                else if (question == 1)
                    index.SumOfSquares(v, a, b, 1);
                else if (question == 2)
                    index.Largest(v, a, b);
                else
                    index.ValueAtRank(v, a, b, (b - a + 1) / 2);
                ASSERT_LE(VWindowWork::Total() - before, bound)
                    << n << " points, question " << question << " of " << a << ".." << b;
            }
        }
    }
}

TEST(WindowIndex, NewValuesInPlaceNeedAResetAndAnotherArrayNone)
{
    std::vector<float> v{5, 1, 4, 2, 8, 3};
    VWindowIndex index;
    EXPECT_EQ(index.ValueAtRank(v, 0, 3, 2), 4);
    EXPECT_EQ(index.Sum(v, 1, 4), 15);
    v.assign({-5, -1, -4, -2, -8, -3});
    index.Reset();
    EXPECT_EQ(index.ValueAtRank(v, 0, 3, 2), -2);
    EXPECT_EQ(index.Sum(v, 1, 4), -15);
    EXPECT_EQ(index.Smallest(v, 0, 5), -8);
    // Another array is another series: it needs no Reset.
    const std::vector<float> longer{1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(index.Sum(longer, 0, 6), 28);
    EXPECT_EQ(index.Largest(longer, 0, 6), 7);
    EXPECT_EQ(index.ValueAtRank(longer, 2, 6, 0), 3);
}

TEST(WindowWork, TheWorkOfAThreadThatEndedStaysInTheTotal)
{
    const std::vector<float> v(5000, 1.5f);
    const std::uint64_t before = VWindowWork::Total();
    VTestThread worker(
        [&v]
        {
            VWindowIndex index;
            index.Sum(v, 0, v.size() - 1);
        });
    worker.Join();
    // The kept sums visit every point once.
    EXPECT_GE(VWindowWork::Total() - before, v.size());
}

namespace
{
// Levels of 1e12 and of 1e-3 in stretches, with single spikes of the other level and, where nonFinite is set, runs
// of NaN and of infinities that windows move into and out of.
std::vector<float> MixedMagnitudes(std::mt19937& random, std::uint64_t n, bool nonFinite)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> kind(0, 199);
    std::vector<float> v(n);
    bool large = false;
    for (std::uint64_t k = 0; k < n; ++k)
    {
        if (k % 1500 == 0)
            large = !large;
        const int what = kind(random);
        v[k] = large ? 1e12f * (1 + 1e-6f * unit(random)) : 1e-3f * unit(random);
        if (what == 0)
            v[k] = large ? 1e-3f : 1e12f;
        else if (nonFinite && what == 1)
            for (std::uint64_t end = std::min(n, k + 1 + static_cast<std::uint64_t>(what) % 7); k < end; ++k)
                v[k] = NaN;
        else if (nonFinite && what == 2)
            v[k] = -Infinity;
        if (k >= n)
            break;
    }
    return v;
}

// The squared deviations in long double: a reference sharper than the direct sum for mixed magnitudes.
double SquaresReference(const std::vector<float>& v, std::uint64_t a, std::uint64_t b, double mean)
{
    long double sum = 0;
    for (std::uint64_t k = a; k <= b; ++k)
    {
        const long double d = static_cast<long double>(v[k]) - mean;
        sum += d * d;
    }
    return static_cast<double>(sum);
}
} // namespace

TEST(WindowIndex, WindowsThatSlideAndJumpInTurnOverMixedMagnitudesAnswerAsThePlainComputation)
{
    // Windows of 1, 1024, 1025 points and others slide by up to a few points, by one past what is moved, stand,
    // jump near and far, all in turn, over stretches of 1e12 and of 1e-3 with spikes of the other level and with
    // NaN and infinities coming and going: every sum exact, every deviation within 1e-9 of the sharper reference,
    // every rank and extreme that of the sorted window, whatever came before.
    for (const unsigned seed : {1u, 2u, 3u, 4u})
        for (const bool nonFinite : {false, true})
        {
            std::mt19937 random(seed);
            const std::uint64_t n = 6000;
            const std::vector<float> v = MixedMagnitudes(random, n, nonFinite);
            for (const std::uint64_t length : {1, 2, 33, 1023, 1024, 1025, 1030})
            {
                SCOPED_TRACE(testing::Message() << "seed " << seed << (nonFinite ? " with NaN" : "") << ", windows of "
                                                << length);
                VWindowIndex index;
                std::uniform_int_distribution<int> move(0, 9);
                std::uniform_int_distribution<std::uint64_t> step(1, 5);
                std::uint64_t a = 0;
                std::uint64_t b = length - 1;
                for (int call = 0; call < 1500 && !HasFailure(); ++call)
                {
                    SCOPED_TRACE(testing::Message() << "window " << a << ".." << b);
                    VExactSum exact;
                    for (std::uint64_t k = a; k <= b; ++k)
                        exact.Add(v[k]);
                    ExpectSameDouble(index.Sum(v, a, b), exact.Get(), 0);
                    const double mean = exact.Get() / static_cast<double>(b - a + 1);
                    ExpectSameDouble(index.SumOfSquares(v, a, b, mean), SquaresReference(v, a, b, mean), 1e-9);
                    if (call % 3 == 0)
                        ExpectSameDouble(index.SumOfSquares(v, a, b, 5e-4), SquaresReference(v, a, b, 5e-4), 1e-9);
                    const std::uint64_t k = call % 2 == 0 ? (b - a + 1) / 2 : static_cast<std::uint64_t>(call) % (b - a + 1);
                    ExpectSameFloat(index.ValueAtRank(v, a, b, k), SortedRank(v, a, b, k));
                    ExpectSameFloat(index.Largest(v, a, b), FirstExtreme(v, a, b, true, false));
                    const int what = move(random);
                    const std::uint64_t by = what < 6 ? step(random) : what < 8 ? 0 : 40 + 997 * step(random);
                    const bool back = what % 2 == 1 && a >= by;
                    a = back ? a - by : a + by;
                    b = std::min(n - 1, a + length - 1 - (what == 5 && length > 1 ? 1 : 0));
                    if (a > b || b + 1 >= n)
                        a = std::uniform_int_distribution<std::uint64_t>(0, n - length)(random), b = a + length - 1;
                }
            }
        }
}

TEST(WindowWork, ThreadsAskingAtOnceLoseNoneOfTheirWork)
{
    // Each thread asks its own index the same walk of windows that slide and jump; their work together, counted
    // while they run and another thread reads the total, is that of one walk times the threads, and their answers
    // are those of one walk.
    std::mt19937 random(8);
    const std::vector<float> v = Values(random, 20000, true);
    const auto walk = [&v]
    {
        VWindowIndex index;
        std::vector<float> answers;
        for (std::uint64_t a = 0, step = 1; a + 600 < v.size(); a += ++step % 100 == 0 ? 397 : 1)
        {
            answers.push_back(static_cast<float>(index.Sum(v, a, a + 500)));
            answers.push_back(static_cast<float>(index.SumOfSquares(v, a, a + 500, 1)));
            answers.push_back(index.ValueAtRank(v, a, a + 500, 250));
        }
        return answers;
    };
    const std::uint64_t start = VWindowWork::Total();
    const std::vector<float> alone = walk();
    const std::uint64_t one = VWindowWork::Total() - start;
    constexpr int THREADS = 4;
    std::vector<std::vector<float>> answers(THREADS);
    std::atomic<bool> done{false};
    std::uint64_t wentBack = 0;
    const std::uint64_t before = VWindowWork::Total();
    {
        const VTestThread reader(
            [&]
            {
                for (std::uint64_t last = 0; !done;)
                {
                    const std::uint64_t total = VWindowWork::Total();
                    wentBack += total < last ? 1 : 0;
                    last = total;
                }
            });
        {
            std::vector<VTestThread> threads;
            for (int t = 0; t < THREADS; ++t)
                threads.emplace_back([&, t] { answers[static_cast<std::size_t>(t)] = walk(); });
        }
        done = true;
    }
    EXPECT_EQ(VWindowWork::Total() - before, THREADS * one);
    EXPECT_EQ(wentBack, 0U);
    for (const std::vector<float>& got : answers)
        EXPECT_TRUE(std::equal(got.begin(), got.end(), alone.begin(), alone.end(),
                               [](float x, float y) { return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y); }));
}

TEST(WindowIndex, RanksOfWindowsThatSlideAndJumpInTurnCostTheMatrixAndTheSlides)
{
    // Windows that jump and then slide from where they jumped to, again and again: one of 1024 points and one of
    // 1025 in turn (the longer one is not kept sorted), and windows a point on after five points on. Sorting each
    // window afresh after its jump would cost its length times its logarithm on every other question; the work
    // stays within making the wavelet matrix once, the jumps taken directly before it, and the moves.
    const std::uint64_t n = 20000;
    std::mt19937 random(6);
    const std::vector<float> v = Values(random, n, true);
    struct VCase
    {
        const char* name;
        std::uint64_t length;
        std::uint64_t longer;
        std::uint64_t jump;
    };
    for (const VCase& c : {VCase{"1024 and 1025 points in turn", 1024, 1, 1}, VCase{"five on, then one", 500, 0, 5}})
    {
        SCOPED_TRACE(c.name);
        VWindowIndex index;
        const std::uint64_t before = VWindowWork::Total();
        std::uint64_t questions = 0;
        for (std::uint64_t a = 0, turn = 0; a + c.length + c.longer < n; ++turn, ++questions)
        {
            const std::uint64_t b = a + c.length - 1 + (turn % 2 == 0 ? c.longer : 0);
            const std::uint64_t k = (b - a + 1) / 2;
            const float got = index.ValueAtRank(v, a, b, k);
            if (questions % 97 == 0)
                ExpectSameFloat(got, SortedRank(v, a, b, k));
            a += turn % 2 == 0 ? c.jump : 1;
        }
        const auto logarithm = static_cast<std::uint64_t>(std::bit_width(n));
        const std::uint64_t bound =
            3 * n * logarithm + questions * (2 + 2 * logarithm + 5 * (11 + (c.length + c.longer) / 64));
        EXPECT_LE(VWindowWork::Total() - before, bound) << questions << " questions";
    }
}

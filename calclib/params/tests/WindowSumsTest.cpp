// The sums of the window index against each window's sum taken from scratch by a reference of its own, exact by
// construction (integer limbs that round nothing, one rounding to nearest-even at the end): every answer to the
// bit, the sign of a zero too, over values of every range a float holds, NaN and infinities that enter and leave,
// and windows that slide, stand, shrink to a point, grow again, move back and jump, as a ride asks for them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "calclib/params/VWindowIndex.h"
#include "calclib/params/VWindowWork.h"

namespace
{
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr float Largest = std::numeric_limits<float>::max();
constexpr float Smallest = std::numeric_limits<float>::denorm_min();

// An exact sum of floats as limbs of 32 bits from 2^-149 up, each a signed count that takes its carries only at
// the end: 384 bits hold the sum of more than 2^100 of the largest float.
using Limbs = std::array<std::int64_t, 12>;

// A finite float is m·2^p with |m| < 2^24 and p >= -149: m·2^(p+149) goes to the limbs, split at the limb's end.
void AddTo(Limbs& limbs, float x)
{
    int e = 0;
    std::frexp(x, &e);
    const int p = std::max(e - 24, -149);
    const auto m = static_cast<std::int64_t>(std::ldexp(x, -p));
    const int bit = p + 149;
    const std::int64_t shifted = m * (std::int64_t{1} << (bit % 32));
    limbs[static_cast<std::size_t>(bit / 32)] += shifted & 0xFFFFFFFF;
    limbs[static_cast<std::size_t>(bit / 32) + 1] += shifted >> 32;
}

// Carries the limbs into digits of 0 .. 2^32 - 1; the carry out of the last is -1 for a negative sum, else 0.
std::int64_t Normalize(Limbs& limbs)
{
    std::int64_t carry = 0;
    for (std::int64_t& limb : limbs)
    {
        limb += carry;
        carry = limb >> 32;
        limb -= carry * (std::int64_t{1} << 32);
    }
    return carry;
}

bool BitOf(const Limbs& digits, int k)
{
    return k >= 0 && ((digits[static_cast<std::size_t>(k / 32)] >> (k % 32)) & 1) != 0;
}

// The digits' number times 2^-149 rounded to the nearest double, ties to even: its highest 53 bits, plus one when
// the bit below them is set and so is any bit further below or the last of the 53.
double Rounded(const Limbs& digits)
{
    int highest = -1;
    for (int k = 0; k < 12 * 32; ++k)
        if (BitOf(digits, k))
            highest = k;
    if (highest < 0)
        return 0.0;
    const int low = std::max(0, highest - 52);
    std::uint64_t mantissa = 0;
    for (int k = highest; k >= low; --k)
        mantissa = 2 * mantissa + (BitOf(digits, k) ? 1 : 0);
    bool sticky = false;
    for (int k = low - 2; k >= 0; --k)
        sticky = sticky || BitOf(digits, k);
    if (BitOf(digits, low - 1) && (sticky || (mantissa & 1) != 0))
        ++mantissa;
    return std::ldexp(static_cast<double>(mantissa), low - 149);
}

// The sum of values[a..b] (of their magnitudes) rounded once to double; +0 for a sum of zeros, NaN for a NaN or
// both infinities, else the infinity held.
double RoundedOnce(const std::vector<float>& values, std::uint64_t a, std::uint64_t b, bool magnitudes)
{
    Limbs limbs{};
    bool nan = false;
    bool positive = false;
    bool negative = false;
    for (std::uint64_t k = a; k <= b; ++k)
    {
        const float x = magnitudes ? std::fabs(values[k]) : values[k];
        nan = nan || std::isnan(x);
        positive = positive || x == Infinity;
        negative = negative || x == -Infinity;
        if (std::isfinite(x) && x != 0)
            AddTo(limbs, x);
    }
    if (nan || (positive && negative))
        return std::numeric_limits<double>::quiet_NaN();
    if (positive || negative)
        return positive ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    Limbs digits = limbs;
    if (Normalize(digits) == 0)
        return Rounded(digits);
    for (std::int64_t& limb : limbs)
        limb = -limb;
    Normalize(limbs);
    return -Rounded(limbs);
}

void ExpectSameBits(double got, double expected)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(got)) << got;
    else
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected))
            << got << " against " << expected;
}

// Stretches of values of the kinds that trouble a double moved along a window: a level with noise, zeros of both
// signs, subnormals, the largest floats (sums past the floats' range), huge and tiny in turn, any finite bits,
// a level with NaN and infinities, small integers that cancel, 2^60 beside small values, whose sums round or
// not as the window's phase changes at each step, and 2^30 beside powers of two near 2^-22, whose sums take just
// below, just as many and just more bits than a double holds.
std::vector<float> Stretches(std::mt19937& random, std::uint64_t n)
{
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<std::uint64_t> length(1, 200);
    std::uniform_int_distribution<int> what(0, 9);
    std::uniform_int_distribution<std::uint32_t> bits;
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::vector<float> v;
    while (v.size() < n)
    {
        const int stretch = kind(random);
        for (std::uint64_t end = std::min(n, v.size() + length(random)); v.size() < end;)
        {
            const int w = what(random);
            const float sign = w % 2 == 0 ? 1.0f : -1.0f;
            float x = 0;
            switch (stretch)
            {
            case 0:
                x = 1520.25f + 0.01f * noise(random);
                break;
            case 1:
                x = sign * 0.0f;
                break;
            case 2:
                x = w < 3 ? sign * Smallest : std::bit_cast<float>(bits(random) & 0x807FFFFFu);
                break;
            case 3:
                x = w < 8 ? std::nextafter(Largest, 0.0f) : sign * Largest;
                break;
            case 4:
                x = v.size() % 2 == 0 ? sign * 1e30f : 1e-30f;
                break;
            case 5:
                x = std::bit_cast<float>(bits(random));
                x = std::isfinite(x) ? x : 1.0f;
                break;
            case 6:
                x = w == 0 ? NaN : w == 1 ? Infinity : w == 2 ? -Infinity : 7.5f + noise(random);
                break;
            case 7:
                x = static_cast<float>(w - 5);
                break;
            case 8:
                x = v.size() % 3 == 0 ? std::ldexp(1.0f, 60) : v.size() % 3 == 1 ? -std::ldexp(1.0f, 60) : 0.75f;
                break;
            default:
                x = w < 3 ? sign * std::ldexp(1.0f, 30) : w < 7 ? sign * std::ldexp(1.0f, -19 - w) : 0.0f;
                break;
            }
            v.push_back(x);
        }
    }
    return v;
}

// The next window of a walk: a slide of a few points, an end that grows or shrinks (down to one point and up
// again), the same window (a car that stands), a step back, one end past what is moved, or a jump.
void Walk(std::mt19937& random, std::uint64_t n, std::uint64_t& a, std::uint64_t& b)
{
    std::uniform_int_distribution<int> move(0, 11);
    std::uniform_int_distribution<std::uint64_t> by(1, 4);
    std::uniform_int_distribution<std::uint64_t> place(0, n - 1);
    const std::uint64_t d = by(random);
    switch (move(random))
    {
    case 0:
    case 1:
    case 2:
        a += d;
        b += d;
        break;
    case 3:
        b += d;
        break;
    case 4:
        a = std::min(b, a + d);
        break;
    case 5:
        b = std::max(a, b - std::min(b, d));
        break;
    case 6:
        a -= std::min(a, d);
        break;
    case 7:
        a -= std::min(a, d);
        b -= std::min(b, d);
        break;
    case 8:
        break;
    case 9:
        b += 5;
        break;
    case 10:
        a = b;
        break;
    default:
        a = place(random);
        b = a + by(random) * by(random) * 20;
        break;
    }
    b = std::min(b, n - 1);
    a = std::min(a, b);
}
} // namespace

TEST(WindowSums, EverySumOfAWalkingWindowIsItsExactSumRoundedOnce)
{
    // Once the kept sums are made, a question costs at most two blocks of points and the few that moved, a sum
    // that turns from a double to one that rounds and back at every step too.
    constexpr std::uint64_t bound = 2 * 16 + 4;
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
    {
        std::mt19937 random(seed);
        const std::uint64_t n = 3000;
        const std::vector<float> v = Stretches(random, n);
        VWindowIndex index;
        index.Sum(v, 0, 0);
        index.SumOfMagnitudes(v, 0, 0);
        std::uint64_t a = 0;
        std::uint64_t b = 40;
        for (int call = 0; call < 6000 && !HasFailure(); ++call)
        {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", window " << a << ".." << b);
            const std::uint64_t before = VWindowWork::Total();
            ExpectSameBits(index.Sum(v, a, b), RoundedOnce(v, a, b, false));
            ExpectSameBits(index.SumOfMagnitudes(v, a, b), RoundedOnce(v, a, b, true));
            EXPECT_LE(VWindowWork::Total() - before, 2 * bound);
            Walk(random, n, a, b);
        }
    }
}

TEST(WindowSums, ZerosOfBothSignsSumToPlusZero)
{
    // A window of -0 alone, moved by a point, grown and shrunk, over zeros of both signs and after a value that
    // left: the exact sum of zeros is +0, whatever the signs.
    const std::vector<float> v{-0.0f, -0.0f, -0.0f, 0.0f, -0.0f, 3.0f, -0.0f, -0.0f, -3.0f, -0.0f};
    VWindowIndex index;
    for (const auto& [a, b] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
             {0, 0}, {0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 4}, {4, 5}, {5, 6}, {6, 7}, {6, 9}, {9, 9}, {8, 9}, {5, 8}})
    {
        SCOPED_TRACE(testing::Message() << "window " << a << ".." << b);
        ExpectSameBits(index.Sum(v, a, b), RoundedOnce(v, a, b, false));
        ExpectSameBits(index.SumOfMagnitudes(v, a, b), RoundedOnce(v, a, b, true));
    }
}

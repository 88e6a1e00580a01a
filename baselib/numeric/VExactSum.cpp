#include "baselib/numeric/VExactSum.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <span>

namespace
{
// Power of two of bit 0 of the words.
constexpr int LOWEST_EXPONENT = -149;

void AddAt(std::span<std::uint64_t> words, std::size_t index, std::uint64_t addend)
{
    for (; index < words.size() && addend != 0; ++index)
    {
        const std::uint64_t before = words[index];
        words[index] = before + addend;
        addend = words[index] < before ? 1 : 0;
    }
}

void SubtractAt(std::span<std::uint64_t> words, std::size_t index, std::uint64_t subtrahend)
{
    for (; index < words.size() && subtrahend != 0; ++index)
    {
        const std::uint64_t before = words[index];
        words[index] = before - subtrahend;
        subtrahend = before < subtrahend ? 1 : 0;
    }
}
} // namespace

void VExactSum::Accumulate(float value, bool taken)
{
    const std::int64_t step = taken ? -1 : 1;
    if (std::isnan(value))
    {
        nans += step;
        return;
    }
    if (std::isinf(value))
    {
        (value > 0 ? positiveInfinities : negativeInfinities) += step;
        return;
    }
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t exponent = (bits >> 23) & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    // value = mantissa × 2^(shift - 149); a subnormal has no hidden bit and the shift of the smallest normal.
    const std::uint64_t mantissa = exponent == 0 ? fraction : (fraction | 0x800000u);
    const unsigned shift = exponent == 0 ? 0 : exponent - 1;
    if (mantissa == 0)
        return;
    const std::size_t index = shift / 64;
    const unsigned offset = shift % 64;
    const std::uint64_t low = mantissa << offset;
    const std::uint64_t high = offset == 0 ? 0 : mantissa >> (64 - offset);
    const bool negative = ((bits >> 31) != 0) != taken;
    if (negative)
    {
        SubtractAt(words, index, low);
        SubtractAt(words, index + 1, high);
    }
    else
    {
        AddAt(words, index, low);
        AddAt(words, index + 1, high);
    }
}

void VExactSum::Combine(const VExactSum& other, bool taken)
{
    // Two's complement: taking a sum adds its complement and one.
    std::uint64_t carry = taken ? 1 : 0;
    for (std::size_t k = 0; k < WORDS; ++k)
    {
        const std::uint64_t addend = taken ? ~other.words[k] : other.words[k];
        const std::uint64_t before = words[k];
        words[k] = before + addend;
        const std::uint64_t partial = words[k];
        words[k] += carry;
        carry = (partial < before || words[k] < partial) ? 1 : 0;
    }
    const std::int64_t step = taken ? -1 : 1;
    nans += step * other.nans;
    positiveInfinities += step * other.positiveInfinities;
    negativeInfinities += step * other.negativeInfinities;
}

double VExactSum::Get() const
{
    bool exact = false;
    return Get(&exact);
}

double VExactSum::Get(bool* exact) const
{
    *exact = false;
    if (nans != 0 || (positiveInfinities != 0 && negativeInfinities != 0))
        return std::numeric_limits<double>::quiet_NaN();
    if (positiveInfinities != 0)
        return std::numeric_limits<double>::infinity();
    if (negativeInfinities != 0)
        return -std::numeric_limits<double>::infinity();
    std::array<std::uint64_t, WORDS> magnitude = words;
    const bool negative = (magnitude[WORDS - 1] >> 63) != 0;
    if (negative)
    {
        for (std::uint64_t& word : magnitude)
            word = ~word;
        AddAt(magnitude, 0, 1);
    }
    int top = WORDS - 1;
    while (top >= 0 && magnitude[top] == 0)
        --top;
    if (top < 0)
    {
        *exact = true;
        return 0.0;
    }
    // The 64 bits from the highest set bit down, the bits below them folded into the lowest one: one rounding
    // of that integer to double then rounds the whole sum correctly (53 bits leave ten below the rounding bit).
    const int highest = 64 * top + 63 - std::countl_zero(magnitude[top]);
    const int lowest = highest < 63 ? 0 : highest - 63;
    const std::size_t word = static_cast<std::size_t>(lowest / 64);
    const int offset = lowest % 64;
    std::uint64_t chunk = magnitude[word] >> offset;
    if (offset != 0 && word + 1 < magnitude.size())
        chunk |= magnitude[word + 1] << (64 - offset);
    bool sticky = offset != 0 && (magnitude[word] & ((std::uint64_t{1} << offset) - 1)) != 0;
    for (std::size_t w = 0; w < word && !sticky; ++w)
        sticky = magnitude[w] != 0;
    if (sticky)
        chunk |= 1;
    // Exact when no bit below the 53 that a double keeps is set.
    const int dropped = std::max(0, 64 - std::countl_zero(chunk) - std::numeric_limits<double>::digits);
    *exact = !sticky && (chunk & ((std::uint64_t{1} << dropped) - 1)) == 0;
    // The scale is a normal double for every sum the words hold (2^-149 .. 2^171), so the product is exact.
    const auto scale = std::bit_cast<double>(static_cast<std::uint64_t>(lowest + LOWEST_EXPONENT + 1023) << 52);
    const double result = static_cast<double>(chunk) * scale;
    return negative ? -result : result;
}

void VExactSum::Clear()
{
    words.fill(0);
    nans = 0;
    positiveInfinities = 0;
    negativeInfinities = 0;
}

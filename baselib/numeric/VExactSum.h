#pragma once

// The exact sum of float values, to which values are added and from which they are taken again. Every finite
// float is an integer multiple of 2^-149 below 2^128, so the sum is held as a fixed-point integer of a few
// 64-bit words: no step rounds, so a window that values enter and leave in any order never drifts, and a large
// value that leaves takes nothing of the small ones with it. NaN and the infinities are counted apart, so that
// one that left leaves nothing behind.

#include <array>
#include <cstdint>

class VExactSum
{
public:
    void Add(float value) { Accumulate(value, false); }
    void Remove(float value) { Accumulate(value, true); }
    // The values of another sum, added or taken as a whole.
    void Add(const VExactSum& other) { Combine(other, false); }
    void Remove(const VExactSum& other) { Combine(other, true); }
    // The sum rounded once to double; it equals the double sum of the values in any order whenever no step of
    // that sum rounds. NaN when a NaN or both infinities are held, else the infinity held.
    double Get() const;
    // The same, and whether that rounding left the sum unchanged: the sum is then that very double, and a double
    // sum that adds and takes values from it without rounding keeps it exact.
    double Get(bool* exact) const;
    void Clear();

private:
    void Accumulate(float value, bool taken);
    void Combine(const VExactSum& other, bool taken);

    // Two's complement, least significant word first; bit 0 weighs 2^-149. 384 bits hold 2^64 values of the
    // largest float with the sign.
    static constexpr int WORDS = 6;
    std::array<std::uint64_t, WORDS> words{};
    std::int64_t nans = 0;
    std::int64_t positiveInfinities = 0;
    std::int64_t negativeInfinities = 0;
};

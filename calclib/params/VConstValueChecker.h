#pragma once

// A measuring channel whose value stays exactly the same from frame to frame for too long counts as failed
// (a sensor stuck at one reading). Each channel slot of a decoded frame carries a checker: it keeps the
// last two values and how many times in a row the value has not changed, and marks the slot corrupt once
// that count passes the developer setting CONST_PARAM_ERROR (default 100), logging one warning then.

#include <cstdint>

template <class T> struct VConstChecker
{
    VConstChecker() = default;
    VConstChecker(std::int32_t paramCode, T initial) : value(initial), paramCode(paramCode) {}

    // Takes the next value of the channel with its own corrupt flag; the caller then reads corrupt.
    void Check(const T& next, bool nextCorrupt);
    // The same with an explicit limit of unchanged repeats instead of the setting; a negative limit never
    // marks the slot.
    void Check(const T& next, bool nextCorrupt, std::int32_t limit);

    T value{};
    T prevValue{};
    // Times in a row that Check received a value equal to the one before it (exact comparison).
    std::uint64_t repeatCount = 0;
    // Parameter code of the channel; 0 switches the constant test off.
    std::int32_t paramCode = 0;
    // The flag that came with the last value.
    bool inCorrupt = true;
    // inCorrupt, or true while the value is stuck beyond the limit. A slot is corrupt until its first value.
    bool corrupt = true;

private:
    void Take(const T& next, bool nextCorrupt);
    void MarkIfStuck(std::int32_t limit);
};

using VConstValueChecker = VConstChecker<float>;
using VConstIntChecker = VConstChecker<std::int32_t>;
using VConstDoubleChecker = VConstChecker<double>;

extern template struct VConstChecker<float>;
extern template struct VConstChecker<std::int32_t>;
extern template struct VConstChecker<double>;

#pragma once

// The joint signs of a frame record as the joint calculators and validators read and move them. Sides: -1 the left
// rail, 1 the right rail. A checked value without a measurement holds a negative value.

#include <cstdint>

#include "calclib/params/VKespParameter.h"

// The operator-mark flags of the PPR joint bars ("накладка левая (ппр)", "накладка правая (ппр)").
inline constexpr std::size_t BUTTSTRAP_LEFT_FLAG = 13;
inline constexpr std::size_t BUTTSTRAP_RIGHT_FLAG = 14;

inline bool& ButtstrapFlag(VKespParameter& frame, std::int32_t side)
{
    return frame.opMark.flags[side < 0 ? BUTTSTRAP_LEFT_FLAG : BUTTSTRAP_RIGHT_FLAG];
}

inline bool ButtstrapFlag(const VKespParameter& frame, std::int32_t side)
{
    return frame.opMark.flags[side < 0 ? BUTTSTRAP_LEFT_FLAG : BUTTSTRAP_RIGHT_FLAG];
}

// The optical gap, the magnetic gap and the rail length of a side.
std::int32_t ZazorCode(std::int32_t side);
std::int32_t MagZazorCode(std::int32_t side);
std::int32_t RailLengthCode(std::int32_t side);

// Exchanges the whole content of two checked values (value, previous value, repeat count, both flags); each keeps
// its parameter code.
template <class T> void SwapCheckedValues(VConstChecker<T>& a, VConstChecker<T>& b)
{
    if (&a == &b)
        return;
    std::swap(a, b);
    std::swap(a.paramCode, b.paramCode);
}

#pragma once

// The growth of the penalty points of level and gauge oversteps with their length (ЦДИ-436/р): a row per base
// points value, a column per step of length.

#include <array>
#include <cstdint>

// Column 0 of each row is the base points (the key); column k is the points at the k-th step of length.
extern const std::array<std::array<std::int32_t, 7>, 11> LevelPenaltyByLength;
extern const std::array<std::array<std::int32_t, 11>, 10> GaugePenaltyByLength;

// The points of a level overstep of that length (m), steps: up to 30, 40, 50, 60, 80, 100 m and above. Points 0
// give 0; base points that are no key of the table are an error (std::runtime_error), since the level table
// never gives them. A NaN length takes the first column.
std::int32_t AdjustLevelPenaltyByLength(double length, std::int32_t points);
// The same for narrowings and widenings, steps of 4 m up to 40 m and above.
std::int32_t AdjustGaugePenaltyByLength(double length, std::int32_t points);

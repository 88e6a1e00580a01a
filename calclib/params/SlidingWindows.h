#pragma once

// The direct forms of the rank and the sum of squares of a range, the reference of the window index (VWindowIndex).

#include <cstdint>
#include <span>

float ValueAtRankDirect(std::span<const float> values, std::uint64_t a, std::uint64_t b, std::uint64_t k);
double SumOfSquaresDirect(std::span<const float> values, std::uint64_t a, std::uint64_t b, double mean);

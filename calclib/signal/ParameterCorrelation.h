#pragma once

// The correlation coefficient of two equally long parameters with the second shifted by j − m points: the
// shift that the parameter verification searches and the correlation graph prints.

#include <cstdint>

class VParameter;

// Pairs (first[i], second[i + j − m]) for i from 2m to C − 2m − 1, without those whose second index lies
// past the end or where either point is corrupt. 0 unless both are loaded, have the same count C and
// C ≥ 4m; NaN with no pair or a constant side.
double ParameterCorrelation(const VParameter& first, const VParameter& second, std::uint64_t j, std::uint64_t m);

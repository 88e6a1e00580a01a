#pragma once

// Statistics of a ride parameter over a frame range [from, to) and of a curve calculator series over a range of
// its offsets, with the fixed values the curve statistics give for an empty range. A frame is valid when the
// parameter's corrupt mask does not mark it.

#include <cstdint>
#include <vector>

class VDataSet;
class VParameter;

// The code is loaded or loads now.
bool EnsureParameterLoaded(VDataSet& dataSet, std::int32_t code);
// Loaded and holding values.
bool HasParameterData(VDataSet& dataSet, std::int32_t code);

double RangeMean(const VParameter& p, std::uint64_t from, std::uint64_t to, double fallback);
double RangeMin(const VParameter& p, std::uint64_t from, std::uint64_t to, double fallback);
// With digits >= 0 every value is rounded to that many decimals first; position, when given, receives the
// frame of the first greatest value.
double RangeMax(const VParameter& p, std::uint64_t from, std::uint64_t to, double fallback, int digits,
                std::uint64_t* position);
// Sample standard deviation about the mean; 0 for at most one valid value.
double RangeSampleSD(const VParameter& p, double mean, std::uint64_t from, std::uint64_t to);
// Mean and greatest |p − q| over the frames valid in p; 0 when none.
double RangeMeanAbsDiff(const VParameter& p, const VParameter& q, std::uint64_t from, std::uint64_t to);
double RangeMaxAbsDiff(const VParameter& p, const VParameter& q, std::uint64_t from, std::uint64_t to);
// Percentage of corrupt frames; 100 for an empty range.
double RangeCorruptPercent(const VParameter& p, std::uint64_t from, std::uint64_t to);
// A frame counts as corrupt when it is corrupt in either parameter.
double RangeCorruptPercentOfPair(const VParameter& p, const VParameter& q, std::uint64_t from, std::uint64_t to);

// Over offsets [from, to) of a series; 0 when the range is empty or leaves the series.
double SeriesMean(const std::vector<double>& series, std::uint64_t from, std::uint64_t to);
// sqrt(Σ(v − mean)² / (count + 1)): the divisor is the number of values plus one.
double SeriesSD(const std::vector<double>& series, double mean, std::uint64_t from, std::uint64_t to);

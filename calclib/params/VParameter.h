#pragma once

// A measured or derived parameter of a ride with float values, with its statistics over index ranges,
// its in-place edits and its operations over windows of metres around a point.
//
// Range conventions: the extreme-value operations (GetMax, GetMin, GetMaxAbs, GetMinAbs, GetMaxAbsIndex,
// GetRange) take [a, b) with b excluded; every other operation takes [a, b] with both ends included.
// A valid point is one whose corrupt bit is clear.
//
// The window index (sums, deviations, extremes and ranks of any range at the cost of about the logarithm of the
// series, made on the first question), the valid windows (the same of the valid points, made again when the mask's
// bits change) and the non-zero indices make even reading operations write to the object: one thread at a time. Every
// operation of the array that changes its values drops them; whoever writes values through GetItem calls ResetCaches,
// or marks the code changed in its data set, before asking for statistics.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/numeric/RunningStatistics.h"
#include "baselib/types/VRange.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VTemplateParameter.h"
#include "calclib/params/VValidWindows.h"
#include "calclib/params/VWindowIndex.h"
#include "calclib/signal/VPoint.h"
#include "calclib/signal/VWave.h"

// A test of a point index.
using VIndexPredicate = std::function<bool(std::uint64_t)>;

// All fields 0 when no value was taken.
struct VParameterStatistics
{
    std::uint64_t count = 0;
    double mean = 0;
    // P² estimate of the median.
    double median = 0;
    double max = 0;
    double min = 0;
    // Population variance.
    double variance = 0;
};

// Track length in metres per value bin (left end open, right end closed), ordered by the left end.
using VDistribution = std::map<zel::interval<double>, double, VIntervalLess>;

// Whether the padding of a padded shift repeats the edge value or is -1.
enum class VShiftPadding
{
    EdgeValue,
    MinusOne,
};

class VParameter : public VTemplateParameter<float>
{
public:
    VParameter() = default;
    ~VParameter() override;

    virtual std::wstring GetText() const;

    bool Load(VBaseDataFile& file, std::int32_t dataType);
    using VTemplateParameter<float>::Load;

    // Statistics over index ranges. The means (of the values and of their magnitudes), the variances, the extremes,
    // the ranges and the medians are answered by the window index: a range costs about the logarithm of the series
    // wherever it lies. A mean is the exact sum rounded once, divided by the count: the plain sum in double wherever
    // no step of it rounds. The corrupt counts and the means and deviations of the valid points are answered by the
    // valid windows in the same way, made again when the mask's bits change, through this array or any other that
    // shares the mask (its stamp shows it); points past the mask's bits count as valid there. The maximum of the
    // valid points and the forms over the points a predicate accepts visit their points one by one (and count them
    // in VWindowWork).
    double GetMean(std::uint64_t a, std::uint64_t b);
    double GetMeanAbs(std::uint64_t a, std::uint64_t b);
    double GetMeanOfNonZeroRange();
    double GetMeanOfValid(std::uint64_t a, std::uint64_t b) const;
    float GetMeanOfValidFloat(std::uint64_t a, std::uint64_t b) const;
    double GetMax(std::uint64_t a, std::uint64_t b) const;
    double GetMin(std::uint64_t a, std::uint64_t b) const;
    double GetMaxAbs(std::uint64_t a, std::uint64_t b) const;
    double GetMinAbs(std::uint64_t a, std::uint64_t b) const;
    std::uint64_t GetMaxAbsIndex(std::uint64_t a, std::uint64_t b) const;
    double GetMaxOfNonZeroRange();
    double GetMinOfNonZeroRange();
    double GetRange(std::uint64_t a, std::uint64_t b) const;
    // index, when given, receives the index of the maximum (see the .cpp for the seeding rule).
    double GetMaxOfValid(std::uint64_t a, std::uint64_t b, std::uint64_t* index = nullptr) const;
    float GetMaxOfValidFloat(std::uint64_t a, std::uint64_t b) const;
    // Equal to the direct sum of the squared deviations within 1e-9 relative.
    double GetVariance(std::uint64_t a, std::uint64_t b, double mean) const;
    double GetStdDev(std::uint64_t a, std::uint64_t b, double mean) const;
    double GetStdDev(double mean) const;
    double GetStdDevOfValid(std::uint64_t a, std::uint64_t b, double mean) const;
    // The upper middle value for an even count, a NaN ranking above every number; std::out_of_range for an
    // empty range or b >= count.
    double GetMedian(std::uint64_t a, std::uint64_t b) const;
    double GetDifference(std::uint64_t a, std::uint64_t b) const;
    std::uint64_t GetCorruptCount(std::uint64_t a, std::uint64_t b) const;
    double GetCorruptPercent(std::uint64_t a, std::uint64_t b) const;
    bool IsInNonZeroRange(std::uint64_t i);
    // BAD_INDEX when every value is 0; a NaN counts as non-zero.
    std::uint64_t GetFirstNonZeroIndex();
    std::uint64_t GetLastNonZeroIndex();
    // Sign of the sum of about ten sampled values.
    int GetSign() const;
    double GetCountIf(std::uint64_t a, std::uint64_t b, VIndexPredicate predicate) const;
    double GetMaxIf(std::uint64_t a, std::uint64_t b, VIndexPredicate predicate) const;
    double GetMinIf(std::uint64_t a, std::uint64_t b, VIndexPredicate predicate) const;
    double GetMeanIf(std::uint64_t a, std::uint64_t b, VIndexPredicate predicate) const;
    double GetVarianceIf(std::uint64_t a, std::uint64_t b, VIndexPredicate predicate) const;
    // Points with the predicate per 100 points of the whole range.
    double GetPercentIf(std::uint64_t a, std::uint64_t b, VIndexPredicate predicate) const;
    // Of the valid points with the predicate, the percentage whose value lies in the interval.
    double GetPercentInIntervalIf(std::uint64_t a, std::uint64_t b, const zel::interval<double>& interval,
                                  VIndexPredicate predicate) const;
    VParameterStatistics GetStatistics(std::uint64_t a, std::uint64_t b, VIndexPredicate predicate) const;
    // Track length of the valid points per bin of width binWidth, values rounded to digits (-1: not rounded).
    VDistribution GetDistribution(std::uint64_t a, std::uint64_t b, double binWidth, const VAbsCoordData& coords,
                                  int digits) const;
    // Least-squares line of the values over the coordinates; std::runtime_error unless a < b < count.
    VLineEquation GetLineEquation(std::uint64_t a, std::uint64_t b, const VAbsCoordData& coords) const;
    VLineEquation GetChord(std::uint64_t a, std::uint64_t b, const VAbsCoordData& coords) const;

    // In-place edits. SetValues reads count values from the source.
    void SetValues(std::span<const float> source);
    void MultiplyValues(float factor);
    void AddToValues(float addend);
    void ShiftValuesPadded(std::int16_t k, VShiftPadding padding);
    void ReverseValues();
    void ResetCaches();
    // The index of the windows over the values, for the statistics that stream windows of their own.
    VWindowIndex& GetWindowIndex() { return windowIndex; }

    // Windows of length metres centred on point i (parallel to the coordinates); the speed forms take the
    // length |speed(i) × seconds × 1000 / 3600| from the speed in km/h.
    double GetMeanAround(std::uint64_t i, double length, const VAbsCoordData& coords);
    double GetMeanAroundBySpeed(std::uint64_t i, double seconds, const VAbsCoordData& coords, const VParameter& speed);
    double GetDeviationFromMeanAround(std::uint64_t i, double length, const VAbsCoordData& coords);
    double GetMaxAround(std::uint64_t i, double length, const VAbsCoordData& coords) const;
    double GetRangeAround(std::uint64_t i, double length, const VAbsCoordData& coords) const;
    double GetRangeAroundBySpeed(std::uint64_t i, double seconds, const VAbsCoordData& coords,
                                 const VParameter& speed) const;
    std::uint64_t GetCorruptCountAround(std::uint64_t i, double length, const VAbsCoordData& coords) const;
    double GetSlopeAround(std::uint64_t i, double length, const VAbsCoordData& coords) const;
    double GetSlopeAroundBySpeed(std::uint64_t i, double seconds, const VAbsCoordData& coords, const VParameter& speed);
    double GetMaxSlopeAround(std::uint64_t a, std::uint64_t b, double length, const VAbsCoordData& coords) const;
    // w is the distance to each side.
    double GetSecondDifference(std::uint64_t i, double w, const VAbsCoordData& coords);
    // 1 / radius of the circle through the two half-window fits; 0 on straight track, where the three points
    // lie on one line. The error of a half fit of a single point passes on.
    double GetCurvature(std::uint64_t i, double length, const VAbsCoordData& coords);
    double GetDeflection(std::uint64_t i, double length, const VAbsCoordData& coords) const;
    double GetStdDevAround(std::uint64_t i, double length, const VAbsCoordData& coords, double mean) const;
    double GetStdDevAroundBySpeed(std::uint64_t i, double seconds, const VAbsCoordData& coords,
                                  const VParameter& speed);
    // Mean of the window weighted by the window length that the table (amplitude, length pairs) gives for the
    // amplitude of the values; x = i.
    VPoint GetAdaptiveMeanPoint(std::uint64_t i, double length, const VAbsCoordData& coords,
                                std::span<const double> table) const;

    // The wave with the largest height of the clamped window, found by an extremum finder (half-window
    // extremumWindow, buffer half the window) and a wave finder (maximal length waveLength, intermediate
    // check); empty when none comes out.
    VWavePtr GetLargestWaveAround(std::uint64_t i, double length, const VAbsCoordData& coords, double extremumWindow,
                                  double waveLength) const;

protected:
    void OnValuesChanged() override { ResetCaches(); }

private:
    // Window length of the speed forms, m.
    double SpeedWindow(std::uint64_t i, double seconds, const VParameter& speed) const;
    // std::out_of_range unless a range ending before end lies within the values.
    void RequireInside(std::uint64_t end) const;
    bool ValidRange(std::uint64_t a, std::uint64_t b) const { return a < b && b < GetCount(); }
    bool LoadedRange(std::uint64_t a, std::uint64_t b) const { return loaded && ValidRange(a, b); }

    // Not searched since the values last changed; BAD_INDEX once a search found every value 0, so that the
    // answer is kept like any other.
    static constexpr std::uint64_t NOT_SEARCHED = BAD_INDEX - 1;

    std::uint64_t firstNonZero = NOT_SEARCHED;
    std::uint64_t lastNonZero = NOT_SEARCHED;
    mutable VWindowIndex windowIndex;
    mutable VValidWindows validWindows;
};

// Time stamps of the ride from its speed and coordinate (TIMESTAMP, s).
class VTimestampData : public VParameter
{
public:
    // T[0] = 0; each step adds its length over the mean speed of its two points. A step at mean speed 0 (the
    // car stands) adds nothing, so the stamps stay put across a stop and go on from there. A loaded array
    // succeeds.
    bool Calculate(const VParameter& speed, const VAbsCoordData& coords);
};

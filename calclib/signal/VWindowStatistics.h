#pragma once

// Statistics over a window of track around every point of a parameter: the window functions of the
// parameter expression language (MEAN, AWMA, SKO, SNR, MEDIAN, MIN, MIN_ABS, RANGE, TIME_MEAN, TIME_SKO,
// TIME_RANGE, PK_SKO), the moving mean on the ANP base, the mean on straight track and the correlation
// coefficients of two parameters.
//
// Every keyword function takes the input p, its number argument (window in metres, or seconds for the
// TIME_ forms), the result (created by the caller with p's point count, values 0, no point corrupt) and the
// ride's absolute coordinates (m). The window of length w around point i runs from the index of c_i - w/2 to
// the index of c_i + w/2, both found without clamping; a window with an end outside the ride is invalid. On a
// coordinate that goes back somewhere the window is the points around i by position whose coordinate lies
// within the bounds (VWindowFinder): MEAN takes those points too, RANGE trails within the ascending stretch of
// the point. Unless a function says otherwise, the points computed are [first, last) of p's non-zero range.
//
// Preconditions raise std::runtime_error before any point is computed: "Не удалось выполнить расчет
// параметра. Исходные данные не загружены." when an input is not loaded, "... Не совпадают размеры входного
// и выходного массивов." when the counts differ, each followed by the source location.
//
// No value that is not a number or infinite is stored: where a statistic has no value (a window without
// points, SNR over zero noise or a zero mean, a non-finite input inside the window) the point gets 0 and its
// corrupt bit.
//
// Sums, deviations, extremes and medians come from the parameter's window index and corrupt counts from prefix
// counts, so a window costs about the logarithm of the ride whatever it holds and wherever the last one lay; the
// window ends cost a search of the logarithm of the window however the coordinate runs.

#include <cstdint>
#include <functional>
#include <optional>

#include "calclib/signal/SpeedDependedBase.h"

class VAbsCoordData;
class VParameter;

// Start and end of a picket, absolute coordinates, m.
struct VPicketSpan
{
    double start = 0;
    double end = 0;
};

// The picket that holds an absolute coordinate (from the a-priori data); none outside the known pickets.
using VPicketAtCoord = std::function<std::optional<VPicketSpan>(double)>;
// The plan radius (m) at a point index, 50000 outside every curve (from the curve list).
using VRadiusAtIndex = std::function<double(std::uint64_t)>;

// Value range of an adaptive window → averaging length, m: linear through (0, 50), (30, 40), (60, 20),
// (500, 10); 20 outside 0..500.
double AwmaLengthTable(double range);

class VWindowStatistics
{
public:
    // All points: mean over c_i - w/2 <= c_j < c_i + w/2; corrupt bits untouched.
    static void CalcMean(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords);
    // Adaptive mean: the window's value range picks the averaging length around the window's centre;
    // corrupt = OR of the window's bits.
    static void CalcAwma(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords);
    // Root mean square deviation from the window mean (the mean is 0 where the window reaches beyond the
    // non-zero range); corrupt from the window.
    static void CalcSko(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords);
    // 10·log10(|mean| / deviation); corrupt from the window.
    static void CalcSnr(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords);
    // The upper middle value; corrupt from the window.
    static void CalcMedian(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords);
    // Smallest value of [b, e), 0 when b = e; corrupt from the window.
    static void CalcMin(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords);
    // Smallest |value| of [b, e), the largest float when b = e; corrupt from the window.
    static void CalcMinAbs(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords);
    // All points: largest minus smallest of a trailing window (up to the first point at or beyond
    // c_i + w/2, at most w long); corrupt bits untouched.
    static void CalcRange(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords);
    // The TIME_ forms: the window length is |speed_i| (km/h) × t (s) × 1000 / 3600 m; bits untouched.
    static void CalcTimeMean(VParameter& p, double t, VParameter& result, const VAbsCoordData& coords,
                             const VParameter& speed);
    static void CalcTimeSko(VParameter& p, double t, VParameter& result, const VAbsCoordData& coords,
                            const VParameter& speed);
    static void CalcTimeRange(VParameter& p, double t, VParameter& result, const VAbsCoordData& coords,
                              const VParameter& speed);
    // Deviation over the picket of each point, computed once per picket; bits untouched.
    static void CalcPicketSko(VParameter& p, VParameter& result, const VAbsCoordData& coords,
                              const VPicketAtCoord& picketAt);
    // Moving mean on the ANP base at the speed that speedAt gives (smoothed across speed changes);
    // corrupt from the window.
    static void CalcMeanOnAnpBase(VParameter& p, VParameter& result, const VAbsCoordData& coords,
                                  const VSpeedAtCoord& speedAt);
};

// Mean of the valid points outside curves (radius not within 1 <= R < 50000); 0 when none, or when the
// counts of p and the coordinates differ.
double MeanOnStraights(const VParameter& p, const VAbsCoordData& coords, const VRadiusAtIndex& radiusAt);
// Pearson coefficient of (p1[i], p2[shift + i - start]) for i = start .. start + length - 1, skipping the
// pairs past either end or with a corrupt point; NaN without pairs or with a constant side.
double CorrelationRange(const VParameter& p1, const VParameter& p2, std::uint64_t start, std::uint64_t shift,
                        std::uint64_t length);
// CorrelationRange over the whole of two equally long parameters; 0 when the counts differ.
double CorrelationWhole(const VParameter& p1, const VParameter& p2);
// Two parameters of two rides matched by coordinate over the overlap of their non-zero ranges; 0 unless all
// four are loaded and the non-zero spans overlap.
double CorrelationByCoordinate(VParameter& p1, const VAbsCoordData& x1, VParameter& p2, const VAbsCoordData& x2);

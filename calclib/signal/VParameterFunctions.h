#pragma once

// The functions of the parameter expression language that are not window statistics: point-wise
// arithmetic on one, two or three parameters, the versine-to-radius conversions, the calculus and geometry
// of a parameter along the track, the wavelet threshold filter, the FIR filters, the a-priori speed and the
// moving mean on a speed-dependent base.
//
// The rules of VWindowStatistics hold here too: the result is created by the caller with p's point count,
// values 0, no point corrupt; first and last are p's first and last non-zero index; the window of length w
// around point i runs from the index of c_i - w/2 to that of c_i + w/2, found without clamping. Preconditions
// raise std::runtime_error before any point is written: "Не удалось выполнить расчет параметра. Исходные
// данные не загружены." for an input that is not loaded, "... Не совпадают размеры входного и выходного
// массивов." for counts that differ, each followed by the source location.
//
// No value that is not a number or infinite is stored: where a computation has none (a power of a negative
// number to a fractional exponent, a degenerate window) the point gets 0 and its corrupt bit.

#include <cstdint>
#include <memory>

#include "calclib/signal/SpeedDependedBase.h"

class VAbsCoordData;
class VAprinfo;
class VFIRFilter;
class VParameter;

class VParameterFunctions
{
public:
    // |p_i| over first..last inclusive; flags copied from p.
    static void CalcAbs(VParameter& p, VParameter& result);
    // p_i·k at every point; flags copied from p.
    static void Scale(VParameter& p, VParameter& result, double k);
    // p_i to the power k at every point; flags copied from p.
    static void Pow(VParameter& p, VParameter& result, double k);
    // p_i + k over first..last inclusive; flags copied from p.
    static void Shift(VParameter& p, VParameter& result, double k);

    // In float arithmetic over [max(first_p, first_q), min(last_p, last_q)); flags p's OR q's. Nothing is
    // done when an input is not loaded; counts that differ are the size error.
    static void CalcSum(VParameter& p, VParameter& q, VParameter& result);
    static void CalcDiff(VParameter& p, VParameter& q, VParameter& result);
    static void CalcMult(VParameter& p, VParameter& q, VParameter& result);
    // √(p_i² + q_i²) at every point, in float; flags p's OR q's.
    static void CalcGeoSum(VParameter& p, VParameter& q, VParameter& result);
    // √(p_i² + q_i² + r_i²) at every point, in float; flags the OR of the three.
    static void CalcGeoSum3(VParameter& p, VParameter& q, VParameter& r, VParameter& result);
    // The values of p when it is loaded, else those of q; flags untouched; nothing without either.
    static void Coalesce(VParameter& p, VParameter& q, VParameter& result);

    // The SDMI radius of a versine (50000 for |v| < 1) over first..last inclusive; flags copied.
    static void RichToRadiusSdmi(VParameter& p, VParameter& result);
    // 1 / that radius.
    static void RichToCurvSdmi(VParameter& p, VParameter& result);

    // Least-squares slope of p against the coordinate over the window of w m around each point of
    // first..last (left end within w/2, right end below w/2), by running compensated sums; corrupt when the
    // window holds a corrupt point.
    static void CalcDerivative(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords);
    // (p_b - 2p_i + p_e) / w² with b, e the indexes of c_i ∓ w, over [first, last); corrupt from the points
    // within w/2.
    static void CalcSecondDerivative(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords);
    // Running integral of the window mean of w m over the coordinate, from first + 1 up to last.
    static void CalcIntegral(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords);
    // Slope (p_e - p_b) / (c_e - c_b) of the window ends over [first, last).
    static void CalcOtvod(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords);
    // Signed distance of the point from the chord of its window over [first, last); flags untouched.
    static void CalcDeflection(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords);
    // 1/R of the circle through the point and the parallels of the two half-window fits, over [first,
    // last); 0 on straight track. A half window of the point alone is the error of the line fit.
    static void CalcCurvature(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords);
    // Haar threshold filter in blocks of 1024 values: every coefficient below the threshold in magnitude
    // becomes 0; flags untouched.
    static void CalcDwtf(VParameter& p, double threshold, VParameter& result);

    // Runs p through a block FIR stage of the kernel; result[L/2 + k] is the kernel applied around point
    // L/2 + k with the stage's corrupt flag. The first L/2 points and the tail the stage keeps stay as
    // created.
    static void ApplyFilter(VParameter& p, const VAbsCoordData& coords, std::shared_ptr<const VFIRFilter> kernel,
                            VParameter& result);

    // The set speed of the train category at every coordinate, km/h; -1 where the category has none.
    // Nothing without the a-priori data or the coordinates.
    static void FillSpeedParameter(const VAprinfo& aprinfo, VParameter& result, const VAbsCoordData& coords,
                                   int category);

    // Moving mean over first..last (last excluded) whose window follows the base length at the speed that
    // speedAt gives, smoothed across speed changes; a window with an end past the ride gives 0. Corrupt from
    // the window.
    static void CalcVarMean(VParameter& p, VParameter& result, const VAbsCoordData& coords,
                            const SPEED_DEPENDED_BASE& base, const VSpeedAtCoord& speedAt);
};

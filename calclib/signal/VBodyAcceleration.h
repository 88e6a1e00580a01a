#pragma once

// Car-body accelerations of a ride and what is derived from them: the magnitude of the summary and of the
// integral acceleration, the discrete comfort indicator, their oversteps, the list of maximum body
// accelerations for four threshold pairs, and two small geometric parameters of the same family (bogie tilt
// and the curvature from the course).
//
// The parameter computations return false with the status "Необходимый параметр не загружен" in the
// result's message when an input is not loaded, and true at once when the result is loaded already.

#include <cstdint>
#include <string>
#include <vector>

#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepCondition.h"
#include "calclib/signal/VOverstepList.h"

class VAbsCoordData;
class VOverstepSituation;
class VParameter;
class VProgressInterface;

inline constexpr std::uint32_t COMFORT_INDICATOR_DISCRETE_TYPE = 20001;
inline constexpr std::uint32_t SUMMARY_ACCELERATION_TYPE = 20002;

// The summary acceleration a of degree 2: 1.1 < a <= 2.3; 3: 2.3 < a <= 3; 4: a > 3; any other degree:
// a <= 1.1. The length is not looked at.
class VSummmaryAccelerationCondition : public VOverstepCondition
{
public:
    explicit VSummmaryAccelerationCondition(std::size_t degree) : degree(degree) {}
    bool Test(double value, double length) const override;

private:
    std::size_t degree;
};

// An overstep over a run of points: the standard placing, then the coordinate in the middle of the ends with
// its way coordinate and speeds, the value the larger magnitude of the extremes and the length the span
// rounded to the metre, at least 1.
class VRunOverstep : public VBasicOverstep
{
protected:
    void PlaceOnRun(const VPointSequence& run, const VOverstepSituation& situation);
};

// A run of summary acceleration: value the larger of |max| and |min| rounded to 2 decimals, degree by the
// value (2, 3, 4 above 1.1, 2.3, 3; else 1), kind 20002.
class VSummaryAccelerationOverstep : public VRunOverstep
{
public:
    VSummaryAccelerationOverstep(const VPointSequence& run, const VOverstepSituation& situation);
};

// A run of the comfort indicator: value the larger of |max| and |min| rounded to an integer, degree 0,
// kind 20001.
class VComfortIndicatorDiscreteOverstep : public VRunOverstep
{
public:
    VComfortIndicatorDiscreteOverstep(const VPointSequence& run, const VOverstepSituation& situation);
};

// One event of body acceleration above a threshold.
struct VUskor
{
    double max_coord = 0;
    // m.
    double event_length = 0;
    bool is_horizontal = false;
    double max_value = 0;
    double threshold = 0;
    // km/h.
    std::int32_t speed_at_max = 0;
};

class VUskorList
{
public:
    // The four (vertical, horizontal) threshold pairs, m/s².
    static constexpr double THRESHOLDS[4][2] = {{0.5, 0.2}, {1.0, 0.7}, {1.5, 1.0}, {2.0, 1.5}};

    // Every pass of THRESHOLDS over the series, appended in order; true at once when loaded. False with
    // "Необходимый параметр не загружен" when a series is not loaded or the counts differ.
    bool Load(const VAbsCoordData& coords, const VParameter& vert, const VParameter& hor, const VParameter& speed,
              VProgressInterface* progress);
    // One pass: events of |vertical| (a value above 6.0 taken as |v - 9.8|, the gravity taken off) at or
    // above tv and of |horizontal| at or above th, each at least 1 m long; an event open at the last point
    // ends there.
    void AddForThresholds(const VAbsCoordData& coords, const VParameter& vert, const VParameter& hor,
                          const VParameter& speed, double tv, double th, VProgressInterface* progress);

    std::size_t GetCount() const { return records.size(); }
    const VUskor& GetItem(std::size_t i) const { return records.at(i); }

    bool loaded = false;
    std::wstring message;

private:
    std::vector<VUskor> records;
};

// √(v² + h²) (USK_SUMMARY).
bool CalcUskSummary(VParameter& vert, VParameter& hor, VParameter& result);
// √(v² + h² + l²) (USK_INTEGRAL).
bool CalcUskIntegral(VParameter& vert, VParameter& hor, VParameter& linear, VParameter& result);
// max(0, 0.0846·r + 0.1305·|m|)·100 over the distance covered in 2 s at each point's speed, m the window mean
// and r the window's range (COMFORT_INDICATOR_DISCRETE).
bool CalcComfortIndicator(VParameter& integral, const VParameter& speed, const VAbsCoordData& coords,
                          VParameter& result);
// asin(level / width), radians (TILT); a ratio beyond ±1 has no angle: 0 and the corrupt mark.
bool CalcTilt(const VParameter& level, const VParameter& width, VParameter& result);
// The derivative of the course on a base of 20 m times 50000 (CURV_FROM_KURS).
bool CalcCurvFromKurs(VParameter& course, const VAbsCoordData& coords, VParameter& result);

// Runs of summary acceleration (values rounded to 2 decimals) in the bands of degrees 2, 3 and 4 that span
// more than 1 m; points come from pointAt for indexes 0 .. count - 1. Runs open at the last point are ended
// there. Sets the loaded flag; true at once when loaded.
bool LoadSummaryAccelerationOversteps(VOverstepList& list, std::uint64_t count, const VPointAt& pointAt,
                                      const VOverstepSituation& situation);
// Runs of the comfort indicator (rounded to an integer) above 10.
bool LoadComfortOversteps(VOverstepList& list, std::uint64_t count, const VPointAt& pointAt,
                          const VOverstepSituation& situation);

#pragma once

// Long-wave irregularities of the longitudinal profile (JAGGY_PROFILE, mm), the vertical acceleration they
// cause at the permitted speed (JAGGY_ACCELERATION_VERTICAL, m/s²), the irregularities beyond the norms
// (JAGGY_PROFILE_OVERSTEP) and the vertical-acceleration oversteps (ACCELERATION_VERTICAL_OVERSTEP).

#include <cstdint>
#include <functional>
#include <vector>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/params/VParameter.h"
#include "calclib/profile/VSlopeList.h"

class VAprinfo;
class VPlanElemList;

inline constexpr std::uint32_t JAGGY_PROFILE_OVERSTEP_TYPE = 10022;

// The developer settings of the computations, read once per process by default.
struct VJaggyProfileSettings
{
    bool onVerticalCurves = JAGGY_PROFILE_CURVES::Instance().GetValue();
    double derivateBase = ACCELERATION_DERIVATE_BASE::Instance().GetValue(); // m, each side
    double accelerationLength = ACCELERATION_LENGTH::Instance().GetValue();  // m, the shortest overstep
};

// The degree letter of a plan or profile irregularity: "В" for 1, "П" for 2, else empty.
std::wstring JaggyDegreeLetter(std::int32_t degree);
// The place comments of a plan or profile irregularity, in this order: "[мост]", "[стрелка]", "[станция]".
void AddJaggyPlaceComments(VBasicOverstep& overstep, bool onBridge, bool onSwitch, bool atStation);

// An irregularity of grade 1 ("В") or 2 ("П").
class VJaggyProfileOverstep : public VBasicOverstep
{
public:
    // The way coordinate of the coordinate; value, greatest and least value the signed amplitude; the
    // comments "[мост]", "[стрелка]", "[станция]" when the passport has one at the start, the coordinate
    // or the end.
    VJaggyProfileOverstep(double start, double end, double coordinate, double amplitude, double maxSlope,
                          std::int32_t grade, const VAprinfo& aprinfo);

    // "В" for grade 1, "П" for grade 2, else empty.
    std::wstring GetGradeText() const;

    std::int32_t grade = 0;
    double maxSlope = 0; // mm/m
    bool onBridge = false;
    bool atStation = false;
    // The switch flag is the base's onSwitch.
};

struct VProfileOverstepList
{
    std::vector<VBasicOverstepPtr> oversteps;
    bool computed = false;
};

// The greatest permitted speed at x, km/h; unset where the passport gives none.
VSpeed GreatestSpeedAt(const VAprinfo& aprinfo, double x);

// JAGGY_PROFILE from the raw profile of the gradient or pitch. Points whose base window meets an exit to a
// side track (or, unless the settings allow them, a vertical curve of the element slopes) get 0 and their
// corrupt bit. A computed result succeeds at once.
bool ComputeJaggyProfile(VParameter& jaggy, const VParameter& gradient, const VParameter& pitch,
                         const VAbsCoordData& coords, double directionFactor, const VAprinfo& aprinfo,
                         const VSlopeList& elementSlopes, const VPlanElemList& planElements,
                         const VJaggyProfileSettings& settings = {});
// JAGGY_ACCELERATION_VERTICAL: the second difference of the irregularities times the square of the speed.
bool ComputeJaggyAccelerationVertical(VParameter& acceleration, VParameter& jaggy, const VAbsCoordData& coords,
                                      const VAprinfo& aprinfo, const VJaggyProfileSettings& settings = {});

// A half-wave of irregularities: the stretch between two sign changes (a value of 0 counts as positive), from
// the first frame of its sign to the first frame of the next or to the last frame of the data. The amplitude is
// its least value when that is greater in magnitude than its greatest, else its greatest, at the coordinate
// where it was first reached; the ramp the steepest slope of the irregularities over the ramp base of the
// speed at each frame (mm/m).
struct VJaggyHalfWave
{
    double start = 0;
    double end = 0;
    double coordinate = 0;
    double amplitude = 0;
    double ramp = 0;
};

// Calls take for every half-wave in order, the one still open at the end of the data included.
void ForEachJaggyHalfWave(const VParameter& jaggy, const VAbsCoordData& coords, const VAprinfo& aprinfo,
                          const std::function<void(const VJaggyHalfWave&)>& take);

// Splits the irregularities into half-waves at their sign changes and judges each; the half-wave still open
// at the end of the data is judged there.
void DetectJaggyProfileOversteps(VProfileOverstepList& list, const VParameter& jaggy, const VAbsCoordData& coords,
                                 const VAprinfo& aprinfo);
// Appends an overstep when the half-wave's amplitude (mm) and length fall into a grade band of its speed.
void AddJaggyProfileOverstep(VProfileOverstepList& list, double start, double end, double coordinate,
                             double amplitude, double maxSlope, const VAprinfo& aprinfo);

// Runs the accelerations through an excess finder under the vertical-acceleration condition of the passport
// speeds at each point: a point on an exit to a side track ends the current excess; an excess longer than the
// settings' shortest length becomes a vertical-acceleration overstep. The excess still open at the end of the
// data is finished there.
void DetectAccelerationVerticalOversteps(VProfileOverstepList& list, const VParameter& acceleration,
                                         const VAbsCoordData& coords, const VPlanElemList& planElements,
                                         const VAprinfo& aprinfo, const VJaggyProfileSettings& settings = {});

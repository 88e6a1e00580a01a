#pragma once

// Rail joint gaps: a gap too wide for the permitted speeds (types 21 and 22) and runs of joints without any gap
// (types 39 and 40). Both are extra parameters without a degree.

#include <cstdint>
#include <optional>

#include "baselib/types/VSpeeds.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepCondition.h"

inline constexpr std::uint32_t ZAZOR_LEFT_TYPE = 21;
inline constexpr std::uint32_t ZAZOR_RIGHT_TYPE = 22;
inline constexpr std::uint32_t ZERO_ZAZOR_LEFT_TYPE = 39;
inline constexpr std::uint32_t ZERO_ZAZOR_RIGHT_TYPE = 40;

// The gap bands of the speeds. gapClass: the joint class of the place, mm (40 mm joints have 2 mm more play);
// restrictionMode: only the bands that restrict speed; frogZone: a switch frog lies near the joint on its side.
// The value is the gap in mm; the length is not used.
class VZazorCondition : public VOverstepCondition
{
public:
    VZazorCondition(const VSpeeds& speeds, double gapClass, bool restrictionMode, bool frogZone)
        : speeds(speeds), gapClass(gapClass), restrictionMode(restrictionMode), frogZone(frogZone)
    {
    }
    bool Test(double value, double length) const override;

private:
    VSpeeds speeds;
    double gapClass;
    bool restrictionMode;
    bool frogZone;
};

class VZazorOverstep : public VBasicOverstep
{
public:
    // point: the measured gap (coordinate, value in mm, odometer counts, position and time); temperature: rail
    // temperature at the joint, °C, none when it was not measured (then no temperature comment); gapSide -1 left,
    // 1 right.
    VZazorOverstep(const VPoint& point, std::optional<double> temperature, std::int32_t gapSide,
                   const VOverstepSituation& situation);

    int GetGroup() const override;
    std::wstring GetLengthText() const override;
    std::wstring GetPenaltyText() const override;
    // The comments without the temperature.
    std::wstring GetNoteText() const override;

    std::int32_t GetGapSide() const { return gapSide; }
    double GetGapClass() const { return gapClass; }
    std::optional<double> GetTemperature() const { return temperature; }
    bool IsOnWeldedRail() const { return onWeldedRail; }
    bool IsInFrogZone() const { return frogZone; }

private:
    std::int32_t gapSide = 0;
    double gapClass = 0;
    std::optional<double> temperature;
    bool onWeldedRail = false;
    bool frogZone = false;
};

class VZeroZazorOverstep : public VBasicOverstep
{
public:
    // [from, to]: the joints without gap; temperature as for a wide gap; gapSide -1 left, anything else right.
    VZeroZazorOverstep(double from, double to, double zeroValue, std::optional<double> temperature,
                       std::int32_t gapSide, const VOverstepSituation& situation);

    int GetGroup() const override;
    std::int32_t GetGapSide() const { return gapSide; }

private:
    std::int32_t gapSide = 0;
};

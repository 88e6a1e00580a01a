#pragma once

// The markers that kilometre scoring adds to a kilometre: corrupt measurements ("отказ ГРК") and no set speeds.
// Group 3; no degree, value or restriction.

#include <cstdint>
#include <string>

#include "calclib/overstep/VBasicOverstep.h"

inline constexpr std::uint32_t KM_CORRUPT_TYPE = 10035;
inline constexpr std::uint32_t KM_NO_SPEEDS_TYPE = 10080;

class VKmMarkerOverstep : public VBasicOverstep
{
public:
    int GetGroup() const override;
    std::wstring GetPositionText() const override;
    std::wstring GetValueText() const override;
    std::wstring GetLengthText() const override;
    // The kilometre's time (s since 1970), which the scoring gives the marker: it has no frame of its own.
    void SetTime(double seconds) { position.time = seconds; }

protected:
    // Over [start, end] of the kilometre at the coordinate; the situation texts and flags of the place attached.
    VKmMarkerOverstep(double start, double end, double coord, std::uint32_t kind, const VOverstepSituation& situation);
};

// At the greater end less 1 m.
class VKmCorruptOverstep : public VKmMarkerOverstep
{
public:
    VKmCorruptOverstep(double start, double end, const VOverstepSituation& situation);
};

// At the greater end less 1 m over more than 10 m, else at the middle.
class VKmNoSpeedsOverstep : public VKmMarkerOverstep
{
public:
    VKmNoSpeedsOverstep(double start, double end, const VOverstepSituation& situation);
};

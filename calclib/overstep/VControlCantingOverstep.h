#pragma once

// The control canting and rolling-surface checks of the rail detectors: over the points gathered on switches,
// the median slope of one rail. Group 4; no degree, speeds or restriction.

#include <cstdint>
#include <string>

#include "calclib/overstep/VBasicOverstep.h"

inline constexpr std::uint32_t CONTROL_CANTING_LEFT_TYPE = 10001;  // "КПод лв."
inline constexpr std::uint32_t CONTROL_CANTING_RIGHT_TYPE = 10002; // "КПод пр."
inline constexpr std::uint32_t CONTROL_NPK_LEFT_TYPE = 10003;      // "КНПК лв."
inline constexpr std::uint32_t CONTROL_NPK_RIGHT_TYPE = 10004;     // "КНПК пр."

class VControlSlopeOverstep : public VBasicOverstep
{
public:
    int GetGroup() const override;
    // No comments are shown.
    std::wstring GetCommentText() const override;
    // The slope text of the canting oversteps.
    std::wstring GetValueText() const override;
    std::wstring GetLengthText() const override;
    std::wstring GetRestrictionSpeedsText() const override;

protected:
    // From start to end (m) at the larger end less 1 m, of at least 1 m rounded; side -1 is the left rail and
    // takes leftKind, any other the right rail and rightKind. The movement direction and the car orientation
    // come from the situation.
    VControlSlopeOverstep(double start, double end, std::int32_t side, double value, std::uint32_t leftKind,
                          std::uint32_t rightKind, const VOverstepSituation& situation);
};

class VControlCantingOverstep : public VControlSlopeOverstep
{
public:
    VControlCantingOverstep(double start, double end, std::int32_t side, double value,
                            const VOverstepSituation& situation);
};

class VControlNPKOverstep : public VControlSlopeOverstep
{
public:
    VControlNPKOverstep(double start, double end, std::int32_t side, double value, const VOverstepSituation& situation);
};

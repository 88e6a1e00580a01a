#pragma once

// The points of one parameter gathered inside the current check section (контрольный участок), and their
// evaluation into the check-section oversteps of a mean and of a standard deviation.

#include <cstdint>
#include <vector>

#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/signal/VPoint.h"

class VOverstepSituation;

class ControlSectionAccumulator
{
public:
    // normCode: the parameter code whose nominal values the section holds (29, 31, 68, ... 137); firstKind and
    // secondKind: the type codes of the two oversteps made per section.
    ControlSectionAccumulator(std::int32_t normCode, std::int32_t firstKind, std::int32_t secondKind);

    void Put(const VPoint& point) { points.push_back(point); }
    bool HasPoints() const { return !points.empty(); }
    void Clear() { points.clear(); }
    const VPointSequence& GetPoints() const { return points; }

    std::int32_t GetNormCode() const { return normCode; }
    std::int32_t GetFirstKind() const { return firstKind; }
    std::int32_t GetSecondKind() const { return secondKind; }

    // The oversteps of the first and then the second kind over the gathered points; none without points.
    std::vector<VBasicOverstepPtr> Evaluate(const VOverstepSituation& situation) const;

private:
    std::int32_t normCode;
    std::int32_t firstKind;
    std::int32_t secondKind;
    VPointSequence points;
};

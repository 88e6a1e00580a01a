#pragma once

// Where the wear oversteps of a curve come from: the wear evaluation of the overstep detectors, installed once
// per process. A curve hands it the per-frame records of its frames and the ride's track situation, and keeps
// what it gets until its marks change.

#include <deque>
#include <memory>

#include "calclib/params/VKespParameter.h"
#include "calclib/situation/VCurve.h"

class VSituation;

class VCurveWearOverstepBuilder
{
public:
    virtual ~VCurveWearOverstepBuilder() = default;
    // The wear oversteps of one curve from the records of its frames, in ride order.
    virtual VCurveWearOversteps GetWearOversteps(const std::deque<VKespParameterPtr>& frames,
                                                 const VSituation& situation) const = 0;
};

// Installs the builder for every curve of the process; null removes it. Safe from any thread.
void SetCurveWearOverstepBuilder(std::shared_ptr<const VCurveWearOverstepBuilder> builder);
std::shared_ptr<const VCurveWearOverstepBuilder> GetCurveWearOverstepBuilder();

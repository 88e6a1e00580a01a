#pragma once

// Runs of wear points by wear band, as the per-picket wear statistics of a curve count them.

#include <cstdint>
#include <deque>
#include <memory>

#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/signal/VExcess.h"

// A run of wear points (mm) in one band: start and end at its first and last point, the coordinate at its first
// greatest value, the degree its band.
class VPicketWearOverstep : public VBasicOverstep
{
public:
    VPicketWearOverstep(const VExcess& excess, std::int64_t band);
    // Not rounded to the metre.
    double GetCoord() const override;
};

using VPicketWearOverstepPtr = std::shared_ptr<VPicketWearOverstep>;

// One pass over a stretch: Put every point, then Flush; the owner drains the output from the front. A run
// that holds a flagged point gives no overstep.
class VPicketWearOverstepDetector
{
public:
    static constexpr std::int64_t BAND_COUNT = 4;

    VPicketWearOverstepDetector() = default;
    VPicketWearOverstepDetector(const VPicketWearOverstepDetector&) = delete;
    VPicketWearOverstepDetector& operator=(const VPicketWearOverstepDetector&) = delete;
    // Oversteps left in the output are logged as an error.
    ~VPicketWearOverstepDetector();

    void Put(const VPoint& point);
    void Flush();
    std::deque<VPicketWearOverstepPtr>& Output() { return output; }

private:
    void Collect(std::size_t band);

    std::deque<VPicketWearOverstepPtr> output;
    VFindExcess finders[BAND_COUNT];
};

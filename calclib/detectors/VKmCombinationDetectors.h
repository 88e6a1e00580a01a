#pragma once

// The combinations judged over the oversteps of one kilometre under ЦП-617: too many degree-2 oversteps (К100),
// too many degree-2 pits, rich and distortions (К60), too many degree-3 gauge oversteps (Ш10), and any degree-3
// pit, rich, distortion or level overstep (3Ст). The kilometre rater builds each afresh for a kilometre, puts
// all its oversteps in and flushes it once; the held oversteps stay, so a detector serves one kilometre only.

#include <cstdint>
#include <deque>

#include "baselib/types/VSpeeds.h"
#include "calclib/detectors/VDetectorNode.h"
#include "calclib/overstep/VOverstepSituation.h"

class VKmCombinationDetector : public VDetectorNode<VBasicOverstepPtr, VBasicOverstepPtr>
{
public:
    // Holds the overstep when it is not excluded and the detector's rule takes it.
    void Put(const VBasicOverstepPtr& overstep) override;
    // Emits one combination overstep over the held ones when there are enough of them.
    void Flush() override;

protected:
    VKmCombinationDetector(const wchar_t* className, const VOverstepSituation& situation);

    virtual bool Takes(const VBasicOverstep& overstep) const = 0;
    // Over the held oversteps, at least one.
    virtual bool Enough(double amounts) const = 0;
    virtual VBasicOverstepPtr Make(const std::deque<VBasicOverstepPtr>& held) const = 0;

    // The greatest of the overstep's set speeds lies in the band; an unset speed lies in none.
    static bool SpeedIn(const VBasicOverstep& overstep, const VSpeedBand& band);

    const VOverstepSituation& situation;

private:
    std::deque<VBasicOverstepPtr> held;
};

// Degree 2 above 60 and up to 140 km/h, more than 100 amounts.
class VK100OverstepDetector : public VKmCombinationDetector
{
public:
    explicit VK100OverstepDetector(const VOverstepSituation& situation);

private:
    bool Takes(const VBasicOverstep& overstep) const override;
    bool Enough(double amounts) const override { return amounts > 100; }
    VBasicOverstepPtr Make(const std::deque<VBasicOverstepPtr>& held) const override;
};

// Degree-2 pits, rich and distortions above 60 and up to 140 km/h, more than 60 amounts.
class VK60OverstepDetector : public VKmCombinationDetector
{
public:
    explicit VK60OverstepDetector(const VOverstepSituation& situation);

private:
    bool Takes(const VBasicOverstep& overstep) const override;
    bool Enough(double amounts) const override { return amounts > 60; }
    VBasicOverstepPtr Make(const std::deque<VBasicOverstepPtr>& held) const override;
};

// Degree-3 widenings and narrowings above 25 and up to 140 km/h, more than 10 amounts.
class VW10OverstepDetector : public VKmCombinationDetector
{
public:
    explicit VW10OverstepDetector(const VOverstepSituation& situation);

private:
    bool Takes(const VBasicOverstep& overstep) const override;
    bool Enough(double amounts) const override { return amounts > 10; }
    VBasicOverstepPtr Make(const std::deque<VBasicOverstepPtr>& held) const override;
};

// Degree-3 pits, rich, distortions and level at any speed, one is enough.
class VD3OverstepDetector : public VKmCombinationDetector
{
public:
    explicit VD3OverstepDetector(const VOverstepSituation& situation);

private:
    bool Takes(const VBasicOverstep& overstep) const override;
    bool Enough(double) const override { return true; }
    VBasicOverstepPtr Make(const std::deque<VBasicOverstepPtr>& held) const override;
};

#pragma once

// The rail profile meter's rail cant and running-surface inclination of one rail outside the allowed band (1/61
// to 1/11; 1/31 at the lower end on the rail opposite the curve's side where the elevation exceeds 85 mm). Runs on
// switches give no ordinary overstep: their points are gathered, and with the developer constant
// ENABLE_CONTROL_CANTING set every time more than 500 are gathered they become one control overstep of their
// median. The summary detectors join the oversteps of one kilometre by rail and by value.
//
// The rail detectors take the rail cant or the inclination point of their rail (radians x 100) in ride order.

#include <cstdint>
#include <deque>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/signal/VExcess.h"

class VRailSlopeOverstepDetector : public VDetectorNode<VPoint, VBasicOverstepPtr>
{
public:
    void Put(const VPoint& point) override;
    void Flush() override;

protected:
    VRailSlopeOverstepDetector(const wchar_t* className, std::int32_t side, double shortestSpan,
                               const VOverstepSituation& situation);

    virtual VBasicOverstepPtr MakeOverstep(const VExcessPtr& excess) const = 0;
    virtual VBasicOverstepPtr MakeControl(const VPointSequence& points, double median) const = 0;

    std::int32_t side;
    const VOverstepSituation& situation;

private:
    void Detect();
    void EmitControl();

    double shortestSpan;
    VFindExcess finder;
    VPointSequence switchPoints;
};

class VCantingOverstepDetector : public VRailSlopeOverstepDetector
{
public:
    // side: -1 left rail, 1 right rail.
    VCantingOverstepDetector(std::int32_t side, const VOverstepSituation& situation);

private:
    VBasicOverstepPtr MakeOverstep(const VExcessPtr& excess) const override;
    VBasicOverstepPtr MakeControl(const VPointSequence& points, double median) const override;
};

class VNPKOverstepDetector : public VRailSlopeOverstepDetector
{
public:
    VNPKOverstepDetector(std::int32_t side, const VOverstepSituation& situation);

private:
    VBasicOverstepPtr MakeOverstep(const VExcessPtr& excess) const override;
    VBasicOverstepPtr MakeControl(const VPointSequence& points, double median) const override;
};

// Takes the oversteps of one kilometre; Flush makes one summary overstep of each non-empty group: left rail above
// 5, left rail 5 or less, right rail above 5, right rail 5 or less.
class VSummarySlopeOverstepDetector : public VDetectorNode<VBasicOverstepPtr, VBasicOverstepPtr>
{
public:
    void Put(const VBasicOverstepPtr& overstep) override;
    void Flush() override;

protected:
    VSummarySlopeOverstepDetector(const wchar_t* className, const std::uint32_t (&kinds)[4],
                                  const VOverstepSituation& situation);

    virtual VBasicOverstepPtr MakeSummary(const std::deque<VBasicOverstepPtr>& members) const = 0;

    const VOverstepSituation& situation;

private:
    std::uint32_t kinds[4];
    std::deque<VBasicOverstepPtr> groups[4];
};

class VSummaryCantingOverstepDetector : public VSummarySlopeOverstepDetector
{
public:
    explicit VSummaryCantingOverstepDetector(const VOverstepSituation& situation);

private:
    VBasicOverstepPtr MakeSummary(const std::deque<VBasicOverstepPtr>& members) const override;
};

class VSummaryNPKOverstepDetector : public VSummarySlopeOverstepDetector
{
public:
    explicit VSummaryNPKOverstepDetector(const VOverstepSituation& situation);

private:
    VBasicOverstepPtr MakeSummary(const std::deque<VBasicOverstepPtr>& members) const override;
};

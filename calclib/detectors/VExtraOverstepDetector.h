#pragma once

// The aggregators beside the geometry one. The extra aggregator holds the detectors of the additional
// parameters (rail gaps, zero gaps, wear, the rail profile meter's cant and running-surface inclination, the
// longitudinal profile, accelerations); the service aggregator the checks of the measuring system (wheel
// diameter, zero gauge, gauge channel correlation, control sections). Both take their rows from the options,
// have each detector made by a factory, and release the oversteps in the order of travel; neither touches the
// direction or the orientation that the geometry aggregator gives to the situation.

#include <cstdint>
#include <memory>
#include <vector>

#include "calclib/detectors/VGeometryDetectorTable.h"
#include "calclib/detectors/VOverstepAggregator.h"
#include "calclib/situation/VSituationTable.h"

enum class VExtraDetector
{
    Fallback, // VFallbackOverstepDetector of a switched-off channel
    Zazor,
    ZeroZazor,
    Wear,
    Canting,
    Npk,
    Profile,
    Acceleration,
    // The service checks.
    WheelDiameter,
    WidthZero,
    Correlation,
    ControlSection,
};

struct VExtraDetectorRow
{
    VExtraDetector detector;
    std::int32_t side = 0;     // -1 left, 1 right, 0 none
    std::int32_t kindCode = 0; // overstep kind of a fallback row

    friend bool operator==(const VExtraDetectorRow&, const VExtraDetectorRow&) = default;
};

struct VExtraDetectorTable
{
    std::vector<VExtraDetectorRow> fallbacks;
    std::vector<VExtraDetectorRow> detectors;
};

// The rows the detection options call for now; empty when every detector is disabled.
VExtraDetectorTable MakeExtraDetectorTable();
std::vector<VExtraDetectorRow> MakeServiceDetectorTable();

// Makes the detector of a row; a factory that cannot make it throws or returns null, which stops the
// construction of the aggregator.
class VExtraDetectorFactory
{
public:
    virtual ~VExtraDetectorFactory() = default;
    virtual std::shared_ptr<VFrameDetectorNode> MakeExtraDetector(const VExtraDetectorRow& row) = 0;
};

// Frame facts of the process-wide track situation, for the aggregators of the chain; each aggregator keeps one,
// which searches the km and division tables again only when a frame leaves the record (or the gap between
// records) of its last answer.
class VChainFrameFacts
{
public:
    VAggregatorFrameFacts Of(const VKespParameter& frame);

private:
    VTableSpan km;
    VTableSpan division;
};

class VExtraOverstepDetector : public VOverstepAggregator<VKespParameterPtr>
{
public:
    explicit VExtraOverstepDetector(VExtraDetectorFactory& factory);
    const VExtraDetectorTable& GetTable() const { return table; }

private:
    VAggregatorFrameFacts FactsOf(const VKespParameterPtr& frame) const override { return chainFacts.Of(*frame); }

    VExtraDetectorTable table;
    mutable VChainFrameFacts chainFacts;
};

class VServiceOverstepDetector : public VOverstepAggregator<VKespParameterPtr>
{
public:
    explicit VServiceOverstepDetector(VExtraDetectorFactory& factory);
    const std::vector<VExtraDetectorRow>& GetTable() const { return table; }

private:
    VAggregatorFrameFacts FactsOf(const VKespParameterPtr& frame) const override { return chainFacts.Of(*frame); }

    std::vector<VExtraDetectorRow> table;
    mutable VChainFrameFacts chainFacts;
};

#pragma once

// What the sheets read of the track situation to load a kilometre. The chain's thread changes parts of the situation
// as the ride goes on: the level and plan zero lines it builds, the places of the switches and insulated joints it
// measures and the texts of the joints it moved. Those parts are copied for the kilometre on the thread that hands
// the kilometre in, and so are the bindings of the process-wide way-marker correction, which the chain's coordinate
// correction adds to as it goes, so that a sheet loads it on a thread of its own while the chain goes on, with what the situation
// held at the hand-in; the rest (the passport's data, tables and lines, which nothing changes while a ride's chain
// runs) is read from the situation itself, which outlives the copy.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calclib/situation/VSituation.h"

class VKESPKmData;

class VSheetSituation
{
public:
    // Copies the changing parts for the kilometre; a line or the joints' texts that have not changed since the copy
    // before (taken of the same situation) are shared with it.
    VSheetSituation(const VSituation& situation, const VKESPKmData& km, const VSheetSituation* before = nullptr);

    // The situation itself, for its parts that do not change during a ride.
    const VSituation& Ride() const { return ride; }
    // As the situation's GetPlanZeroLine, GetZeroLineB and GetCurveSide at the hand-in.
    double GetPlanZeroLine(double x) const { return plan.line->GetValue(x); }
    double GetZeroLineB(double x) const { return ride.GetZeroLineB(x, *level.line); }
    std::int32_t GetCurveSide(double x) const { return ride.GetCurveSide(x, *plan.line); }
    // The copy of the plan zero line, for the readers that take a line of their own (the wear's extractor).
    const VZeroLine& GetPlanZeroLineRef() const { return *plan.line; }
    // The situation's switches and insulated joints within the kilometre's record, and every text of a moved joint.
    const std::vector<SwitchCardRecord>& GetSwitches() const { return switches; }
    const std::vector<VAprinfoBasicLabel>& GetInsulatedJoints() const { return insulatedJoints; }
    const std::deque<VJointMessage>& GetJointMessages() const { return *jointMessages; }
    // Every binding of the way-marker correction at the hand-in: its coordinate and text.
    const std::vector<std::pair<double, std::wstring>>& GetWayMarkerBindings() const { return *wayMarkers; }

private:
    // A line read at the hand-in with the revision of the situation's line it was copied from.
    struct VLineCopy
    {
        std::shared_ptr<const VZeroLine> line;
        std::uint64_t source = 0;
    };
    static VLineCopy CopyLine(const VZeroLine& line, const VLineCopy* before);
    void CopyWayMarkers(const VSheetSituation* before);

    const VSituation& ride;
    VLineCopy plan;
    VLineCopy level;
    std::vector<SwitchCardRecord> switches;
    std::vector<VAprinfoBasicLabel> insulatedJoints;
    std::shared_ptr<const std::deque<VJointMessage>> jointMessages;
    std::shared_ptr<const std::vector<std::pair<double, std::wstring>>> wayMarkers;
};

/*
 * Takes a snapshot for one kilometre at construction: the two zero lines, the switches and
 * insulated joints within the kilometre's record, the moved joints' texts and the way-marker
 * bindings. Each unchanged part except the switches and insulated joints is shared with the
 * snapshot before through a shared pointer to const data, so a new snapshot never alters an older
 * one.
 */
#include "grlib/sheets/VSheetSituation.h"

#include <mutex>

#include "calclib/joints/VWayMarkerCorrection.h"
#include "calclib/overstep/VKESPKmData.h"

VSheetSituation::VSheetSituation(const VSituation& situation, const VKESPKmData& km, const VSheetSituation* before)
    : ride(situation)
{
    // Revisions and text counts compare only within one situation, so a snapshot of another one is
    // dropped here and everything is copied afresh.
    if (before && &before->ride != &situation)
        before = nullptr;
    plan = CopyLine(situation.GetPlanZeroLineRef(), before ? &before->plan : nullptr);
    level = CopyLine(situation.GetLevelZeroLineRef(), before ? &before->level : nullptr);
    const VAprinfoKmRecord record = situation.GetKmRecord(km.km);
    switches = situation.GetSwitchesInRange(record.base, record.end);
    insulatedJoints = situation.GetJointsInRange(zel::interval<double>(record.base, record.end));
    // The texts are only ever added to.
    if (before && before->jointMessages->size() == situation.GetJointMessageCount())
        jointMessages = before->jointMessages;
    else
    {
        // With 3 texts before and 4 now, all 4 go into a new deque and the older snapshot keeps
        // its 3.
        auto texts = std::make_shared<std::deque<VJointMessage>>();
        for (std::size_t i = 0; i < situation.GetJointMessageCount(); ++i)
            texts->push_back(situation.GetJointMessage(i));
        jointMessages = std::move(texts);
    }
    CopyWayMarkers(before);
}

void VSheetSituation::CopyWayMarkers(const VSheetSituation* before)
{
    // Under the lock of the correction, which the chain's coordinate correction fills; its bindings are only ever
    // added to during a ride.
    const VWayMarkerCorrection& correction = VWayMarkerCorrection::Instance();
    // Held from the count to the last label, so that the count compared, the reserve and the loop
    // see the same bindings.
    const std::lock_guard<std::recursive_mutex> lock(VWayMarkerCorrection::Mutex());
    if (before && before->wayMarkers->size() == correction.GetLabelCount())
    {
        wayMarkers = before->wayMarkers;
        return;
    }
    auto bindings = std::make_shared<std::vector<std::pair<double, std::wstring>>>();
    bindings->reserve(correction.GetLabelCount());
    for (std::size_t i = 0; i < correction.GetLabelCount(); ++i)
        bindings->push_back(correction.GetLabel(i));
    wayMarkers = std::move(bindings);
}

VSheetSituation::VLineCopy VSheetSituation::CopyLine(const VZeroLine& line, const VLineCopy* before)
{
    if (before && before->source == line.GetRevision())
        return *before;
    // Its value anywhere is that of its points and its default value alone.
    auto copy = std::make_shared<VZeroLine>(line.GetPoints());
    copy->SetDefaultValue(line.GetDefaultValue());
    return {std::move(copy), line.GetRevision()};
}

#include "grlib/sheets/VSheetSituation.h"

#include "calclib/overstep/VKESPKmData.h"

VSheetSituation::VSheetSituation(const VSituation& situation, const VKESPKmData& km, const VSheetSituation* before)
    : ride(situation)
{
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
        auto texts = std::make_shared<std::deque<VJointMessage>>();
        for (std::size_t i = 0; i < situation.GetJointMessageCount(); ++i)
            texts->push_back(situation.GetJointMessage(i));
        jointMessages = std::move(texts);
    }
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

#include "calclib/kmscore/VKmRater.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "calclib/detectors/VCantingOverstepDetector.h"
#include "calclib/detectors/VKmCombinationDetectors.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/VKmCorruptOverstep.h"
#include "calclib/params/SharedConstants.h"
#include "calclib/situation/VFrameExtractors.h"
#include "calclib/situation/VSituation.h"

namespace
{
constexpr const wchar_t* SIDE_TRACK_REASON = L"Съезд на боковой путь";

// Every overstep of the km into each detector, in the km's order, then each detector flushed in turn and its
// output appended to the km.
void AddDetected(VKESPKmData& km,
                 std::initializer_list<VDataProcessor<VBasicOverstepPtr, VBasicOverstepPtr>*> detectors)
{
    const std::vector<VBasicOverstepPtr> given = km.oversteps;
    for (const VBasicOverstepPtr& overstep : given)
        for (auto* detector : detectors)
            detector->Put(overstep);
    for (auto* detector : detectors)
    {
        detector->Flush();
        while (!detector->IsEmpty())
        {
            km.oversteps.push_back(detector->Front());
            detector->Pop();
        }
    }
}

bool HasCorruptGeometry(const VKespParameter& frame)
{
    return VPitExtractor{-1}.IsCorrupt(frame) || VPitExtractor{1}.IsCorrupt(frame) ||
           VWidthExtractor{}.IsCorrupt(frame) || VRichExtractor{-1}.IsCorrupt(frame) ||
           VRichExtractor{1}.IsCorrupt(frame) || VLevelExtractor{}.IsCorrupt(frame);
}

// A marker of the kilometre dated as the kilometre is, by its first frame (no time without frames).
VBasicOverstepPtr Dated(VKmMarkerOverstep* marker, const VKESPKmData& km)
{
    marker->SetTime(km.GetFrameCount() == 0 ? 0 : km.GetFrame(0)->time);
    return VBasicOverstepPtr(marker);
}
} // namespace

VKmRater::VKmRater(const VSituation& situation, const VOverstepSituation& overstepSituation)
    : situation(situation), overstepSituation(overstepSituation)
{
}

void VKmRater::Put(const VKESPKmDataPtr& km)
{
    if (!km)
        NULL_POINTER_ERROR;
    Emit(km);
    if (VDetectOptions::Instance().IsInstructionCP617())
        AddCombinedOversteps617(*km);
    else
    {
        AddSummaryOversteps(*km);
        MarkKilometre(*km);
    }
}

void VKmRater::AddCombinedOversteps617(VKESPKmData& km) const
{
    VK100OverstepDetector k100(overstepSituation);
    VK60OverstepDetector k60(overstepSituation);
    VW10OverstepDetector w10(overstepSituation);
    VD3OverstepDetector d3(overstepSituation);
    AddDetected(km, {&k100, &k60, &w10, &d3});
}

void VKmRater::AddSummaryOversteps(VKESPKmData& km) const
{
    VSummaryCantingOverstepDetector canting(overstepSituation);
    VSummaryNPKOverstepDetector npk(overstepSituation);
    AddDetected(km, {&canting, &npk});
}

void VKmRater::MarkKilometre(VKESPKmData& km) const
{
    // The kilometre's own records read in one pass: those with corrupt geometry counted, those on a side track
    // gathered (most kilometres have none). A kilometre whose records were let go holds none to read.
    const auto [first, last] = km.GetOwnRecordRange(situation);
    std::ptrdiff_t bad = 0;
    std::vector<double> sideTrack;
    for (std::ptrdiff_t i = first; i <= last; ++i)
    {
        const VKespParameter& frame = *km.records[static_cast<std::size_t>(i)];
        if (HasCorruptGeometry(frame))
            ++bad;
        if (frame.sideway)
            sideTrack.push_back(frame.absCoord);
    }
    if (first <= last)
    {
        const std::ptrdiff_t own = last - first + 1;
        if (bad > 0 && own < 3 * bad)
        {
            if (situation.GetRideType() != 4)
                for (const VBasicOverstepPtr& overstep : km.oversteps)
                    if (EXCLUDED_KM_GROUPS.contains(overstep->GetGroup()))
                        overstep->Exclude(KM_EXCLUDED_REASON);
            km.oversteps.push_back(Dated(new VKmCorruptOverstep(km.absStart, km.absEnd, overstepSituation), km));
        }
    }
    if (!sideTrack.empty())
        for (const VBasicOverstepPtr& overstep : km.oversteps)
        {
            const double from = std::min(overstep->GetStart(), overstep->GetEnd());
            const double to = std::max(overstep->GetStart(), overstep->GetEnd());
            if (std::any_of(sideTrack.begin(), sideTrack.end(), [&](double x) { return x >= from && x <= to; }))
                overstep->Exclude(SIDE_TRACK_REASON);
        }
    // A kilometre has set speeds when it holds a passenger or freight speed; the other categories alone do not
    // rate it.
    if (!km.speeds.HasPassFreightSpeed())
        km.oversteps.push_back(Dated(new VKmNoSpeedsOverstep(km.absStart, km.absEnd, overstepSituation), km));
}

#include "calclib/kmscore/VKmRater.h"

#include <algorithm>

#include "calclib/kmscore/KmInstruction.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VKmCorruptOverstep.h"
#include "calclib/params/SharedConstants.h"
#include "calclib/signal/VFrameExtractors.h"
#include "calclib/situation/VSituation.h"

namespace
{
constexpr const wchar_t* SIDE_TRACK_REASON = L"Съезд на боковой путь";

bool HasCorruptGeometry(const VKespParameter& frame)
{
    return VPitExtractor{-1}.Extract(frame).corrupt || VPitExtractor{1}.Extract(frame).corrupt ||
           VWidthExtractor{}.Extract(frame).corrupt || VRichExtractor{-1}.Extract(frame).corrupt ||
           VRichExtractor{1}.Extract(frame).corrupt || VLevelExtractor{}.Extract(frame).corrupt;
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
    if (!VDetectOptions::Instance().IsInstructionCP617())
        MarkKilometre(*km);
}

void VKmRater::MarkKilometre(VKESPKmData& km) const
{
    const auto [first, last] = km.GetOwnFrameRange(situation);
    if (!km.records.empty() && first <= last)
    {
        const std::ptrdiff_t own = last - first + 1;
        std::ptrdiff_t bad = 0;
        for (std::ptrdiff_t i = first; i <= last; ++i)
            if (HasCorruptGeometry(*km.records[static_cast<std::size_t>(i)]))
                ++bad;
        if (bad > 0 && own < 3 * bad)
        {
            if (situation.GetRideType() != 4)
                for (const VBasicOverstepPtr& overstep : km.oversteps)
                    if (EXCLUDED_KM_GROUPS.contains(overstep->GetGroup()))
                        overstep->Exclude(KM_EXCLUDED_REASON);
            km.oversteps.push_back(
                VBasicOverstepPtr(new VKmCorruptOverstep(km.absStart, km.absEnd, overstepSituation)));
        }
    }
    if (first <= last)
        for (const VBasicOverstepPtr& overstep : km.oversteps)
        {
            const double from = std::min(overstep->GetStart(), overstep->GetEnd());
            const double to = std::max(overstep->GetStart(), overstep->GetEnd());
            for (std::ptrdiff_t i = first; i <= last; ++i)
            {
                const VKespParameter& frame = *km.records[static_cast<std::size_t>(i)];
                if (frame.sideway && frame.absCoord >= from && frame.absCoord <= to)
                {
                    overstep->Exclude(SIDE_TRACK_REASON);
                    break;
                }
            }
        }
    const auto& entries = km.speeds.GetEntries();
    if (std::none_of(entries.begin(), entries.end(), [](const auto& entry) { return entry.second.IsSet(); }))
        km.oversteps.push_back(VBasicOverstepPtr(new VKmNoSpeedsOverstep(km.absStart, km.absEnd, overstepSituation)));
}

/*
 * Answers questions about one kilometre from its stored oversteps and frames, and builds its
 * header and export texts. The amount sums go through GetAmountIf with a predicate each, while the
 * counts and the combined restriction walk the oversteps themselves. The frame queries look at the
 * first and the last frame at most and have an answer of their own for a kilometre without frames.
 * No result is stored, so the answers follow what the public fields hold at the time of the call.
 */
#include "calclib/overstep/VKESPKmData.h"

#include <algorithm>
#include <cstdint>

#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/OverstepText.h"

namespace
{
// An unset speed leaves its field empty but keeps the slash, so the other fields hold their
// places: 100 and an unset speed give 100/.
std::wstring ExportSpeedText(const VSpeeds& speeds, VSpeedCategory category)
{
    const VSpeed speed = speeds.GetSpeed(category);
    return speed.IsSet() ? std::to_wstring(speed.GetValue()) : std::wstring();
}
} // namespace

// The predicate alone decides what counts, so a caller that wants excluded oversteps left out must
// test for that itself, as the sums below do.
std::int64_t VKESPKmData::GetAmountIf(VOverstepPredicate predicate) const
{
    std::int64_t sum = 0;
    for (const VBasicOverstepPtr& overstep : oversteps)
        if (predicate(overstep))
            sum += overstep->GetAmount();
    return sum;
}

std::int64_t VKESPKmData::GetAmountByDegree(std::size_t degree) const
{
    return GetAmountIf([degree](const VBasicOverstepPtr& o) { return !o->IsExcluded() && o->GetDegree() == degree; });
}

std::int64_t VKESPKmData::GetAmountByType(int typeCode, std::size_t degree) const
{
    return GetAmountIf([=](const VBasicOverstepPtr& o)
                       { return !o->IsExcluded() && o->IsType(typeCode) && o->GetDegree() == degree; });
}

std::int64_t VKESPKmData::GetAmountByGroup(int group) const
{
    return GetAmountIf([group](const VBasicOverstepPtr& o) { return !o->IsExcluded() && o->GetGroup() == group; });
}

std::int64_t VKESPKmData::GetAmountByGroupAndDegree(int group, std::size_t degree) const
{
    return GetAmountIf([=](const VBasicOverstepPtr& o)
                       { return !o->IsExcluded() && o->GetGroup() == group && o->GetDegree() == degree; });
}

// The degree plays no part here; an overstep counts by having a restriction.
std::int64_t VKESPKmData::GetRestrictingAmountByType(int typeCode) const
{
    return GetAmountIf([typeCode](const VBasicOverstepPtr& o)
                       { return !o->IsExcluded() && o->IsType(typeCode) && o->HasRestriction(); });
}

// Counts oversteps, not amounts: one with an amount of 3 adds 1 here but 3 in
// GetAmountByGroupAndDegree, which also leaves out excluded ones.
std::size_t VKESPKmData::CountByDegreeAndGroup(int group, std::size_t degree) const
{
    std::size_t count = 0;
    for (const VBasicOverstepPtr& overstep : oversteps)
        if (overstep->GetGroup() == group && overstep->GetDegree() == degree)
            ++count;
    return count;
}

std::size_t VKESPKmData::CountRestrictingOversteps() const
{
    std::size_t count = 0;
    for (const VBasicOverstepPtr& overstep : oversteps)
        if (overstep->HasRestriction())
            ++count;
    return count;
}

VSpeeds VKESPKmData::GetRestrictionSpeeds() const
{
    VSpeeds result;
    // CountRestrictingOversteps includes excluded oversteps and this loop does not, so a count
    // above 0 can go with an empty result.
    for (const VBasicOverstepPtr& overstep : oversteps)
        if (!overstep->IsExcluded() && overstep->HasRestriction())
            result = CombineSpeedSets(result, overstep->GetRestrictionSpeeds());
    return result;
}

int VKESPKmData::GetDirection() const
{
    if (frames.empty())
        return 0;
    const double first = frames.front()->absCoord;
    const double last = frames.back()->absCoord;
    // Only the two end frames are compared: 2000 to 1000 gives -1, and a single frame gives 0.
    return first < last ? 1 : (first > last ? -1 : 0);
}

double VKESPKmData::GetMinFrameCoord() const
{
    if (frames.empty())
        return std::min(absStart, absEnd);
    // No search over the frames: this is their true minimum only while the coordinates run one
    // way.
    return std::min(frames.front()->absCoord, frames.back()->absCoord);
}

std::uint8_t VKESPKmData::GetFirstFrameField() const
{
    return frames.empty() ? 0 : frames.front()->flag;
}

VDateTime VKESPKmData::GetFirstFrameTime() const
{
    // A time outside the 32-bit seconds (a corrupt frame) reads as 1970 rather than an undefined conversion, and so
    // does the missing time of a km without frames.
    const double seconds = frames.empty() ? 0 : frames.front()->time;
    // Tested before the cast, which is undefined out of range. A NaN fails the comparisons and
    // also reads as 1970; a fraction is cut, so 10.9 gives 10.
    const bool representable = seconds >= 0 && seconds <= static_cast<double>(UINT32_MAX);
    return VDateTime::FromUnixSeconds(representable ? static_cast<std::uint32_t>(seconds) : 0);
}

// km starts at 0, so without frames an empty text is given rather than a number that may not have
// been filled in.
std::wstring VKESPKmData::GetKmNumberText() const
{
    return frames.empty() ? std::wstring() : OverstepNumberText(static_cast<long long>(km));
}

std::wstring VKESPKmData::GetKmHeaderText(const VKmHeaderSituation& situation) const
{
    std::wstring text =
        situation.GetDirectionName() + L"(" + situation.GetDirectionCode() + L") Путь:" + situation.GetWayName();
    // This mode returns before class, section and temporary speeds are reached, so its header
    // lacks them even when they are set.
    if (situation.IsKmOnlyMode())
        return text + L" Ремонт: " + situation.GetRepairProjectName() + L" " +
               situation.GetRepairProjectDate().FormatDotDate() + L" Планир: " + FormatSpeeds(speeds);
    // Class and section are both looked up at coord, so a change of either further along the
    // kilometre does not show.
    const std::int32_t wayClass = situation.GetWayClass(coord);
    if (wayClass > 0)
        text += L" класс: " + OverstepNumberText(static_cast<long long>(wayClass));
    text += L" " + situation.GetAdminSectionString(coord) + L" Уст: " + FormatSpeeds(speeds);
    if (tempSpeeds.HasPassFreightSpeed())
        text += L" Врем: " + FormatSpeeds(tempSpeeds);
    return text;
}

std::wstring FormatSpeedsForExport(const VSpeeds& speeds)
{
    // The number of fields depends on the set, five or two, and category 6 is printed before 5.
    if (speeds.HasSpecialCategory())
        return (OverstepFormat(L"%1%/%2%/%3%/%4%/%5%") % ExportSpeedText(speeds, 0) % ExportSpeedText(speeds, 1) %
                ExportSpeedText(speeds, 4) % ExportSpeedText(speeds, 6) % ExportSpeedText(speeds, 5))
            .str();
    return (OverstepFormat(L"%1%/%2%") % ExportSpeedText(speeds, 0) % ExportSpeedText(speeds, 1)).str();
}

double GetMaxDiffWidthLimit()
{
    // Read from the options on each call, so no copy can go stale here.
    return VCalcOptions::Instance().GetMaxDiffWidth();
}

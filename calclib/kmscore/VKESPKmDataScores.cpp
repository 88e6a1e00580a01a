// The scores and ratings of a km: penalty sums of the ЦДИ-436/р groups with their surcharges, the degree
// counter of ЦП-515 and ЦП-617, and the restriction queries by type set and group.

#include <algorithm>

#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/VKESPKmData.h"

namespace
{
bool InSet(const VTypeCodeSet& set, const VBasicOverstep& overstep)
{
    return set.contains(static_cast<std::uint32_t>(overstep.GetTypeCode()));
}

// Tries the thresholds from the best rating down, each inclusive: a total equal to the threshold
// for 4 still gives 4, one point more gives 3 or worse. Above the threshold for 3 the rating is 2.
int RatingFromTotal(int total, std::int32_t instruction, bool highSpeed)
{
    if (total <= GetKmRatingThreshold(instruction, 5, highSpeed))
        return 5;
    if (total <= GetKmRatingThreshold(instruction, 4, highSpeed))
        return 4;
    if (total <= GetKmRatingThreshold(instruction, 3, highSpeed))
        return 3;
    return 2;
}
} // namespace

// Looks at every stored overstep, excluded ones too, so a marker is still found after it has been
// excluded itself.
bool VKESPKmData::HasTypeCode(std::uint32_t code) const
{
    return std::any_of(oversteps.begin(), oversteps.end(),
                       [code](const VBasicOverstepPtr& o)
                       { return static_cast<std::uint32_t>(o->GetTypeCode()) == code; });
}

bool VKESPKmData::HasCorruptMarker() const
{
    return HasTypeCode(KM_CORRUPT_TYPE);
}

bool VKESPKmData::HasNoSpeedsMarker() const
{
    return HasTypeCode(KM_NO_SPEEDS_TYPE);
}

void VKESPKmData::AddOverstep(const VBasicOverstepPtr& overstep)
{
    // Stored before the state is tested, so the test already sees the new overstep in the list.
    // The exclusion below touches this overstep alone, not those stored earlier.
    oversteps.push_back(overstep);
    if (IsExcludedOrCorrupt())
        overstep->Exclude(KM_EXCLUDED_REASON);
}

// Adds the penalties of the oversteps in the set, then surcharges that apply at most once per call
// however many oversteps call for them. Two pit oversteps of degree 2 with a penalty of 10 each
// and no restriction give 20 + 50 = 70. Since the set filter comes first, a surcharge lands in the
// sum of the set that holds its overstep's type code. An excluded or corrupt kilometre sums to 0.
int VKESPKmData::GetPenaltySum(const VTypeCodeSet& set) const
{
    if (IsExcludedOrCorrupt())
        return 0;
    int sum = 0;
    bool pitSurcharge = false, profileSurcharge = false, gapRestricting = false, gapAny = false;
    bool accelerationSurcharge = false, anpSurcharge = false;
    for (const VBasicOverstepPtr& o : oversteps)
    {
        if (o->IsExcluded() || !InSet(set, *o))
            continue;
        sum += o->GetPenalty();
        const int code = o->GetTypeCode();
        // Pits are recognised by kind, whereas the set filter and the other surcharges go by type
        // code.
        if (PitVariantKinds().contains(o->GetKind()) && o->GetDegree() == 2 && !o->HasRestriction())
            pitSurcharge = true;
        if (code == 90 && o->HasComment(L"П", false))
            profileSurcharge = true;
        if (code == 21 || code == 22)
        {
            gapAny = true;
            gapRestricting = gapRestricting || o->HasRestriction();
        }
        if (code == 20100)
            accelerationSurcharge = true;
        if (code == 10083)
            anpSurcharge = true;
    }
    sum += pitSurcharge ? 50 : 0;
    sum += profileSurcharge ? 50 : 0;
    // Codes 21 and 22 share one surcharge, and the higher one replaces the lower. One gap with a
    // restriction and one without add 50, not 70.
    sum += gapRestricting ? 50 : (gapAny ? 20 : 0);
    sum += accelerationSurcharge ? 50 : 0;
    sum += anpSurcharge ? 50 : 0;
    return sum;
}

// A top speed of exactly 60 does not qualify, nor does a kilometre without a set speed. Category 7
// is left out whatever its speed, while category 0, used when no line class was found, passes.
bool VKESPKmData::IsHighSpeedKm() const
{
    const VSpeed top = speeds.GetMaxSpeed();
    return wayCategory != 7 && top.IsSet() && top.GetValue() > 60;
}

int VKESPKmData::GetKmRating436() const
{
    const int total =
        GetPenaltySum(MainTypeCodes()) + GetPenaltySum(CurveTypeCodes()) + GetPenaltySum(ExtraTypeCodes());
    // 0 stands for "not rated". It has to be returned before the thresholds are tried, because the
    // sum of such a kilometre is 0 and would otherwise be rated like one without penalties.
    if (IsExcludedOrCorrupt())
        return 0;
    // A single restriction in one of the three sets forces 2, however small the total is.
    if (HasMainRestriction() || HasCurveRestriction() || HasExtraRestriction())
        return 2;
    return RatingFromTotal(total, instruction, IsHighSpeedKm());
}

// Here a restriction from the extra set does not force 2 and its penalties do not count, so the
// result can differ from GetKmRating436 for the same kilometre.
int VKESPKmData::GetKmRatingWithoutExtra() const
{
    const int total = GetPenaltySum(MainTypeCodes()) + GetPenaltySum(CurveTypeCodes());
    if (IsExcludedOrCorrupt())
        return 0;
    if (HasMainRestriction() || HasCurveRestriction())
        return 2;
    return RatingFromTotal(total, instruction, IsHighSpeedKm());
}

int VKESPKmData::GetMainRating() const
{
    const int total = GetPenaltySum(MainTypeCodes());
    if (IsExcludedOrCorrupt())
        return 0;
    if (HasMainRestriction())
        return 2;
    return RatingFromTotal(total, instruction, IsHighSpeedKm());
}

int VKESPKmData::GetKmRating() const
{
    CheckKnownInstruction(instruction);
    if (instruction == INSTRUCTION_436)
        return GetKmRating436();
    // The counter is built anew on each call and given every overstep unfiltered, so nothing has
    // to be reset when oversteps are added later.
    VKmOverstepCounter counter(instruction);
    for (const VBasicOverstepPtr& o : oversteps)
        counter.AddOverstep(*o);
    return counter.GetRating();
}

// Under INSTRUCTION_436 this is the sum of the main set alone, although GetKmRating also weighs
// curves and extras. The score shown and the rating therefore need not match by threshold.
int VKESPKmData::GetKmScore() const
{
    CheckKnownInstruction(instruction);
    if (instruction == INSTRUCTION_436)
        return GetPenaltySum(MainTypeCodes());
    VKmOverstepCounter counter(instruction);
    for (const VBasicOverstepPtr& o : oversteps)
        counter.AddOverstep(*o);
    return counter.GetScore();
}

int VKESPKmData::GetCurveScore() const
{
    return instruction == INSTRUCTION_436 ? GetPenaltySum(CurveTypeCodes()) : 0;
}

int VKESPKmData::GetExtraScore() const
{
    return instruction == INSTRUCTION_436 ? GetPenaltySum(ExtraTypeCodes()) : 0;
}

int VKESPKmData::GetMainAndCurveScore() const
{
    return GetPenaltySum(MainTypeCodes()) + GetPenaltySum(CurveTypeCodes());
}

// One and the same overstep has to be in the set, restrict and not be excluded. The rating methods
// rely on this through the three wrappers below.
bool VKESPKmData::HasRestrictionOfTypes(const VTypeCodeSet& set) const
{
    if (IsExcludedOrCorrupt())
        return false;
    return std::any_of(oversteps.begin(), oversteps.end(),
                       [&set](const VBasicOverstepPtr& o)
                       { return !o->IsExcluded() && o->HasRestriction() && InSet(set, *o); });
}

bool VKESPKmData::HasMainRestriction() const
{
    return HasRestrictionOfTypes(MainTypeCodes());
}

bool VKESPKmData::HasCurveRestriction() const
{
    return HasRestrictionOfTypes(CurveTypeCodes());
}

bool VKESPKmData::HasExtraRestriction() const
{
    return HasRestrictionOfTypes(ExtraTypeCodes());
}

std::int64_t VKESPKmData::GetAmountBySetAndDegree(const VTypeCodeSet& set, std::size_t degree) const
{
    if (IsExcludedOrCorrupt())
        return 0;
    return GetAmountIf([&](const VBasicOverstepPtr& o)
                       { return !o->IsExcluded() && InSet(set, *o) && o->GetDegree() == degree; });
}

std::int64_t VKESPKmData::CountRestrictingOfGroup(int group) const
{
    return std::count_if(oversteps.begin(), oversteps.end(),
                         [group](const VBasicOverstepPtr& o) { return o->GetGroup() == group && o->HasRestriction(); });
}

// Counts per category, so an overstep that restricts two categories is counted in both, and the
// counts must not be added up to get a number of oversteps.
std::int64_t VKESPKmData::CountRestrictingOfGroupInCategory(int group, VSpeedCategory category) const
{
    return std::count_if(oversteps.begin(), oversteps.end(),
                         [=](const VBasicOverstepPtr& o)
                         { return o->GetGroup() == group && !o->IsExcluded() && o->IsRestrictedFor(category); });
}

// Folds the restriction speeds of the group's oversteps into one set, starting from an empty one,
// which is also the result when nothing restricts.
VSpeeds VKESPKmData::GetRestrictionSpeedsOfGroup(int group) const
{
    VSpeeds result;
    for (const VBasicOverstepPtr& o : oversteps)
        if (o->GetGroup() == group && o->HasRestriction() && !o->IsExcluded())
            result = CombineSpeedSets(result, o->GetRestrictionSpeeds());
    return result;
}

VSpeeds VKESPKmData::GetRestrictionSpeedsOfKinds(const VTypeCodeSet& set) const
{
    VSpeeds result;
    if (IsExcludedOrCorrupt())
        return result;
    for (const VBasicOverstepPtr& o : oversteps)
        if (!o->IsExcluded() && InSet(set, *o) && o->HasRestriction())
            result = CombineSpeedSets(result, o->GetRestrictionSpeeds());
    return result;
}

// The score line and the restriction comments of a km for the km tables, the graph sheets and the reports.

#include <algorithm>
#include <sstream>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VAccelerationOverstep.h"
#include "calclib/overstep/VKESPKmData.h"
#include "calclib/situation/VSituation.h"

namespace
{
bool InSet(const VTypeCodeSet& set, const VBasicOverstep& overstep)
{
    return set.contains(static_cast<std::uint32_t>(overstep.GetTypeCode()));
}

std::wstring Number(double x)
{
    return OverstepNumberText(x);
}

std::wstring NameText(const VBasicOverstep& o)
{
    return o.GetTypeText();
}

std::wstring CommentText(const VBasicOverstep& o)
{
    return o.JoinComments(L" ");
}

// Sets the overstep's own speeds against its restriction speeds before formatting. An excluded
// overstep yields an empty text even if it carries a restriction.
std::wstring RestrictionText(const VBasicOverstep& o)
{
    if (o.IsExcluded() || !o.HasRestriction())
        return std::wstring();
    return FormatSpeeds(RestrictingSpeeds(o.GetSpeeds(), o.GetRestrictionSpeeds()));
}

// Returns the whole first comment that contains the mark, not just the mark, and an empty text
// when no comment has it.
std::wstring StationNote(const VBasicOverstep& o)
{
    for (const std::wstring& comment : o.GetComments())
        if (comment.find(L"стр.к") != std::wstring::npos)
            return comment;
    return std::wstring();
}

// The ends are put in order first, then the lower one belongs to the picket and the upper one does
// not. With pickets 5000 to 5100 and 5100 to 5200, a coordinate of 5100 falls in the second alone,
// so an overstep on the border is not written twice.
bool InPicket(double x, const VAprinfoPkRecord& picket)
{
    const double from = std::min(picket.base, picket.end);
    const double to = std::max(picket.base, picket.end);
    return x >= from && x < to;
}
} // namespace

// Builds the line from left to right: score and degree counts for group 1, the extra score for
// group 2 under 436, then restriction counts, speeds and mean speed for any group. The options
// choose the layout, while in the 617 layout the kilometre's own instruction, fixed when it was
// opened, chooses how the score is reached.
std::wstring VKESPKmData::GetScoreText(int group) const
{
    if (IsExcludedOrCorrupt())
        return L"Оценка км прекращена ";
    const VDetectOptions& options = VDetectOptions::Instance();
    const bool option617 = options.IsInstructionCP617();
    const bool option436 = options.IsInstruction436();
    std::wostringstream text;
    if (group == 1)
    {
        if (option617)
        {
            int e = 0;
            if (instruction == INSTRUCTION_436)
                e = GetPenaltySum(MainTypeCodes());
            else if (instruction == INSTRUCTION_CP515 || instruction == INSTRUCTION_CP617)
            {
                VKmOverstepCounter counter(instruction);
                for (const VBasicOverstepPtr& o : oversteps)
                    counter.AddOverstep(*o);
                e = counter.GetScore();
            }
            if (e != 0)
                text << L"Балл: " << e << L" ";
            else
            {
                text << km << L"км: оценка километра не была произведена";
                VLogStream(LogLevelError) << text.str();
                // The stream served to build the log message and held nothing else so far.
                // Emptying it keeps that message out of the returned line.
                text.str(std::wstring());
            }
        }
        else if (option436)
        {
            // With main 40, curve 10 and extra 5 the text is "Балл: 55 (Осн: 40 Крив: 10 Доп: 5)".
            // With SHOW_EXTRA_PENALTY off the extras leave the total as well as the brackets, and
            // it reads 50.
            const int main = GetPenaltySum(MainTypeCodes());
            const int curve = GetPenaltySum(CurveTypeCodes());
            if (options.GetVar(L"SHOW_EXTRA_PENALTY").IsYes())
            {
                const int extra = GetPenaltySum(ExtraTypeCodes());
                text << L"Балл: " << main + curve + extra << L" (Осн: " << main << L" Крив: " << curve << L" Доп: "
                     << extra << L")";
            }
            else
                text << L"Балл: " << main + curve << L" (Осн: " << main << L" Крив: " << curve << L")";
        }
        text << L"Кол.ст. - ";
        // Degree 1 is listed under 436 only; otherwise the list starts at 2, as in "2:3; 3:1; 4:0;
        // ".
        for (std::size_t degree = option436 ? 1 : 2; degree <= 4; ++degree)
            text << degree << L":" << GetAmountByGroupAndDegree(1, degree) << L"; ";
    }
    else if (group == 2 && option436)
        text << L"Балл - " << GetPenaltySum(ExtraTypeCodes()) << L" ";
    text << L"Кол.огр. " << GetRestrictionCountsText(group) << L" ";
    text << L"Огр. " << GetRestrictionSpeedsText(group) << L" ";
    // The mean keeps the sign of the recorded speeds, so the sign is dropped for display.
    text << L"Скор." << std::abs(GetMeanSpeed());
    // Whether the km was judged on measured (fact) or on passport geometry.
    if (option617)
        text << (VSituation::Instance().IsOutsideReservedIntervals(absStart) ? L" [паспорт]" : L" [факт]");
    return text.str();
}

// Other instructions get one plain number. Under 436 the counts are split by speed category and
// joined by slashes: special categories with a label and only where the kilometre has a speed for
// them, passenger and freight always and without one. With category 5 set this may read
// "стр1/2/0".
std::wstring VKESPKmData::GetRestrictionCountsText(int group) const
{
    if (instruction != INSTRUCTION_436)
        return std::to_wstring(CountRestrictingOfGroup(group));
    static const std::pair<VSpeedCategory, const wchar_t*> special[] = {
        {4, L"сапс"}, {5, L"стр"}, {6, L"лст"}, {7, L"алгр"}, {8, L"алгр(нк)"}, {9, L"н.э."}, {13, L"эксп."}};
    std::wostringstream text;
    for (const auto& [category, label] : special)
        if (speeds.HasSpeed(category))
            text << label << CountRestrictingOfGroupInCategory(group, category) << L"/";
    text << CountRestrictingOfGroupInCategory(group, PassengerCategory) << L"/";
    // One of the two fast freight speeds is enough to write both counts, so the number of
    // unlabelled fields is either two or four.
    if (speeds.HasSpeed(FastFreight140Category) || speeds.HasSpeed(FastFreight120Category))
        text << CountRestrictingOfGroupInCategory(group, FastFreight140Category) << L"/"
             << CountRestrictingOfGroupInCategory(group, FastFreight120Category) << L"/";
    text << CountRestrictingOfGroupInCategory(group, FreightCategory);
    return text.str();
}

std::wstring VKESPKmData::GetRestrictionSpeedsText(int group) const
{
    VSpeeds setSpeeds;
    // Uses the same filter as GetRestrictionSpeedsOfGroup. The two sets are compared below, so
    // both have to be gathered from the same oversteps.
    for (const VBasicOverstepPtr& o : oversteps)
        if (o->GetGroup() == group && o->HasRestriction() && !o->IsExcluded())
            setSpeeds = CombineSpeedSets(setSpeeds, o->GetSpeeds());
    return FormatSpeeds(RestrictingSpeeds(setSpeeds, GetRestrictionSpeedsOfGroup(group)));
}

// Joins independent parts in a fixed order. A part does not know what an earlier one wrote, so a
// restricting overstep of code 76 shows up in its picket and again in the part for 76.
std::wstring VKESPKmData::GetRestrictionText(const VTypeCodeSet& set) const
{
    std::wostringstream text;
    // 1. Restrictions and accelerations, picket by picket.
    for (const VAprinfoPkRecord& picket : kmRecord.pk)
    {
        std::vector<VBasicOverstepPtr> restricting;
        // An overstep whose coordinate lies in none of the kilometre's pickets is not written in
        // this part.
        for (const VBasicOverstepPtr& o : oversteps)
            if (o->HasRestriction() && InSet(set, *o) && InPicket(o->GetCoord(), picket))
                restricting.push_back(o);
        if (!restricting.empty())
        {
            text << L"пк" << picket.pk << L" ";
            for (const VBasicOverstepPtr& o : restricting)
            {
                text << L"V=" << RestrictionText(*o) << L" " << NameText(*o) << L" ";
                const std::wstring value = Number(o->GetValue());
                // The formatted text is compared, not the number, so whatever would be printed as
                // 0 is left out. The length is tested on its own: value 0 with length 12 gives
                // "/12".
                if (value != L"0")
                    text << value;
                if (o->GetLength() != 0)
                    text << L"/" << Number(o->GetLength());
                text << L" " << CommentText(*o) << L" ";
            }
        }
        for (const VBasicOverstepPtr& o : oversteps)
        {
            const int code = o->GetTypeCode();
            // Accelerations without a restriction are written after the restricting oversteps of
            // the picket. The "пк" heading comes from the block above, so it is absent when
            // nothing in the picket restricts.
            if (!o->HasRestriction() && InSet(set, *o) && (code == 20100 || code == 20101) &&
                InPicket(o->GetCoord(), picket))
                text << NameText(*o) << L" " << Number(o->GetValue()) << L" " << CommentText(*o) << L" ";
        }
    }
    // 2 to 8. Oversteps that matter for the set whether or not they restrict.
    if (set.contains(76))
        for (const VBasicOverstepPtr& o : oversteps)
            if (!o->IsExcluded() && o->GetTypeCode() == 76)
                text << NameText(*o) << L" " << Number(o->GetValue()) << L"/" << Number(o->GetLength()) << L" ";
    for (const int gap : {21, 22})
        if (set.contains(static_cast<std::uint32_t>(gap)))
            for (const VBasicOverstepPtr& o : oversteps)
                if (!o->HasRestriction() && o->GetTypeCode() == gap)
                    text << NameText(*o) << L" " << Number(o->GetValue()) << L" " << StationNote(*o);
    if (set.contains(93))
        for (const VBasicOverstepPtr& o : oversteps)
            if (o->GetTypeCode() == 93)
                text << NameText(*o) << L" " << Number(o->GetValue()) << L" ";
    if (set.contains(90))
        for (const VBasicOverstepPtr& o : oversteps)
            if (o->GetTypeCode() == 90 && VJaggyProfileCondition(2, o->GetSpeeds()).Test(o->GetValue(), o->GetLength()))
            {
                text << NameText(*o) << L" " << Number(o->GetValue()) << L"/" << Number(o->GetLength()) << L" ";
                break;
            }
    if (set.contains(10083))
        for (const VBasicOverstepPtr& o : oversteps)
            if (!o->IsExcluded() && o->GetTypeCode() == 10083)
            {
                text << NameText(*o) << L" " << Number(o->GetValue()) << L"/" << Number(o->GetLength()) << L" ";
                break;
            }
    const VTypeCodeSet& pits = PitVariantKinds();
    // The set has to hold all pit kinds. A set with just some of them gets no pit text here.
    if (std::all_of(pits.begin(), pits.end(), [&set](std::uint32_t kind) { return set.contains(kind); }))
        for (const VBasicOverstepPtr& o : oversteps)
            if (pits.contains(o->GetKind()) && o->GetDegree() == 2)
            {
                text << NameText(*o) << L" " << Number(o->GetValue()) << L"/" << Number(o->GetLength()) << L" "
                     << CommentText(*o) << L" ";
                break;
            }
    // 9. Over the threshold by the sum alone.
    const bool restricted = std::any_of(oversteps.begin(), oversteps.end(),
                                        [&set](const VBasicOverstepPtr& o)
                                        { return !o->IsExcluded() && o->HasRestriction() && InSet(set, *o); });
    // Explains a low rating that no restriction accounts for. The comparison is strict, as in
    // RatingFromTotal: a sum equal to the threshold for 3 adds no note, one point more does.
    if (!restricted && GetPenaltySum(set) > GetKmRatingThreshold(instruction, 3, IsHighSpeedKm()))
        text << L"сумм. ";
    // 10. The km's own state.
    if (HasCorruptMarker())
        text << L"отказ ГРК ";
    if (HasNoSpeedsMarker())
        text << L"не заданы установленные скорости ";
    return text.str();
}

/*
 * Turns oversteps and situation events into entries holding ready texts and emphasis, so that
 * drawing needs no further look at the overstep. Entries are appended as they come, while the x
 * limits are taken from the first and the last entry, so these are the true extent only when the
 * list is in x order, as Sort leaves it. Marking entries as drawn and then calling RemoveDrawn
 * carries the rest over to the next page.
 */
#include "grlib/providers/VKESPEventInfoData.h"

#include <boost/format.hpp>

#include <algorithm>
#include <unordered_set>

#include "calclib/options/VDetectOptions.h"

namespace
{

// The overstep types whose column the event strip frames.
bool IsFramedType(int code)
{
    // Built once, on the first call, and shared by all later ones; both ends of each range below
    // belong to the set.
    static const std::unordered_set<int> codes = [] {
        std::unordered_set<int> set{81, 94, 97, 99, 100, 10001, 10002, 10035, 10080};
        for (int c = 23; c <= 30; ++c)
            set.insert(c);
        for (int c = 41; c <= 45; ++c)
            set.insert(c);
        for (int c = 53; c <= 55; ++c)
            set.insert(c);
        for (int c = 62; c <= 73; ++c)
            set.insert(c);
        for (int c = 10016; c <= 10021; ++c)
            set.insert(c);
        return set;
    }();
    return codes.contains(code);
}

} // namespace

double VKESPEventInfoData::GetX(std::uint64_t index) const
{
    if (events.empty())
        return 0;
    return Event(index).x;
}

std::wstring VKESPEventInfoData::GetLabel(std::uint64_t index) const
{
    const VKESPEventInfo& event = Event(index);
    return (boost::wformat(L"%s %s") % event.texts[0] % event.texts[1]).str();
}

void VKESPEventInfoData::AddEvent(double x, const std::wstring& text1, const std::wstring& text2,
                                  std::uint64_t kind)
{
    VKESPEventInfo event;
    event.x = x;
    event.texts[0] = text1;
    event.texts[1] = text2;
    event.kind = kind;
    events.push_back(std::move(event));
}

void VKESPEventInfoData::AddOverstepEvent(const VBasicOverstepPtr& overstep)
{
    const bool cp617 = VDetectOptions::CheckInitialized(VDetectOptions::Instance()).IsInstructionCP617();
    const bool excluded = overstep->IsExcluded();
    VKESPEventInfo event;
    event.x = overstep->GetExactCoord();
    event.texts[0] = overstep->GetMeterText();
    event.texts[1] = overstep->GetTypeText();
    event.texts[2] = overstep->GetDegreeText();
    event.texts[3] = overstep->GetValueText();
    event.texts[4] = overstep->GetLengthText();
    // An excluded overstep keeps this column empty under either instruction.
    if (!excluded)
        event.texts[5] = cp617 ? overstep->GetEmptyText() : overstep->GetPenaltyText();
    event.texts[6] =
        (boost::wformat(L"%s %s") % overstep->GetRestrictionSpeedsText() % overstep->GetCommentText()).str();
    event.restriction = overstep->HasRestriction() ? 1 : 0;
    event.kind = EVENT_OVERSTEP;
    event.framed = IsFramedType(overstep->GetTypeCode());
    if (cp617)
    {
        // Under this instruction exclusion decides first: an excluded overstep is faded and never
        // bold, even at degree 4.
        const std::size_t degree = overstep->GetDegree();
        event.bold = !excluded && (overstep->HasRestriction() || degree == 4 || degree == 3 ||
                                   overstep->IsCloseToUpper() || overstep->IsCloseToUnsafe());
        event.faded = excluded;
    }
    else
    {
        // Here the severity class alone decides: 4 is bold, 3 is plain, 2 is faded.
        event.bold = overstep->GetSeverityClass() > 3;
        event.faded = overstep->GetSeverityClass() < 3;
    }
    events.push_back(std::move(event));
}

void VKESPEventInfoData::RemoveDrawn()
{
    std::erase_if(events, [](const VKESPEventInfo& event) { return event.drawn; });
}

void VKESPEventInfoData::Sort()
{
    // Kind breaks ties in x: at 100 m an end (0) comes before an overstep (1) and a start (2), so
    // one stretch closes before the next opens. Equal kinds keep the order in which they were
    // added.
    std::stable_sort(events.begin(), events.end(), [](const VKESPEventInfo& a, const VKESPEventInfo& b) {
        return a.x < b.x || (a.x == b.x && a.kind < b.kind);
    });
}

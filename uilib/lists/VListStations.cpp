/*
 * Chooses a comparison by column number and passes it to the sorting that VDescriptions shares
 * among the lists. ColumnKey gives an empty function for a column without a key, and SortByColumn
 * tests for that before it sorts. The attachment counts compared for column 7 come in through
 * SetAttachCounts, which does not sort, so the order follows new counts only after the next sort.
 */
#include "uilib/lists/VListStations.h"

#include "uilib/lists/DescriptionOrder.h"

namespace
{
using Ptr = boost::shared_ptr<VStationDescription>;

// More marks bound to objects with a height first, then more bound marks, then registered files.
bool AttachmentsComeBefore(const Ptr& a, const Ptr& b)
{
    // The total counts only on a tie: 2 known of 2 marks comes before 1 known of 9.
    if (a->AttachToKnown != b->AttachToKnown)
        return a->AttachToKnown > b->AttachToKnown;
    if (a->AttachCount != b->AttachCount)
        return a->AttachCount > b->AttachCount;
    return FlagComesBefore(a->IsInBase, b->IsInBase);
}

// The key of a column of the station-way file list; empty for a column without one (the station code).
VListStations::Less ColumnKey(std::int32_t column)
{
    switch (column)
    {
    case 0:
        return [](const Ptr& a, const Ptr& b) { return FlagComesBefore(a->IsInBase, b->IsInBase); };
    case 1:
        return [](const Ptr& a, const Ptr& b) { return DateComesBefore(a->RailDate, b->RailDate); };
    case 3:
        return [](const Ptr& a, const Ptr& b) { return TextComesBefore(a->StName, b->StName); };
    case 4:
        return [](const Ptr& a, const Ptr& b) { return TextComesBefore(a->Park, b->Park); };
    case 5:
        return [](const Ptr& a, const Ptr& b) { return TextComesBefore(a->Way, b->Way); };
    case 6:
        // The cast makes the records compare as file names, by the order of VFileName.
        return [](const Ptr& a, const Ptr& b) { return static_cast<const VFileName&>(*a) < *b; };
    case 7:
        return AttachmentsComeBefore;
    case 8:
        return [](const Ptr& a, const Ptr& b) { return a->CntCurves > b->CntCurves; };
    case 9:
        return [](const Ptr& a, const Ptr& b) { return a->CntPrfMarks > b->CntPrfMarks; };
    default:
        return {};
    }
}
} // namespace

void VListStations::SetInBase(std::size_t index, bool flag)
{
    SetItemInBase(index, flag);
}

void VListStations::SetAttachCounts(std::size_t index, std::int32_t toKnown, std::int32_t count)
{
    // An index of -1 from FindByName becomes a huge size_t and is dropped here too.
    if (index >= items.size())
        return;
    items[index]->AttachToKnown = toKnown;
    items[index]->AttachCount = count;
}

std::int64_t VListStations::FindByName(const std::wstring& name) const
{
    return FindFirst(name, [](const VStationDescription& d) { return d.GetName(); });
}

void VListStations::SortByColumn(std::int32_t column, bool keep)
{
    if (const Less less = ColumnKey(column))
        SortBy(column, less, keep);
}

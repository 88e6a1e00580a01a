/*
 * Sorts the database ride list by a clicked column and keeps the attachment counts that one of the
 * columns orders by. SortByColumn asks ColumnKey for the comparison of the column and hands it to
 * SortBy. The comparisons work on shared pointers to the descriptions and put equal keys in
 * neither order, as a sort requires.
 */
#include "admin/mainframe/VListTrails.h"

#include "admin/mainframe/DescriptionOrder.h"

namespace
{
using Ptr = boost::shared_ptr<VTrailDescription>;

// Makes a comparison from a function that reads one value of a description: with counts 3 and 7,
// the ride with 3 comes first.
template <typename Count> VListTrails::Less Ascending(Count count)
{
    return [count](const Ptr& a, const Ptr& b) { return count(*a) < count(*b); };
}

// The mirror of Ascending, 7 before 3. It uses > and not a negated <, which would put equal rides
// before each other and break the sort's ordering rule.
template <typename Count> VListTrails::Less Descending(Count count)
{
    return [count](const Ptr& a, const Ptr& b) { return count(*a) > count(*b); };
}

// A ride whose file was found in the local folder has folders in its path.
bool FoundFirst(const Ptr& a, const Ptr& b)
{
    return FlagComesBefore(!a->File.GetFolders().empty(), !b->File.GetFolders().empty());
}

// Columns 5 and 6 hold other values for station rides; the first item compared tells which layout is shown.
bool FifthColumnComesBefore(const Ptr& a, const Ptr& b)
{
    if (!a->IsStation)
        return TextComesBefore(a->DirCode, b->DirCode);
    // The larger AttachToKnown wins and AttachCount only settles ties: 2 known of 2 comes before 1
    // known of 9, and among rides with 2 known the one with 5 attached precedes the one with 3.
    if (a->AttachToKnown != b->AttachToKnown)
        return a->AttachToKnown > b->AttachToKnown;
    return a->AttachCount > b->AttachCount;
}

bool SixthColumnComesBefore(const Ptr& a, const Ptr& b)
{
    if (!a->IsStation)
        return TextComesBefore(a->WayCode, b->WayCode);
    // Only whether there are curves matters here, so counts of 1 and 40 are equal; column 11
    // orders by the number itself.
    return FlagComesBefore(a->CrvCount > 0, b->CrvCount > 0);
}

// The key of a column of the database ride list.
VListTrails::Less ColumnKey(std::int32_t column)
{
    switch (column)
    {
    case 0: return FoundFirst;
    case 1: return [](const Ptr& a, const Ptr& b) { return TextComesBefore(a->File.GetName(), b->File.GetName()); };
    case 2: return [](const Ptr& a, const Ptr& b) { return TextComesBefore(a->Nvps, b->Nvps); };
    case 3: return [](const Ptr& a, const Ptr& b) { return DateComesBefore(a->DateTrail, b->DateTrail); };
    case 4: return [](const Ptr& a, const Ptr& b) { return DateComesBefore(a->DateComp, b->DateComp); };
    case 5: return FifthColumnComesBefore;
    case 6: return SixthColumnComesBefore;
    case 7: return [](const Ptr& a, const Ptr& b) { return a->Section.start < b->Section.start; };
    case 8: return [](const Ptr& a, const Ptr& b) { return a->Section.end < b->Section.end; };
    case 9: return Descending([](const VTrailDescription& d) { return d.TypeOfTrail; });
    case 10: return Descending([](const VTrailDescription& d) { return d.OtstCount; });
    case 11: return Ascending([](const VTrailDescription& d) { return d.CrvCount; });
    case 12: return [](const Ptr& a, const Ptr& b) { return FlagComesBefore(a->CrvOptics, b->CrvOptics); };
    case 13: return Ascending([](const VTrailDescription& d) { return d.PaspCount; });
    case 14: return Ascending([](const VTrailDescription& d) { return d.StatCount; });
    case 15: return Ascending([](const VTrailDescription& d) { return d.ZazCount; });
    case 16: return Ascending([](const VTrailDescription& d) { return d.ProfCount; });
    case 17: return Ascending([](const VTrailDescription& d) { return d.JagUskorCount; });
    case 18: return Ascending([](const VTrailDescription& d) { return d.PrNgrCount; });
    case 19: return Ascending([](const VTrailDescription& d) { return d.WayMarkerCount; });
    case 20: return Ascending([](const VTrailDescription& d) { return d.RailGapPicCount; });
    default: return {};
    }
}
} // namespace

void VListTrails::SetInBase(std::size_t, bool)
{
}

void VListTrails::SetAttachCounts(std::size_t index, std::int32_t toKnown, std::int32_t count)
{
    // The last valid index is size - 1: with four items, index 4 changes nothing.
    if (index >= items.size())
        return;
    // Both values feed column 5 of station rides. The order is not renewed here; that takes
    // another SortByColumn.
    items[index]->AttachToKnown = toKnown;
    items[index]->AttachCount = count;
}

void VListTrails::SortByColumn(std::int32_t column, bool keep)
{
    // ColumnKey returns an empty function for a column without a key, such as 21 or -1, and the
    // list then keeps its order.
    if (const Less less = ColumnKey(column))
        SortBy(column, less, keep);
}

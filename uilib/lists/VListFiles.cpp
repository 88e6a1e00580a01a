/*
 * Gives the list of main-way rides its sort orders, its search by name and its total size.
 * SortByColumn gets a comparison from ColumnKey and hands it to SortBy of the base, which chooses
 * between sorting and reversing and keeps the sort state.
 */
#include "uilib/lists/VListFiles.h"

#include "uilib/lists/DescriptionOrder.h"

#include <numeric>

namespace
{
using Ptr = boost::shared_ptr<VFileDescription>;

std::int64_t GapCount(const VFileDescription& d)
{
    // The first operand is widened, so every addition runs in 64 bits: two counts of 2000000000
    // give 4000000000, which 32 bits could not hold.
    return std::int64_t{d.CntZazStdLeft} + d.CntZazStdRight + d.CntZazPPRLeft + d.CntZazPPRRight + d.CntZazRALeft +
           d.CntZazRARight;
}

std::int64_t PictureCount(const VFileDescription& d)
{
    return std::int64_t{d.CntPicStdLeft} + d.CntPicStdRight + d.CntPicRALeft + d.CntPicRARight;
}

// Ascending by a count of the description.
template <typename Count> VListFiles::Less ByCount(Count count)
{
    // The count function is captured by value because the comparison outlives this call. The
    // strict < is what std::sort requires: equal counts must not come before each other.
    return [count](const Ptr& a, const Ptr& b) { return count(*a) < count(*b); };
}

// The key of a column of the main-way file list; empty for a column without one.
VListFiles::Less ColumnKey(std::int32_t column)
{
    // The case numbers are those of CellText in the list control and must change together with
    // them.
    switch (column)
    {
    case 0:
        return [](const Ptr& a, const Ptr& b) { return FlagComesBefore(a->IsInBase, b->IsInBase); };
    case 1:
        return [](const Ptr& a, const Ptr& b) { return DateComesBefore(a->RailDate, b->RailDate); };
    case 2:
        return [](const Ptr& a, const Ptr& b) { return TextComesBefore(a->Peregon, b->Peregon); };
    case 3:
        return [](const Ptr& a, const Ptr& b) { return TextComesBefore(a->Dir, b->Dir); };
    case 4:
        return [](const Ptr& a, const Ptr& b) { return TextComesBefore(a->Way, b->Way); };
    case 5:
        return [](const Ptr& a, const Ptr& b) { return a->Section.start < b->Section.start; };
    case 6:
        return [](const Ptr& a, const Ptr& b) { return a->Section.end < b->Section.end; };
    case 7:
        return [](const Ptr& a, const Ptr& b) { return static_cast<const VFileName&>(*a) < *b; };
    case 8:
        return ByCount([](const VFileDescription& d) { return d.TypeOfTrail; });
    case 9:
        return [](const Ptr& a, const Ptr& b) { return FlagComesBefore(a->HavePPR, b->HavePPR); };
    case 10:
        return ByCount([](const VFileDescription& d) { return d.CntOversteps; });
    case 11:
        return ByCount([](const VFileDescription& d) { return d.CntCurves; });
    case 12:
        return ByCount([](const VFileDescription& d) { return d.CntModelCurves; });
    case 13:
        return ByCount([](const VFileDescription& d) { return d.CntPrfMarks; });
    case 14:
        return ByCount(GapCount);
    case 15:
        return ByCount(PictureCount);
    case 16:
        return ByCount([](const VFileDescription& d) { return d.CntTrackMsr; });
    case 17:
        return ByCount([](const VFileDescription& d) { return d.CntPprGraph; });
    default:
        return {};
    }
}
} // namespace

void VListFiles::SetInBase(std::size_t index, bool flag)
{
    SetItemInBase(index, flag);
}

std::int64_t VListFiles::FindByName(const std::wstring& name) const
{
    // The index refers to the present order, so it holds only until the next sort or change of the
    // items.
    return FindFirst(name, [](const VFileDescription& d) { return d.GetName(); });
}

void VListFiles::SortByColumn(std::int32_t column, bool keep)
{
    // Without a key the items and the sort state stay as they are; an empty comparison would throw
    // once called. For column 1, calls without keep take the state from 0 to 2, then to -2 with
    // the items reversed, then back to 2.
    if (const Less less = ColumnKey(column))
        SortBy(column, less, keep);
}

std::int64_t VListFiles::GetTotalSize() const
{
    // The 64-bit start value sets the type of the sum. Rides with zero stamps, such as damaged
    // ones, add nothing.
    return std::accumulate(items.begin(), items.end(), std::int64_t{0},
                           [](std::int64_t sum, const Ptr& item) { return sum + item->FileSize; });
}

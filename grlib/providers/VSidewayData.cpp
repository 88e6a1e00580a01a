/*
 * Presents the sideway entries of a ride as graph elements. An entry holds its first and last
 * point as indexes, which are turned into metres through ABS_COORD at each call. A change of kind
 * or a deletion works on the data set's own list and then marks SIDEWAYS as changed, while an
 * insertion is handed to the data set as a coordinate range.
 */
#include "grlib/providers/VSidewayData.h"

#include <limits>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VSidewayList.h"

VSidewayData::VSidewayData(std::shared_ptr<VDataSet> dataSet) : dataSet(std::move(dataSet))
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    // The curve lists are loaded along with the sideways because a new sideway is refused where it
    // meets a curve.
    for (std::int32_t code : {PRM_SIDEWAYS, PRM_CURVE_MARKS, PRM_MODEL_CURVES})
        this->dataSet->Load(code);
}

const VSideway& VSidewayData::Entry(std::uint64_t index) const
{
    return dataSet->GetSidewayList().GetItem(index);
}

double VSidewayData::CoordAt(std::uint64_t point) const
{
    return dataSet->GetAbsCoord().GetItem(point);
}

std::uint64_t VSidewayData::GetCount() const
{
    return dataSet->GetSidewayList().GetCount();
}

double VSidewayData::GetX(std::uint64_t index) const
{
    return CoordAt(Entry(index).start);
}

double VSidewayData::GetY(std::uint64_t index) const
{
    // The entry is fetched just for its index check, so a bad index raises here as in the other
    // accessors.
    static_cast<void>(Entry(index));
    return 0;
}

double VSidewayData::GetSizeX(std::uint64_t index) const
{
    const VSideway& entry = Entry(index);
    return CoordAt(entry.end) - CoordAt(entry.start);
}

std::wstring VSidewayData::GetLabel(std::uint64_t index) const
{
    return SidewayShortKindText(Entry(index).kind);
}

double VSidewayData::GetMinY() const
{
    // With the minimum above the maximum the range is empty, and merging it with another range by
    // smallest and largest leaves that one unchanged.
    return std::numeric_limits<double>::max();
}

double VSidewayData::GetMaxY() const
{
    return std::numeric_limits<double>::lowest();
}

double VSidewayData::GetMinX() const
{
    const std::uint64_t count = GetCount();
    return count == 0 ? 0 : CoordAt(Entry(0).start);
}

double VSidewayData::GetMaxX() const
{
    const std::uint64_t count = GetCount();
    return count == 0 ? 0 : CoordAt(Entry(count - 1).end);
}

void VSidewayData::SetFlags(std::uint64_t index, std::uint64_t flags)
{
    // Flags are 64 bits wide and the kind 32, so the upper half is dropped: 0x100000005 stores 5.
    dataSet->GetSidewayList().GetItem(index).kind = static_cast<std::int32_t>(flags & 0xffffffffu);
    dataSet->MarkChanged(PRM_SIDEWAYS);
}

void VSidewayData::InsertPoint(std::uint64_t, double x, double, double sizeX, double, const std::wstring&,
                               std::uint64_t flags)
{
    dataSet->AddSideway(x, x + sizeX, static_cast<std::int32_t>(flags & 0xffffffffu));
}

void VSidewayData::DeletePoint(std::uint64_t index)
{
    dataSet->GetSidewayList().Erase(index);
    dataSet->MarkChanged(PRM_SIDEWAYS);
}

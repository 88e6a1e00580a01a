/*
 * Keeps the marks that divide straights, reading them from a data block in either of two record
 * forms and writing them back in the newer one, and derives the numbered straight pieces from
 * them. Marks are held as point indices of the ride, so the older form, which stores way
 * coordinates, has to be mapped through the coordinate data while decoding. The pieces come from
 * comparing two runs of the plan-element builder that differ only in their last flag. Direction
 * and angle queries then work on the finished pieces and a plan indexed by the same points.
 */
#include "calclib/situation/VLineMarkList.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "c4flib/LittleEndian.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/situation/VPlanElemList.h"

namespace
{

constexpr std::uint64_t RECORD_SIZE = 64;
constexpr std::uint32_t RECORD_VERSION = 2;
constexpr std::int32_t LINE_MARK_KIND = 3;
constexpr std::uint64_t LEGACY_GROUP_HEADER = 44;
constexpr std::uint64_t LEGACY_ENTRY = 12;

} // namespace

bool VLineMarkList::Load(VBaseDataFile& file, std::int32_t blockType, const VAbsCoordData& coordinates,
                         const VAprinfo& aprinfo)
{
    // A loaded list is kept as it is, edits included, and the file isn't touched.
    if (loaded)
        return true;
    // Both are demanded before the block's form is known, because the older form needs them to
    // turn way coordinates into point indices.
    if (!coordinates.loaded || !aprinfo.isLoaded)
    {
        message = GetBlockStatusText(VBlockStatus::ParameterNotLoaded);
        return false;
    }
    if (!file.IsOpen())
    {
        message = GetBlockStatusText(VBlockStatus::FileNotLoaded);
        return false;
    }
    VDataBlock block;
    if (!block.LoadByType(file, blockType, VPayloadUse::Copy))
    {
        message = block.GetStatusText();
        loaded = false;
        return false;
    }
    return ReadBlock(block, coordinates, aprinfo);
}

bool VLineMarkList::ReadBlock(const VDataBlock& block, const VAbsCoordData& coordinates, const VAprinfo& aprinfo)
{
    Reset();
    const std::uint8_t* data = block.GetData();
    const std::uint64_t length = block.GetDataLength();
    if (data != nullptr && length != 0)
    {
        message.clear();
        const std::uint32_t version = block.GetRecordVersion();
        const std::uint64_t size = block.GetRecordSize();
        if (version <= 1 && size <= LEGACY_ENTRY)
        {
            std::uint64_t position = 0;
            // position never exceeds length, since each step forward is checked first, so the
            // unsigned difference length - position can't wrap. A payload that ends before a full
            // group header just ends the reading and keeps the marks found so far.
            for (std::uint64_t g = 0; g < block.GetRecordCount(); ++g)
            {
                // Every count comes from the file: nothing is read past the payload.
                if (LEGACY_GROUP_HEADER > length - position)
                    break;
                const std::uint32_t entries = le::U32(data + position + 32);
                position += LEGACY_GROUP_HEADER;
                // An entry count too large for the remaining bytes rejects the whole block, and
                // marks of earlier groups are dropped too. With 30 bytes left, 30 / 12 = 2 entries
                // fit, so a count of 3 fails.
                if (entries > (length - position) / LEGACY_ENTRY)
                {
                    records.clear();
                    message = GetBlockStatusText(VBlockStatus::UnexpectedEnd);
                    return false;
                }
                for (std::uint32_t e = 0; e < entries; ++e, position += LEGACY_ENTRY)
                {
                    const VWayCoord coord(le::I32(data + position + 4), le::F32(data + position + 8));
                    const std::uint64_t index = coordinates.FindIndex(aprinfo.GetAbsCoord(coord), VClamp::On);
                    // An entry for which no point is found is skipped without failing the load.
                    if (index != BAD_INDEX)
                        records.push_back({index});
                }
            }
        }
        else if (version == RECORD_VERSION && size == RECORD_SIZE)
        {
            // The stored record count is capped by the whole records the payload holds: 200 bytes
            // with a count of 5 give 200 / 64 = 3 records, and the trailing 8 bytes are ignored.
            const std::uint64_t count = std::min(block.GetRecordCount(), length / RECORD_SIZE);
            for (std::uint64_t i = 0; i < count; ++i)
            {
                const std::uint8_t* record = data + RECORD_SIZE * i;
                if (le::I32(record + 4) != LINE_MARK_KIND)
                {
                    message = GetBlockStatusText(VBlockStatus::BadRecord);
                    loaded = false;
                    return false;
                }
                records.push_back({le::U32(record)});
            }
        }
    }
    // A block without payload also arrives here and counts as a loaded list with no marks.
    message.clear();
    loaded = true;
    return true;
}

bool VLineMarkList::Save(VBaseDataFile& file, std::int32_t blockType)
{
    if (!loaded)
    {
        message = GetBlockStatusText(VBlockStatus::NotLoaded);
        return false;
    }
    if (records.empty())
        return RemoveBlock(file, blockType);
    VDataBlock block;
    bool written = block.Create(blockType, VElementType::UserDefined, RECORD_SIZE * records.size(), records.size(),
                                RECORD_SIZE, RECORD_VERSION, VBlockLayout::Records, VBlockCompression::Plain);
    if (written)
    {
        std::uint8_t* bytes = block.GetWritableData();
        for (std::size_t i = 0; i < records.size(); ++i)
        {
            le::Store(bytes + RECORD_SIZE * i, static_cast<std::uint32_t>(records[i].index));
            le::Store(bytes + RECORD_SIZE * i + 4, LINE_MARK_KIND);
        }
        written = block.Write(file);
    }
    return FinishSave(written);
}

bool VLineMarkList::CopyFrom(const VLineMarkList& source, const VAbsCoordData& sourceCoordinates,
                             const VAbsCoordData& targetCoordinates)
{
    return VIndexList<VLineMark>::CopyFrom(source, sourceCoordinates, targetCoordinates);
}

// Both ends are exclusive, so marks lying on the bounds are left out: for a = 10 and b = 20, marks
// 10, 15 and 20 give only 15. With a >= b the result is empty.
std::vector<std::uint64_t> VLineMarkList::GetMarksBetween(std::uint64_t a, std::uint64_t b) const
{
    std::vector<std::uint64_t> inside;
    for (const VLineMark& mark : records)
    {
        if (a < mark.index && mark.index < b)
            inside.push_back(mark.index);
    }
    return inside;
}

void VLineMarkList::Insert(std::uint64_t index)
{
    records.push_back({index});
    SortByIndex();
}

// Here i is a position in the list, not the point index that Insert takes.
void VLineMarkList::Erase(std::uint64_t i)
{
    if (i >= records.size())
        throw std::out_of_range("VLineMarkList::Erase");
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
}

bool VLineList::Build(const VCurveList& curves, const VLineMarkList& lineMarks, const VSidewayList& sideways,
                      const VAprinfo& aprinfo, const VAbsCoordData& coordinates)
{
    if (!coordinates.loaded || !aprinfo.isLoaded)
    {
        message = GetBlockStatusText(VBlockStatus::ParameterNotLoaded);
        loaded = false;
        return false;
    }
    VPlanElemList pieces;
    if (!pieces.Build(curves, lineMarks, sideways, aprinfo, coordinates, false, true))
    {
        message = pieces.message;
        loaded = false;
        return false;
    }
    VPlanElemList whole;
    if (!whole.Build(curves, lineMarks, sideways, aprinfo, coordinates, false, false))
    {
        message = whole.message;
        loaded = false;
        return false;
    }
    // j walks the whole elements while the loop goes through the pieces. A piece that starts
    // inside the current element and ends within it raises the counter; one that starts at the
    // element's end resets it and moves j on. Whole elements 0-100 and 100-200 with pieces 0-40,
    // 40-100 and 100-200 give the numbers 0, 1 and 0.
    std::uint64_t j = 0;
    std::int32_t counter = 0;
    for (const VPlanElement& e : pieces.GetRecords())
    {
        if (j < whole.GetCount())
        {
            const VPlanElement& q = whole.GetItem(j);
            if (q.startIndex < e.startIndex && q.endIndex >= e.endIndex)
                ++counter;
            else if (e.startIndex == q.endIndex)
            {
                counter = 0;
                ++j;
            }
        }
        // Only straights are stored, but the other pieces must pass through the step above as
        // well, or j would fall behind.
        if (e.kind == PLAN_ELEM_STRAIGHT || e.kind == PLAN_ELEM_INCOMPLETE_STRAIGHT)
            records.push_back({e.startIndex, e.endIndex, counter});
    }
    message.clear();
    loaded = true;
    return true;
}

double VLineList::GetDirection(const VLine& line, std::span<const VPlanePoint> plan)
{
    if (line.startIndex >= plan.size() || line.endIndex >= plan.size())
        return 0;
    const VPlanePoint& p1 = plan[line.startIndex];
    const VPlanePoint& p2 = plan[line.endIndex];
    if (p1.x == p2.x && p1.y == p2.y)
        return 0;
    // atan2 keeps the signs of both differences, so a step of (-1, 1) gives 3π/4, where a plain
    // quotient would give -π/4.
    return std::atan2(p2.y - p1.y, p2.x - p1.x);
}

// Being neighbours in the list isn't enough: the pieces must share a point. A piece ending at 100
// followed by one starting at 140, with a curve between them, gives 0.
double VLineList::GetAngleBetween(std::span<const VPlanePoint> plan, std::uint64_t a, std::uint64_t b) const
{
    if (b != a + 1 || b >= records.size() || records[b].startIndex != records[a].endIndex)
        return 0;
    return GetDirection(records[b], plan) - GetDirection(records[a], plan);
}

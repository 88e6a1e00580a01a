/*
 * Fills a list of profile marks from a data block, from another ride or from a repair project in
 * the database, and writes it back as a block. Load recognises two record forms by version and
 * size and decodes them into a local list that becomes the records only when every mark was good.
 * The two repair loaders share one query and append to the list, while Load and CopyFrom reset it
 * first. A mark's index ties it to one ride's points, so it has to be found anew whenever the
 * coordinates change.
 */
#include "calclib/profile/VProfileMarkList.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "c4flib/LittleEndian.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/profile/NearestPoint.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

namespace
{
const wchar_t* const BAD_RECORD_TEXT = L"Некорректная запись в файле";

// Absolute coordinate and design height of every profile mark of one repair project; the project id is a
// bound parameter.
const char* const REPAIR_MARKS_QUERY =
    "select (select g.abscoord from get_abscoord_fast(p.adm_way_id, m.km, m.m, p.end_date) g) as abscoord, "
    "m.profile from repair_profmarks m inner join repair_project p on p.id = m.repair_project_id "
    "where m.repair_project_id = ? order by 1";

// Rows without an absolute coordinate are dropped, since such a mark cannot be placed on the ride.
// The query sorts by coordinate, and both loaders keep that order.
std::vector<std::pair<double, double>> QueryRepairMarks(VIBDatabase& database, VIBTransaction& transaction,
                                                        std::int64_t projectId)
{
    VIBField id;
    id.Assign(SQL_INT64, &projectId, 0);
    VIBDataHandlerParameter rows;
    database.QueryWithParams(transaction, REPAIR_MARKS_QUERY, {id}, rows);
    std::vector<std::pair<double, double>> marks;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const VIBField& coord = rows.GetField(row, 0);
        if (coord.IsNull())
            continue;
        marks.emplace_back(coord.GetDouble(), rows.GetField(row, 1).GetDouble());
    }
    return marks;
}
} // namespace

bool VProfileMarkList::Load(VBaseDataFile& file, std::int32_t dataType, const VAbsCoordData& coords,
                            const VAprinfo& aprinfo)
{
    using namespace VProfileMarkForm;
    if (loaded)
        return true;
    Reset();
    VDataBlock block;
    if (!block.LoadByType(file, dataType, VPayloadUse::InPlace))
    {
        message = block.GetStatusText();
        return false;
    }
    // Count and size come from the block, so they are checked against the payload before a record
    // is read. The check divides because count times size could wrap: 160 bytes hold two records
    // of 64, so a count of 3 does not fit.
    const std::uint64_t count = block.GetRecordCount();
    const std::uint64_t size = block.GetRecordSize();
    const std::uint8_t* bytes = block.GetData();
    // The records must lie within the payload that is there.
    const bool fits = size != 0 && count <= block.GetDataLength() / size && (count == 0 || bytes != nullptr);
    std::vector<VProfileMark> read;
    bool good = true;
    // Only the first 12 bytes of a record are read: index, kind and height, four bytes each.
    if (fits && block.GetRecordVersion() == RecordVersion && size == RecordSize)
    {
        for (std::uint64_t i = 0; i < count && good; ++i)
        {
            const std::uint8_t* r = bytes + i * size;
            const std::int32_t index = static_cast<std::int32_t>(le::U32(r));
            const std::int32_t kind = static_cast<std::int32_t>(le::U32(r + 4));
            const float height = std::bit_cast<float>(le::U32(r + 8));
            // One unknown kind rejects the whole block; the marks decoded before it are discarded
            // with the local list.
            if (kind != StraightKind && kind != CurveKind)
            {
                good = false;
                break;
            }
            VProfileMark mark;
            // A negative stored index becomes 0, since a cast to unsigned would turn -5 into a
            // huge number.
            mark.index = static_cast<std::uint64_t>(std::max(index, 0));
            // A mark past the ride's points keeps no coordinate of its own.
            mark.x = mark.index < coords.GetCount() ? coords.GetItem(mark.index) : 0;
            mark.height = height;
            mark.curveStart = kind == CurveKind;
            read.push_back(mark);
        }
    }
    else if (fits && block.GetRecordVersion() <= 1 && size == OldRecordSize)
    {
        // The older form stores no kind, so curveStart keeps its default and all its elements are
        // straight.
        for (std::uint64_t i = 0; i < count; ++i)
        {
            const std::uint8_t* r = bytes + i * size;
            const VWayCoord way(static_cast<std::int32_t>(le::U32(r)), std::bit_cast<float>(le::U32(r + 4)));
            VProfileMark mark;
            mark.x = aprinfo.GetAbsCoord(way);
            // x stays the passport coordinate and can differ from that of the chosen point,
            // whereas the newer form takes x from the point itself.
            const std::uint64_t index = NearestPoint(coords, mark.x, VClamp::On);
            mark.index = index == BAD_INDEX ? 0 : index;
            mark.height = std::bit_cast<double>(le::U64(r + 8));
            read.push_back(mark);
        }
    }
    // Done for good and bad blocks alike, and only after the last use of bytes; the decoded marks
    // hold their own values.
    ReleaseBlock(file, dataType, block);
    if (!good)
    {
        message = BAD_RECORD_TEXT;
        return false;
    }
    records = std::move(read);
    FinishLoad(coords.GetCount());
    return true;
}

bool VProfileMarkList::Save(VBaseDataFile& file, std::int32_t dataType, const VAbsCoordData& coords)
{
    using namespace VProfileMarkForm;
    if (!coords.loaded)
        return false;
    // An empty list is saved as the absence of the block, so marks stored earlier do not reappear
    // at the next load.
    if (records.empty())
        return RemoveBlock(file, dataType);
    VDataBlock block;
    bool written = block.Create(dataType, VElementType::UserDefined, RecordSize * records.size(), records.size(),
                                RecordSize, RecordVersion, VBlockLayout::Records, VBlockCompression::Plain);
    if (written)
    {
        std::uint8_t* bytes = block.GetWritableData();
        // The loop sets 12 of the 64 bytes of each record; clearing first gives the rest a defined
        // value in the file.
        std::memset(bytes, 0, RecordSize * records.size());
        for (std::size_t i = 0; i < records.size(); ++i)
        {
            std::uint8_t* r = bytes + RecordSize * i;
            // The coordinate is not stored, as Load finds it again from the index. The height is
            // narrowed to float.
            le::Store(r, static_cast<std::uint32_t>(static_cast<std::int32_t>(records[i].index)));
            le::Store(r + 4, static_cast<std::uint32_t>(records[i].curveStart ? CurveKind : StraightKind));
            le::Store(r + 8, std::bit_cast<std::uint32_t>(static_cast<float>(records[i].height)));
        }
        written = block.Write(file);
    }
    return FinishSave(written);
}

bool VProfileMarkList::CopyFrom(const VProfileMarkList& source, const VAbsCoordData& sourceCoords,
                                const VAbsCoordData& coords)
{
    // The copy is made before the reset, so the call also works when the source is this same list.
    std::vector<VProfileMark> taken = source.records;
    Reset();
    const std::uint64_t n = coords.GetCount();
    for (VProfileMark& mark : taken)
    {
        // An empty target has no first or last coordinate to compare with, and n - 1 would wrap. A
        // mark beyond the source's points has no coordinate to carry over.
        if (n == 0 || mark.index >= sourceCoords.GetCount())
            continue;
        // The place is taken from the source ride's point, not from mark.x. On a ride from 1000 to
        // 2000 a mark at 2500 is left out here; the clamped search below would have put it on the
        // last point.
        const double x = sourceCoords.GetItem(mark.index);
        if (x < coords.GetItem(0) || x > coords.GetItem(n - 1))
            continue;
        mark.index = NearestPoint(coords, x, VClamp::On);
        records.push_back(mark);
    }
    // Set even when no mark was taken over: an empty list is a valid result.
    loaded = true;
    message.clear();
    return true;
}

void VProfileMarkList::LoadRepairDesign(VIBDatabase& database, VIBTransaction& transaction, std::int64_t projectId)
{
    // The marks are added to those already present, and a project without marks leaves the loaded
    // flag as it was.
    for (const auto& [x, height] : QueryRepairMarks(database, transaction, projectId))
    {
        VProfileMark mark;
        mark.x = x;
        mark.height = height;
        records.push_back(mark);
        loaded = true;
        message.clear();
    }
}

void VProfileMarkList::LoadRepairMeasured(VIBDatabase& database, VIBTransaction& transaction, std::int64_t projectId,
                                          const VAbsCoordData& coords, const VParameter& profile)
{
    for (const auto& [x, design] : QueryRepairMarks(database, transaction, projectId))
    {
        const std::uint64_t index = NearestPoint(coords, x, VClamp::Off);
        // The index is used on the profile too, which may be shorter than the coordinates.
        if (index >= coords.GetCount() || index >= profile.GetCount())
            continue;
        VProfileMark mark;
        mark.index = index;
        // The mark keeps the design coordinate, while its height is the measured one at the
        // nearest point; the design height is not used.
        mark.x = x;
        mark.height = profile.GetItem(index);
        records.push_back(mark);
        loaded = true;
        message.clear();
    }
}

double GetProfileHeightForMark(double profileHeight, double proposedHeight)
{
    if (VCalcOptions::Instance().GetVar(L"DROP_MARKS_ON_PROFILE").ValueIs(L"Да"))
        return profileHeight;
    // With the profile at 500 cm a proposal of 535 is stored as 520, and one of 490 stays 490.
    return std::clamp(proposedHeight, profileHeight - 20, profileHeight + 20);
}

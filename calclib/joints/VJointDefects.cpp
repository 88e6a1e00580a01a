/*
 * Moves hand-entered joint defects between memory and one block of the ride file, and carries them
 * from one ride's coordinates to another's. Load and Save walk the same list of count pointers, so
 * a single order defines the layout for both directions. The loaded flag makes a second Load
 * return at once, and CopyFrom sets it too, so copied records are not mixed with those in the
 * file.
 */
#include "calclib/joints/VJointDefects.h"

#include <algorithm>
#include <array>

#include "c4flib/LittleEndian.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "calclib/params/VAbsCoordData.h"

namespace
{
constexpr std::int32_t JointDefectBlockType = 238;
constexpr std::uint32_t JointDefectTag = 0xABECAE09;
// Tag, index and side take 12 bytes and the eleven counts 44, so 56 bytes carry data. The other 20
// are ignored on reading and written as zeros.
constexpr std::uint64_t RecordSize = 76;
constexpr std::size_t CountOffset = 12;

// The eleven counts in their stored order.
std::array<std::int32_t*, 11> Counts(VJointDefects& d)
{
    // Changing this order changes the file format for Load and Save alike. The pointers lead into
    // d and are valid only while it lives.
    return {&d.broken_bootstraps, &d.lost_bolts,    &d.ballast_splash, &d.lost_bond,
            &d.lost_lining,       &d.bad_joints,    &d.rotated_joints, &d.insuff_excess_ballast,
            &d.snow_joint,        &d.deformed_head, &d.diff_elasticity};
}
} // namespace

void VJointDefectList::Reset()
{
    records.clear();
    loaded = false;
}

bool VJointDefectList::Load(VBaseDataFile& file)
{
    if (loaded)
        return true;
    VDataBlock block;
    if (!block.LoadByType(file, JointDefectBlockType, VPayloadUse::InPlace) || block.GetData() == nullptr)
        return false;
    // The count comes from the file: only records that lie wholly in the payload are read.
    const std::uint64_t count = std::min(block.GetRecordCount(), block.GetDataLength() / RecordSize);
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const std::uint8_t* record = block.GetData() + i * RecordSize;
        // A foreign tag ends the reading with loaded still false.
        if (le::Load<std::uint32_t>(record) != JointDefectTag)
            return false;
        VJointDefects defects;
        defects.index = le::Load<std::int32_t>(record + 4);
        defects.side = le::Load<std::int32_t>(record + 8);
        std::size_t offset = CountOffset;
        for (std::int32_t* value : Counts(defects))
        {
            *value = le::Load<std::int32_t>(record + offset);
            offset += 4;
        }
        records.push_back(defects);
    }
    // Fewer records fitted than the block announced: with 3 announced and 200 bytes of payload,
    // 200 / 76 gives 2, so two are kept and the load reports failure.
    if (count < block.GetRecordCount())
        return false;
    loaded = true;
    return true;
}

bool VJointDefectList::Save(VBaseDataFile& file) const
{
    if (records.empty())
        return false;
    VDataBlock block;
    if (!block.Create(JointDefectBlockType, VElementType::UserDefined, records.size() * RecordSize, records.size(),
                      RecordSize, 1, VBlockLayout::Records, VBlockCompression::Plain))
        return false;
    std::uint64_t position = 0;
    // Taken by value because Counts needs an object it may hand out mutable pointers to, while the
    // list is const here.
    for (VJointDefects defects : records)
    {
        std::array<std::uint8_t, RecordSize> record{};
        le::Store<std::uint32_t>(record.data(), JointDefectTag);
        // The index has 64 bits in memory and 32 in the file.
        le::Store<std::int32_t>(record.data() + 4, static_cast<std::int32_t>(defects.index));
        le::Store<std::int32_t>(record.data() + 8, defects.side);
        std::size_t offset = CountOffset;
        for (std::int32_t* value : Counts(defects))
        {
            le::Store<std::int32_t>(record.data() + offset, *value);
            offset += 4;
        }
        if (!block.WriteBytes(record.data(), record.size(), position))
            return false;
    }
    return block.Write(file);
}

bool VJointDefectList::CopyFrom(const std::vector<VJointDefects>& source, const VAbsCoordData& sourceCoords,
                                const VAbsCoordData& coords)
{
    records.clear();
    const std::uint64_t n = coords.GetCount();
    for (VJointDefects defects : source)
    {
        // Skips records bound to no joint (index -1) and those beyond the source coordinates. The
        // test for n comes first, so the first and last target items are never read from an empty
        // series.
        if (n == 0 || defects.index < 0 || static_cast<std::uint64_t>(defects.index) >= sourceCoords.GetCount())
            continue;
        const double x = sourceCoords.GetItem(static_cast<std::uint64_t>(defects.index));
        // The range is half-open: a joint exactly at the last coordinate is dropped, one at the
        // first is kept.
        if (x < coords.GetItem(0) || x >= coords.GetLast())
            continue;
        defects.index = static_cast<std::int64_t>(coords.FindIndex(x, VClamp::On));
        records.push_back(defects);
    }
    // Set even when no record was taken over, so a following Load leaves the empty list as it is.
    loaded = true;
    return true;
}

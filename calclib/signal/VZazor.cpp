// Rail gap records and their lists: the tag and array file forms, shifts and copies between rides.

#include "calclib/signal/VZazor.h"

#include <cmath>
#include <stdexcept>

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VTagTreeBlock.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"

namespace
{

// Lowest valid gap, mm.
constexpr float LOWEST_VALUE = -1;

const std::wstring FRAME_COUNT_KEY = L"kadrCount";

// The bound itself passes: -1 is accepted, -1.5 throws.
void CheckValue(float value)
{
    if (value < LOWEST_VALUE)
        LOCATION_ERROR(L"Некорректная величина зазора.");
}

// The point of the coordinates nearest to x; the coordinates are not empty.
std::uint64_t NearestIndex(const VAbsCoordData& coords, double x)
{
    // The clamped search may stop on either side of x, so both neighbours of its result are
    // compared by distance before one is chosen.
    const std::uint64_t found = coords.FindIndex(x, VClamp::On);
    std::uint64_t best = found;
    // At found = 0, found - 1 wraps to the largest unsigned value and fails the count test below,
    // just as found + 1 does at the last point. The comparison is strict, so at equal distance the
    // point already chosen stays.
    for (const std::uint64_t k : {found - 1, found + 1})
    {
        if (k < coords.GetCount() && std::fabs(coords.GetItem(k) - x) < std::fabs(coords.GetItem(best) - x))
            best = k;
    }
    return best;
}

} // namespace

VZazor::VZazor(std::int64_t index, float value, std::uint8_t corrupt) : index(index), corrupt(corrupt), value(value)
{
    CheckValue(value);
}

float VZazor::GetValue() const
{
    CheckValue(value);
    return value;
}

// The new record is built and checked before it is assigned, so a value that throws leaves this
// record as it was.
void VZazor::ReadTags(const VTagTree& tree, std::uint64_t position, const std::wstring& prefix)
{
    *this = VZazor(tree.GetInt(MakeIndexedKey(prefix, position, L"index"), 0),
                   static_cast<float>(tree.GetDouble(MakeIndexedKey(prefix, position, L"value"), 0)),
                   tree.GetBool(MakeIndexedKey(prefix, position, L"corrupt"), false) ? 1 : 0);
}

void VZazor::WriteTags(VTagTree& tree, std::uint64_t position, const std::wstring& prefix) const
{
    tree.SetInt(MakeIndexedKey(prefix, position, L"index"), index);
    tree.SetDouble(MakeIndexedKey(prefix, position, L"value"), value);
    tree.SetBool(MakeIndexedKey(prefix, position, L"corrupt"), corrupt != 0);
}

bool VZazorList::Load(VBaseDataFile& file, std::int32_t blockType, VCorruptMaskPtr mask)
{
    return LoadBlock(file, blockType, &mask);
}

bool VZazorList::LoadOwnMask(VBaseDataFile& file, std::int32_t blockType)
{
    return LoadBlock(file, blockType, nullptr);
}

// The outer pointer selects the source of the corrupt bits: null means the block's own mask,
// non-null means the caller's, which may itself be an empty pointer. Both public loaders differ in
// this argument alone.
bool VZazorList::LoadBlock(VBaseDataFile& file, std::int32_t blockType, const VCorruptMaskPtr* mask)
{
    if (loaded)
        return true;
    {
        // The block lives in this inner scope, so it is released before VParameter reads the file
        // again for the array form.
        VDataBlock block;
        if (!block.LoadByType(file, blockType, VPayloadUse::Copy))
            return false;
        if (block.IsMultiRecord())
        {
            VTagTree tree;
            // In the tree form the corrupt flags come from the records themselves; the mask is not
            // consulted.
            return VTagTreeBlock::Deserialize(tree, block) && ReadTags(tree);
        }
    }
    VParameter frames;
    const bool read = mask != nullptr ? frames.Load(file, blockType, *mask) : frames.Load(file, blockType);
    if (!read)
    {
        // The records are cleared further down, so a failed read changes nothing here but the
        // status text.
        message = frames.message;
        return false;
    }
    const VCorruptMaskPtr& bits = frames.GetMask();
    // A missing mask gives 0 bits, which keeps the test in the loop from dereferencing it. Frames
    // past the end of a shorter mask count as valid.
    const std::uint64_t bitCount = bits ? bits->size() : 0;
    records.clear();
    // Starting from a negative value lets a joint at frame 0 be recorded. For the frames -1, 12,
    // 12, -1, 12, 8 the loop stores frame 1 (12), frame 4 (12) and frame 5 (8).
    float previous = -1;
    for (std::uint64_t k = 0; k < frames.GetCount(); ++k)
    {
        const float v = frames.GetItem(k);
        // A joint is where the value changes to one of 0 or more; a run of equal values is the same joint.
        if (v >= 0 && v != previous)
            records.emplace_back(static_cast<std::int64_t>(k), v, (k < bitCount && bits->test(k)) ? 1 : 0);
        // Negative values are remembered too; this is what separates two joints of equal size with
        // a gap between them.
        previous = v;
    }
    frameCount = frames.GetCount();
    loaded = true;
    message.clear();
    return true;
}

bool VZazorList::ReadTags(const VTagTree& tree)
{
    const std::int64_t count = tree.GetRecordCount();
    // Every record written is entries of the tree; a count beyond the entries the payload holds would make up
    // records (and take time and memory) that the payload never had.
    if (count < 0 || static_cast<std::uint64_t>(count) > tree.GetSize())
    {
        GetProgramLog().Write(VLogRecord(L"Некорректное число записей списка зазоров: " + std::to_wstring(count), 1));
        return false;
    }
    records.clear();
    for (std::int64_t k = 0; k < count; ++k)
    {
        VZazor record;
        try
        {
            record.ReadTags(tree, static_cast<std::uint64_t>(k), L"");
        }
        catch (const std::runtime_error& error)
        {
            GetProgramLog().Write(VLogRecord(std::string(error.what()), 1));
            // Later records close up: if record 1 of 0..2 is bad, record 2 of the tree lands at
            // list position 1.
            continue;
        }
        records.push_back(record);
        loaded = true;
    }
    const std::int64_t frames = tree.GetInt(FRAME_COUNT_KEY, 0);
    frameCount = frames < 0 ? 0 : static_cast<std::uint64_t>(frames);
    return true;
}

// Records are numbered by their current list position, from 0 without holes, and add three entries
// apiece, so the count stays within the limit that ReadTags checks.
void VZazorList::WriteTags(VTagTree& tree) const
{
    tree.SetInt(FRAME_COUNT_KEY, static_cast<std::int64_t>(frameCount));
    for (std::uint64_t k = 0; k < records.size(); ++k)
        records[k].WriteTags(tree, k, L"");
    tree.SetRecordCount(static_cast<std::int64_t>(records.size()));
}

bool VZazorList::Save(VBaseDataFile& file, std::int32_t blockType) const
{
    if (!loaded)
        return false;
    VTagTree tree;
    WriteTags(tree);
    VDataBlock block;
    if (!VTagTreeBlock::WriteToBlock(tree, block, blockType, 0))
        return false;
    block.SetCompressed(VBlockCompression::Plain);
    return block.Write(file);
}

// With delta -5 and limit 100, index 5 becomes 0 and is dropped, 6 becomes 1 and stays, 104
// becomes 99 and stays, 105 becomes 100 and is dropped. The order of the records and frameCount do
// not change.
void VZazorList::Shift(std::int64_t delta, std::int64_t limit)
{
    std::vector<VZazor> kept;
    kept.reserve(records.size());
    for (VZazor record : records)
    {
        record.index += delta;
        // A joint moved onto frame 0 or before it, or to the limit or past it, leaves the list.
        if (record.index > 0 && record.index < limit)
            kept.push_back(record);
    }
    records = std::move(kept);
}

// The list is emptied before the source is read, so the source has to be a different list.
bool VZazorList::CopyFrom(const VZazorList& source, const VAbsCoordData& sourceCoords, const VAbsCoordData& coords)
{
    records.clear();
    loaded = false;
    frameCount = 0;
    message = GetBlockStatusText(VBlockStatus::NotLoaded);
    const std::uint64_t n = coords.GetCount();
    for (const VZazor& record : source.records)
    {
        // The n == 0 test also guards the reads of the first and last coordinate below and meets
        // the precondition of NearestIndex.
        if (record.index < 0 || static_cast<std::uint64_t>(record.index) >= sourceCoords.GetCount() || n == 0)
            continue;
        const double x = sourceCoords.GetItem(static_cast<std::uint64_t>(record.index));
        if (x < coords.GetItem(0) || x > coords.GetLast())
            continue;
        VZazor moved = record;
        // Two joints can land on the same frame when this ride's points are further apart; both
        // records are kept.
        moved.index = static_cast<std::int64_t>(NearestIndex(coords, x));
        records.push_back(moved);
    }
    // The list counts as loaded even when no record fell inside this ride, so an empty result can
    // still be saved.
    loaded = true;
    message.clear();
    frameCount = n;
    return true;
}

void VZazorList::InterpolateTemperature(VParameter& temperature)
{
    if (records.size() < 2)
        return;
    // The pairs below must run forward in frames; in an unsorted list the b <= a test would skip
    // real stretches.
    SortByIndex();
    for (std::size_t i = 0; i + 1 < records.size(); ++i)
    {
        const auto a = static_cast<std::uint64_t>(records[i].index);
        const auto b = static_cast<std::uint64_t>(records[i + 1].index);
        if (b <= a || temperature.IsCorrupt(a))
            continue;
        const float first = temperature.GetItem(a);
        // The slope in single precision, the values along it in double precision.
        const float slope = (temperature.GetItem(b) - first) / static_cast<float>(b - a);
        // Frame b is left to the next pair, whose check must still see its original corrupt mark.
        // With 20 at frame 10 and 22 at frame 14 the slope is 0.5, and frames 10 to 13 become 20,
        // 20.5, 21 and 21.5.
        for (std::uint64_t j = a; j < b; ++j)
        {
            temperature.GetItem(j) = static_cast<float>(first + static_cast<double>(j - a) * slope);
            temperature.SetCorrupt(j, false);
        }
    }
    // The values were written through references, so the caches are reset once the last pair is
    // done.
    temperature.ResetCaches();
}

/*
 * Holds the curves of a ride, reads and writes them as file blocks, finds the curve covering a
 * frame, and derives level series from the marks. Loading accepts a tag tree or a form of
 * fixed-size records, whose mark coordinates are turned into frames; saving writes a tag tree, or
 * removes the block when no curve is left. The active curve is known by its position in the list,
 * so erasing or sorting must be weighed against it. Look-ups by frame remember the last hit,
 * separately for plan and level marks. The free functions at the end use the list to fill the
 * level difference and the level zero line.
 */
#include "calclib/situation/VCurveList.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VTagTreeBlock.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/params/RideText.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"

namespace
{

// Sizes of the record form of the curve blocks.
constexpr std::uint64_t RECORD_HEADER_SIZE = 32;
constexpr std::uint64_t GROUP_HEADER_SIZE = 32;
// The last field read from a mark is an eight-byte coordinate at offset 20, which ends exactly at
// 28.
constexpr std::uint64_t MARK_SIZE = 28;
constexpr std::uint64_t COMMENT_SIZE = 260;
// Read as 18 words of 16 bits.
constexpr std::uint64_t PACKED_SPEEDS_SIZE = 36;

constexpr std::int32_t PLAN_MARK_KIND = 0;
constexpr std::int32_t LEVEL_MARK_KIND = 1;

// Reads fixed-size fields from a running position; every read is checked against the payload.
class VRecordReader
{
public:
    VRecordReader(const std::uint8_t* data, std::uint64_t length) : data(data), length(length) {}

    // The bytes at the position, advancing past them; null when fewer than n remain.
    const std::uint8_t* Take(std::uint64_t n)
    {
        // The position never passes the length, so the subtraction cannot wrap, whereas position +
        // n could overflow. With 100 bytes and the position at 90, Take(12) returns null and
        // leaves the position alone.
        if (data == nullptr || n > length - position)
            return nullptr;
        const std::uint8_t* at = data + position;
        position += n;
        return at;
    }
    std::uint64_t Remaining() const { return length - position; }

private:
    const std::uint8_t* data;
    std::uint64_t length;
    std::uint64_t position = 0;
};

// Both end marks belong to the curve, and a curve without marks covers every index.
bool CoversIndex(const VCurveMarks& marks, std::uint64_t index)
{
    return marks.empty() || (marks.front().index <= index && index <= marks.back().index);
}

// Tries the curve of the last hit before scanning the list, so runs of neighbouring frames are
// answered quickly. A cached position is checked again on each call, so one left over from a
// changed list cannot give a curve that does not cover the index. Where curves share a frame, the
// cached one wins over an earlier one. The cache is written even from const look-ups, so
// simultaneous calls need outside locking.
std::uint64_t FindCovering(const std::vector<VCurve>& curves, std::uint64_t index, std::uint64_t& cache,
                           const VCurveMarks& (VCurve::*marksOf)() const)
{
    if (cache < curves.size() && CoversIndex((curves[cache].*marksOf)(), index))
        return cache;
    for (std::uint64_t i = 0; i < curves.size(); ++i)
    {
        if (CoversIndex((curves[i].*marksOf)(), index))
        {
            cache = i;
            return i;
        }
    }
    return VCurveList::NO_CURVE;
}

// Reads the model fields of a model-curve record of the block version. False when they run past the payload.
bool ReadModelFields(VRecordReader& reader, std::uint32_t version, VCurve& curve)
{
    // The layout depends on the version: a status from 3 on, then speeds as 16-bit fields in 2 to
    // 4, as 32-bit fields in 5 and packed in 6. The other versions get default speeds. A version 4
    // record thus spends 4 + 8 = 12 bytes here.
    if (version >= 3)
    {
        const std::uint8_t* status = reader.Take(4);
        if (status == nullptr)
            return false;
        curve.SetStatus(le::I32(status));
    }
    VSpeeds speeds;
    if (version >= 2 && version <= 4)
    {
        // Eight bytes are consumed though only the first six hold speeds used here; taking fewer
        // would shift the mark groups that follow.
        const std::uint8_t* fields = reader.Take(8);
        if (fields == nullptr)
            return false;
        speeds.SetSpeed(PassengerCategory, le::U16(fields));
        speeds.SetSpeed(FreightCategory, le::U16(fields + 2));
        speeds.SetSpeed(AverageWeightCategory, le::U16(fields + 4));
    }
    else if (version == 5)
    {
        const std::uint8_t* fields = reader.Take(24);
        if (fields == nullptr)
            return false;
        // The position in this array is the position in the record, so the order is part of the
        // file format. Five fields take 20 of the 24 bytes, and a negative field leaves its
        // category without a speed.
        constexpr std::array<VSpeedCategory, 5> order{7, 4, PassengerCategory, FreightCategory, AverageWeightCategory};
        for (std::size_t k = 0; k < order.size(); ++k)
        {
            const std::int32_t speed = le::I32(fields + 4 * k);
            if (speed >= 0)
                speeds.SetSpeed(order[k], speed);
        }
    }
    else if (version == 6)
    {
        const std::uint8_t* fields = reader.Take(PACKED_SPEEDS_SIZE);
        if (fields == nullptr)
            return false;
        std::array<std::uint16_t, PACKED_SPEEDS_SIZE / 2> words{};
        for (std::size_t k = 0; k < words.size(); ++k)
            words[k] = le::U16(fields + 2 * k);
        // Words that Unpack refuses are treated like a short payload: the caller gets false and
        // the whole load fails, instead of an exception escaping.
        try
        {
            speeds.Unpack(words);
        }
        catch (const std::exception&)
        {
            return false;
        }
        // A negative speed stands for none.
        for (const auto& [category, speed] : VSpeeds(speeds).GetEntries())
        {
            if (speed.GetValue() < 0)
                speeds.Erase(category);
        }
    }
    else
        speeds = VCurve::DefaultSpeeds();
    curve.SetSpeeds(speeds);
    return true;
}

// Reads the groups of marks of one curve and files each mark under plan or level by its kind;
// marks of any other kind are passed over. Returns false when a group claims more than the payload
// holds.
bool ReadMarkGroups(VRecordReader& reader, std::uint32_t groups, const VAbsCoordData& coordinates, VCurve& curve)
{
    for (std::uint32_t g = 0; g < groups; ++g)
    {
        const std::uint8_t* header = reader.Take(GROUP_HEADER_SIZE);
        if (header == nullptr)
            return false;
        const std::uint32_t count = le::U32(header + 12);
        // Dividing the remainder avoids an overflowing product: with 100 bytes left at most 3
        // marks fit. This test also guarantees that Take succeeds for every mark in the loop,
        // which is why its result is not tested there.
        if (count > reader.Remaining() / MARK_SIZE)
            return false;
        for (std::uint32_t m = 0; m < count; ++m)
        {
            const std::uint8_t* mark = reader.Take(MARK_SIZE);
            const std::int32_t kind = le::I32(mark + 4);
            const double value = le::F32(mark + 16);
            // The file stores a coordinate rather than a frame, so the same block can be read
            // against the frames of the given coordinates. A mark with no frame is skipped without
            // failing the load.
            const std::uint64_t index = coordinates.FindIndex(le::F64(mark + 20), VClamp::On);
            if (index == BAD_INDEX)
                continue;
            if (kind == PLAN_MARK_KIND)
                curve.AddPlanMark(index, value);
            else if (kind == LEVEL_MARK_KIND)
                curve.AddLevelMark(index, value);
        }
    }
    return true;
}

// Rewrites every mark onto the target's frames; false when one of them falls outside the target.
bool TranslateMarks(const VCurveMarks& marks, const VAbsCoordData& source, const VAbsCoordData& target,
                    std::vector<std::uint64_t>& indexes)
{
    indexes.clear();
    for (const VCurveMark& mark : marks)
    {
        // MapIndex rewrites its argument, so it works on a copy and the source mark stays
        // untouched.
        std::uint64_t index = mark.index;
        if (!target.MapIndex(index, source))
            return false;
        indexes.push_back(index);
    }
    return true;
}

// A stretch over which the level runs in a straight line from firstValue to lastValue. The frame
// last is not filled by this segment; it is left to the one that starts there.
struct VLevelSegment
{
    std::uint64_t first;
    std::uint64_t last;
    double firstValue;
    double lastValue;
};

} // namespace

// The active curve can be left only when its plan and level marks both pass their checks;
// otherwise the request is ignored without notice. With no valid active curve any position is
// accepted, and i itself is not checked against the list.
void VCurveList::SetActiveCurve(std::uint64_t i)
{
    if (activeIndex >= records.size() ||
        (records[activeIndex].CheckPlanMarks(true) && records[activeIndex].CheckLevelMarks(true)))
        activeIndex = i;
}

// Applies the same condition as SetActiveCurve: a curve with faulty marks stays active. Callers
// can compare the active index with NO_CURVE to learn whether the release took place.
void VCurveList::ReleaseActiveCurve()
{
    if (records.empty())
        activeIndex = NO_CURVE;
    else if (activeIndex < records.size() && records[activeIndex].CheckPlanMarks(true) &&
             records[activeIndex].CheckLevelMarks(true))
        activeIndex = NO_CURVE;
}

void VCurveList::DeleteActive()
{
    if (activeIndex < records.size())
    {
        Erase(activeIndex);
        activeIndex = NO_CURVE;
    }
}

void VCurveList::Clear()
{
    records.clear();
    activeIndex = NO_CURVE;
}

// Look-ups by neighbour and the binary search in IsInOtherCurve rely on this order. The active
// index is a position and is not adjusted, so it may stand for another curve afterwards.
void VCurveList::SortByPosition()
{
    std::stable_sort(records.begin(), records.end(), [](const VCurve& a, const VCurve& b) { return a.IsBefore(b); });
}

// Throws for a position outside the list. The active index is not changed here; DeleteActive and
// Save reset it themselves after the call.
void VCurveList::Erase(std::uint64_t i)
{
    if (i >= records.size())
        throw std::out_of_range("VCurveList::Erase");
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
}

std::uint64_t VCurveList::FindByPlanMarks(std::uint64_t index) const
{
    return FindCovering(records, index, planCacheIndex, &VCurve::GetPlanMarks);
}

std::uint64_t VCurveList::FindByLevelMarks(std::uint64_t index) const
{
    return FindCovering(records, index, levelCacheIndex, &VCurve::GetLevelMarks);
}

// Tells whether the index lies within a curve other than the active one, judged by plan marks. An
// index inside the active curve gives false at once, even if another curve reaches it too.
bool VCurveList::IsInOtherCurve(std::uint64_t index) const
{
    if (activeIndex < records.size() && CoversIndex(records[activeIndex].GetPlanMarks(), index))
        return false;
    // Finds the first curve whose last mark is not before the index, which needs the list in order
    // of position. For curves 100 to 200 and 300 to 400 the index 250 finds the second, and the
    // cover test then rejects it because 300 is beyond 250.
    const auto first = std::lower_bound(records.begin(), records.end(), index,
                                        [](const VCurve& curve, std::uint64_t i)
                                        {
                                            const VCurveMarks& marks = curve.GetPlanMarks();
                                            return !marks.empty() && marks.back().index < i;
                                        });
    return first != records.end() && CoversIndex(first->GetPlanMarks(), index);
}

double VCurveList::GetLevelAt(std::uint64_t index, const VAbsCoordData& coordinates) const
{
    const std::uint64_t i = FindByLevelMarks(index);
    return i == NO_CURVE ? 0.0 : records[i].GetLevelAt(index, coordinates);
}

double VCurveList::GetCurvatureAt(std::uint64_t index, const VAbsCoordData& coordinates) const
{
    const std::uint64_t i = FindByPlanMarks(index);
    return i == NO_CURVE ? 0.0 : records[i].GetCurvatureAt(index, coordinates);
}

// The result 0 stands for no curve at this frame, so callers must test for it before dividing by
// the radius.
double VCurveList::GetRadiusAt(std::uint64_t index, const VAbsCoordData& coordinates) const
{
    const std::uint64_t i = FindByPlanMarks(index);
    return i == NO_CURVE ? 0.0 : records[i].GetRadiusAt(index, coordinates);
}

std::int64_t VCurveList::GetMarkSumAt(std::uint64_t index) const
{
    const std::uint64_t i = FindByPlanMarks(index);
    if (i == NO_CURVE)
        return 0;
    std::int64_t sum = 0;
    // Each value is cut toward zero before it is added, so 0.9 and 0.9 sum to 0, not 1.
    for (const VCurveMark& mark : records[i].GetPlanMarks())
        sum += static_cast<std::int64_t>(mark.value);
    return sum;
}

// A multi-record block holds a tag tree; any other block is read as fixed-size records. The return
// value tells whether the list may be used, while the message can carry a remark even on success.
bool VCurveList::LoadFromMarks(const VDataBlock& block, const VAbsCoordData& coordinates)
{
    Reset();
    activeIndex = NO_CURVE;
    if (block.IsMultiRecord())
    {
        VTagTree tree;
        if (!VTagTreeBlock::Deserialize(tree, block))
        {
            message = GetBlockStatusText(VBlockStatus::BadBlock);
            return false;
        }
        LoadFromTags(tree);
        message.clear();
        return true;
    }
    // A block without payload counts as a loaded, empty list, with the status text as the only
    // sign that nothing was there.
    if (block.GetDataLength() == 0 || block.GetData() == nullptr)
    {
        message = GetBlockStatusText(VBlockStatus::UnexpectedEnd);
        loaded = true;
        return true;
    }
    // Cleared beforehand because ReadRecordForm appends a line for each dropped curve.
    message.clear();
    if (!ReadRecordForm(block, coordinates))
    {
        // A record that breaks off may leave earlier curves in the list; they are removed so that
        // a failed load does not look like a shorter list.
        records.clear();
        message = GetBlockStatusText(VBlockStatus::UnexpectedEnd);
        loaded = false;
        return false;
    }
    // Curves dropped for their marking are named in the status text; the list itself is loaded.
    loaded = true;
    return true;
}

// Reads each record in the order header, model fields, mark groups, comment; the position simply
// moves on, so every part must be consumed exactly even when its contents are not used. Any
// shortfall gives false, whereas inconsistent marks drop just that curve.
bool VCurveList::ReadRecordForm(const VDataBlock& block, const VAbsCoordData& coordinates)
{
    VRecordReader reader(block.GetData(), block.GetDataLength());
    const bool model = block.GetDataType() == VCurveBlock::MODEL;
    const std::uint32_t version = block.GetRecordVersion();
    const std::uint64_t count = block.GetRecordCount();
    // Every record has at least its header: a count beyond that cannot be right.
    if (count > block.GetDataLength() / RECORD_HEADER_SIZE)
        return false;
    for (std::uint64_t n = 1; n <= count; ++n)
    {
        const std::uint8_t* header = reader.Take(RECORD_HEADER_SIZE);
        if (header == nullptr)
            return false;
        const std::uint32_t groups = le::U32(header + 8);
        // Every group has a header, so the remaining bytes limit how many groups there can be
        // before the loop starts.
        if (groups > reader.Remaining() / GROUP_HEADER_SIZE)
            return false;
        VCurve curve;
        if (model)
        {
            curve.SetModel(true);
            if (!ReadModelFields(reader, version, curve))
                return false;
        }
        if (!ReadMarkGroups(reader, groups, coordinates, curve))
            return false;
        if (model && version >= 4)
        {
            const std::uint8_t* text = reader.Take(COMMENT_SIZE);
            if (text == nullptr)
                return false;
            const char* chars = reinterpret_cast<const char*>(text);
            // The text ends at the first zero byte, or at the full 260 bytes if there is none, so
            // a field without a terminator is not read past its end.
            curve.SetComment(DecodeRideText(std::string(chars, std::find(chars, chars + COMMENT_SIZE, '\0'))));
        }
        if (curve.CheckMarksConsistent(true))
            records.push_back(curve);
        else
            message += L"Кривая " + std::to_wstring(n) + L" пропущена: некорректная разметка\n";
    }
    return true;
}

void VCurveList::LoadFromTags(const VTagTree& tree)
{
    records.clear();
    activeIndex = NO_CURVE;
    const std::int64_t count = tree.GetRecordCount();
    // Every curve stores several entries: a larger count cannot come from a real list.
    const std::int64_t bounded = std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(tree.GetSize()));
    for (std::int64_t i = 0; i < bounded; ++i)
    {
        records.emplace_back();
        records.back().Load(tree, static_cast<std::uint64_t>(i), L"");
    }
    loaded = true;
}

// Writes the list as a tag tree under one of the two curve block types. A list that was never
// loaded is refused, so it cannot replace stored curves with nothing.
bool VCurveList::Save(VBaseDataFile& file, std::int32_t blockType)
{
    if (blockType != VCurveBlock::MARKS && blockType != VCurveBlock::MODEL)
        return false;
    if (!loaded)
    {
        message = GetBlockStatusText(VBlockStatus::NotLoaded);
        return false;
    }
    // The active curve may still be half marked; it is erased rather than written in that state.
    // The list has no active curve after this step, whether or not the curve was kept.
    if (activeIndex < records.size())
    {
        if (!records[activeIndex].CheckMarksConsistent(true))
            Erase(activeIndex);
        activeIndex = NO_CURVE;
    }
    if (records.empty())
        return RemoveBlock(file, blockType);
    VTagTree tree;
    // LoadFromTags takes the number of curves from this count, and each curve is stored under its
    // position, which is where loading looks for it.
    tree.SetRecordCount(static_cast<std::int64_t>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].Save(tree, i, L"");
    return FinishSave(VTagTreeBlock::SaveToDataFile(tree, file, blockType));
}

void VCurveList::CopyFrom(const VCurveList& source, const VAbsCoordData& sourceCoordinates,
                          const VAbsCoordData& targetCoordinates)
{
    // A copy first, so that a list copied onto itself still has its curves.
    const std::vector<VCurve> taken = source.records;
    records.clear();
    loaded = false;
    message = GetBlockStatusText(VBlockStatus::NotLoaded);
    std::vector<std::uint64_t> plan;
    std::vector<std::uint64_t> level;
    if (targetCoordinates.GetCount() != 0)
    {
        for (const VCurve& curve : taken)
        {
            // A curve is carried over only when every plan and level mark has a place in the
            // target; one missing mark drops the whole curve instead of leaving it cut short.
            if (!TranslateMarks(curve.GetPlanMarks(), sourceCoordinates, targetCoordinates, plan) ||
                !TranslateMarks(curve.GetLevelMarks(), sourceCoordinates, targetCoordinates, level))
                continue;
            // The copy is put together field by field because its marks have new frames. Nothing
            // but the marks and the four attributes set below passes over, so a further attribute
            // of a curve has to be added here.
            VCurve copy;
            for (std::size_t j = 0; j < plan.size(); ++j)
                copy.AddPlanMark(plan[j], curve.GetPlanMarks()[j].value);
            for (std::size_t j = 0; j < level.size(); ++j)
                copy.AddLevelMark(level[j], curve.GetLevelMarks()[j].value);
            copy.SetModel(curve.IsModel());
            copy.SetStatus(curve.GetStatus());
            copy.SetComment(curve.GetComment());
            copy.SetSpeeds(curve.GetSpeeds());
            records.push_back(copy);
        }
    }
    loaded = true;
    message.clear();
    activeIndex = NO_CURVE;
}

namespace
{

// Level and coordinates are read with the same frame index, so their lengths must agree.
bool InputsFit(const VParameter& level, const VAbsCoordData& coordinates)
{
    return coordinates.loaded && level.loaded && level.GetCount() == coordinates.GetCount();
}

// Covers first to last inclusive and stops at the end of the result, since marks may reach beyond
// it. Frames outside the level marks of the curves keep the measured level unchanged, as
// GetLevelAt gives 0 there.
void FillDiffLevel(VParameter& result, const VCurveList& curves, const VParameter& level,
                   const VAbsCoordData& coordinates, std::uint64_t first, std::uint64_t last)
{
    for (std::uint64_t i = first; i <= last && i < result.GetCount(); ++i)
        result.GetItem(i) = static_cast<float>(level.GetItem(i) - curves.GetLevelAt(i, coordinates));
}

} // namespace

// Builds the measured level minus the level of the marks for the whole ride. On unfit inputs only
// the message is set; the values and the loaded flag of result remain as they were.
bool ComputeDiffLevel(VParameter& result, const VCurveList& curves, const VParameter& level,
                      const VAbsCoordData& coordinates)
{
    if (!InputsFit(level, coordinates))
    {
        result.message = GetBlockStatusText(VBlockStatus::ParameterNotLoaded);
        return false;
    }
    result.Create(coordinates.GetCount(), 0, 0.0f);
    if (coordinates.GetCount() != 0)
        FillDiffLevel(result, curves, level, coordinates, 0, coordinates.GetCount() - 1);
    result.loaded = true;
    result.message.clear();
    return true;
}

// Refreshes the difference only between the level marks of the curve at position, which is cheaper
// than a full pass after an edit. Frames outside its present marks are not rewritten; a position
// at or beyond the number of curves refreshes the whole ride. A result that is not loaded or has
// another length is computed from scratch.
bool UpdateDiffLevel(VParameter& result, const VCurveList& curves, const VParameter& level,
                     const VAbsCoordData& coordinates, std::uint64_t position)
{
    if (!result.loaded || result.GetCount() != coordinates.GetCount())
        return ComputeDiffLevel(result, curves, level, coordinates);
    if (!InputsFit(level, coordinates))
    {
        result.message = GetBlockStatusText(VBlockStatus::ParameterNotLoaded);
        return false;
    }
    if (position >= curves.GetCount())
    {
        if (coordinates.GetCount() != 0)
            FillDiffLevel(result, curves, level, coordinates, 0, coordinates.GetCount() - 1);
        return true;
    }
    const VCurveMarks& marks = curves.GetItem(position).GetLevelMarks();
    if (!marks.empty())
        FillDiffLevel(result, curves, level, coordinates, marks.front().index, marks.back().index);
    return true;
}

// Cuts the ride into segments, straights between curves and one piece per pair of neighbouring
// level marks, then fills each by linear interpolation. Straights take their level from the
// passport data when it is loaded and 0 otherwise. Curves are used in list order, so the list must
// be sorted by position.
bool ComputeLevelZeroLine(VParameter& result, const VCurveList& curves, const VAbsCoordData& coordinates,
                          const VAprinfo* aprinfo)
{
    if (!coordinates.loaded)
    {
        result.message = GetBlockStatusText(VBlockStatus::ParameterNotLoaded);
        return false;
    }
    const std::uint64_t count = coordinates.GetCount();
    const bool passport = aprinfo != nullptr && aprinfo->isLoaded;
    std::vector<const VCurve*> taken;
    for (std::uint64_t i = 0; i < curves.GetCount(); ++i)
    {
        // A single mark spans no stretch, so such a curve is treated as part of the straight. The
        // pointers refer into the list, which must not change while they are in use.
        if (curves.GetItem(i).GetLevelMarks().size() > 1)
            taken.push_back(&curves.GetItem(i));
    }

    std::vector<VLevelSegment> segments;
    // Marks may lie past the ride, so the index is held to the last frame. With no frames count -
    // 1 would wrap, hence its use only inside the count != 0 branch.
    const auto coordAt = [&](std::uint64_t index) { return coordinates.GetItem(std::min(index, count - 1)); };
    const auto outside = [&](std::uint64_t fromFrame, std::uint64_t toFrame)
    {
        if (!passport)
        {
            segments.push_back({fromFrame, toFrame, 0, 0});
            return;
        }
        // One straight may carry several norms; each becomes a level segment of its own with equal
        // end values, cut to the stretch asked for.
        for (const VAprinfoIndexRecord& norm :
             aprinfo->GetStraightLevelNorms(coordAt(fromFrame), coordAt(toFrame), VSelectClip::Clip))
        {
            segments.push_back({coordinates.FindIndex(norm.base, VClamp::On),
                                coordinates.FindIndex(norm.end, VClamp::On), static_cast<double>(norm.value),
                                static_cast<double>(norm.value)});
        }
    };
    if (count != 0)
    {
        std::uint64_t previous = 0;
        for (const VCurve* curve : taken)
        {
            const VCurveMarks& marks = curve->GetLevelMarks();
            outside(previous, marks.front().index);
            for (std::size_t j = 1; j < marks.size(); ++j)
            {
                VLevelSegment segment{marks[j - 1].index, marks[j].index, marks[j - 1].value, marks[j].value};
                // With passport data the outer marks take the norm of the straight at their place,
                // so the line joins the neighbouring straights without a step there.
                if (j == 1)
                    segment.firstValue = passport ? aprinfo->GetStraightLevelNorm(coordAt(marks.front().index)) : 0;
                if (j + 1 == marks.size() && passport)
                    segment.lastValue = aprinfo->GetStraightLevelNorm(coordAt(marks.back().index));
                segments.push_back(segment);
            }
            previous = marks.back().index;
        }
        outside(previous, count - 1);
    }

    // Frames that no segment fills keep the 0 given here.
    result.Create(count, 0, 0.0f);
    for (const VLevelSegment& s : segments)
    {
        // Marks read from a file need not lie within the ride.
        if (s.first >= s.last || s.last >= count)
            continue;
        const double x0 = coordinates.GetItem(s.first);
        const double span = coordinates.GetItem(s.last) - x0;
        for (std::uint64_t k = s.first; k < s.last; ++k)
        {
            // The share is taken by coordinate, not by frame count: from 100 over a span of 50, a
            // frame at 120 gives 0.4, and a level rising from 0 to 80 is 32 there. A span of 0
            // would divide by zero, so the first value is used.
            const double t = span == 0 ? 0.0 : (coordinates.GetItem(k) - x0) / span;
            result.GetItem(k) = static_cast<float>(s.firstValue + (s.lastValue - s.firstValue) * t);
        }
    }
    result.loaded = true;
    result.message.clear();
    return true;
}

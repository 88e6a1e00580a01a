/*
 * Holds what is known about rail joints and carries it between memory and the ride file. A joint
 * answers for one rail at a time: oversteps, pictures and joint-bar flags sit in maps under side
 * -1 or 1, while coordinate, odometer count and frame index are derived from whichever sides have
 * a gap. The list keeps two forms, full joints and stored records; Save prefers the joints and
 * falls back on the records. The odometer count ties a record to its joint again, and the frame
 * index with the side ties defect counts to it. The nearness queries need the joints sorted by
 * coordinate.
 */
#include "calclib/joints/VComplexJoint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/joints/JointValueTables.h"
#include "calclib/params/VAbsCoordData.h"

namespace
{
// LoadStoredRecords looks the block up by this number and Save creates it under the same one, so
// the two must stay equal for a saved evaluation to be found again.
constexpr std::int32_t ComplexJointBlockType = 237;
// Asks the setting anew on each call, so the passport lookup and the nearness queries work with
// its current value.
double DetectionRange()
{
    return JOINT_DETECTION_RANGE::Instance().GetValue();
}

// Turns a side into an array position of VComplexJointRecord: -1 gives 0, and anything else gives
// 1, the same rule by which Key and GetSide take other values as the right rail.
std::size_t SideSlot(std::int32_t side)
{
    return side == -1 ? 0 : 1;
}

// The result refers into the map, so it holds only as long as that entry does. Callers that cannot
// be sure of an entry test for it first, as GetPitValue and GetGapValue do.
template <class Map> const auto& FindSide(const Map& map, std::int32_t side)
{
    const auto found = map.find(side);
    if (found == map.end())
        throw std::out_of_range("invalid map<K, T> key");
    return found->second;
}
} // namespace

std::wstring GetFasteningTypeName(std::int32_t code)
{
    return JointValueText(FasteningKindValues, code);
}

std::wstring GetSleeperTypeName(std::int32_t code)
{
    return JointValueText(SleeperKindValues, code);
}

std::wstring GetJointKindName(std::int32_t kind)
{
    return JointValueText(JointKindValues, kind);
}

std::wstring GetJointBarKindName(std::int32_t kind)
{
    return JointValueText(JointBarKindValues, kind);
}

// The sides are copied before the body runs, which FillFromAprinfo needs, since it asks GetCoord
// where the joint lies. The index and side then put into each defect record are the pair by which
// MergeDefects finds it; a side without a gap keeps its default record.
VComplexJoint::VComplexJoint(const VJointSide& left, const VJointSide& right, const VAprinfo& aprinfo)
    : left(left), right(right)
{
    FillFromAprinfo(aprinfo);
    for (const std::int32_t side : {-1, 1})
    {
        if (!HasSide(side))
            continue;
        GetSideResult(side).index = GetSide(side).gap.index;
        GetSideResult(side).side = side;
    }
}

// All lookups use the joint's one coordinate, so both rails get the same speeds, way coordinate
// and sleeper type. The sleeper type is provisional where a stored record exists: TakeStoredValues
// replaces it later.
void VComplexJoint::FillFromAprinfo(const VAprinfo& aprinfo)
{
    const double x = GetCoord();
    const double range = DetectionRange();
    wayCoord = aprinfo.GetWayCoord(x);
    speeds = aprinfo.GetSpeeds(x);
    const bool insulated = aprinfo.HasInsulatedJointNear(x, range);
    // The passport fills a gap only: a measured side whose kind is still -1 becomes 1 near an
    // insulated joint, while a side that already has a kind keeps it.
    for (const std::int32_t side : {-1, 1})
        if (HasSide(side) && GetSide(side).jointKind == -1 && insulated)
            GetSide(side).jointKind = 1;
    aprCoord = insulated ? aprinfo.GetInsulatedJointNear(x, range) : VWayCoord();
    crossTieType = aprinfo.GetSpalaOriginal(x);
}

VComplexJoint::VComplexJoint(const VJointSide& left, const VJointSide& right) : left(left), right(right)
{
    for (const std::int32_t side : {-1, 1})
    {
        if (!HasSide(side))
            continue;
        GetSideResult(side).index = GetSide(side).gap.index;
        GetSideResult(side).side = side;
    }
}

double VComplexJoint::GetVerticalStep(std::int32_t side) const
{
    // The check matters because TakeSteps and TakeStoredValues write steps to a side without a gap
    // as well; this getter hides them, while Save stores them as they are.
    return HasSide(side) ? GetSide(side).verticalStep : -1.0;
}

double VComplexJoint::GetHorizontalStep(std::int32_t side) const
{
    return HasSide(side) ? GetSide(side).horizontalStep : -1.0;
}

const VOverstepAnalysis& VComplexJoint::GetEvaluation(std::int32_t side) const
{
    return *FindSide(pits, Key(side));
}

double VComplexJoint::GetPitValue(std::int32_t side) const
{
    return HasEvaluation(side) ? GetEvaluation(side).GetValue() : 0.0;
}

const VOverstepAnalysis& VComplexJoint::GetGapEvaluation(std::int32_t side) const
{
    return *FindSide(gaps, Key(side));
}

double VComplexJoint::GetGapValue(std::int32_t side) const
{
    // The overstep is asked first, so it wins over the measured gap even on a side marked faulty.
    // HasGapValue repeats these two conditions and has to change together with them.
    if (HasMark(side))
        return GetGapEvaluation(side).GetValue();
    if (HasSide(side) && !GetSide(side).faulty)
        return GetSide(side).GetRoundedGap();
    return -1;
}

bool VComplexJoint::HasGapValue(std::int32_t side) const
{
    return HasMark(side) || (HasSide(side) && !GetSide(side).faulty);
}

bool VComplexJoint::IsGapExcluded(std::int32_t side) const
{
    // A side without a gap is not excluded, merely absent: AbsentSide sets faulty too, and HasSide
    // keeps that flag from counting here.
    if (!HasMark(side))
        return HasSide(side) && GetSide(side).faulty;
    const VOverstepAnalysis& gap = GetGapEvaluation(side);
    if (gap.IsExcluded())
        return !gap.IsDeferredUnexclusion();
    // Reached when the overstep itself is not excluded; the correction kinds 1 and 4 then still
    // take the gap out.
    return gap.GetCorrectionKind() == 1 || gap.GetCorrectionKind() == 4;
}

void VComplexJoint::SetGapDeferredExclusion(std::int32_t side, bool exclude)
{
    // Changes the overstep object itself. Copies of a joint share that object through the shared
    // pointer, so the change shows in every copy, including those made by CopyJoints.
    FindSide(gaps, Key(side))->Exclude(exclude ? L"DEFERRED_EXCLUSION" : L"DEFERRED_UNEXCLUSION");
}

bool VComplexJoint::GetJointBarMark(std::int32_t side) const
{
    return FindSide(jointBarMarks, Key(side));
}

void VComplexJoint::SetPitEvaluation(const VOverstepAnalysis& record, std::int32_t side)
{
    // The first overstep given to a side stays and a later one is dropped. EvaluatePits relies on
    // this when several listed oversteps cover the same joint. Storing a copy also lets the caller
    // pass a temporary.
    pits.try_emplace(Key(side), VOverstepAnalysis::CopyFrom(record));
}

void VComplexJoint::SetGapEvaluation(const VOverstepAnalysis& record, std::int32_t side)
{
    gaps.try_emplace(Key(side), VOverstepAnalysis::CopyFrom(record));
}

const VPicture& VComplexJoint::GetPicture(std::int32_t side) const
{
    return FindSide(pictures, Key(side));
}

std::int32_t VComplexJoint::GetSpeedLimit(std::int32_t side) const
{
    // Works on a copy, so the joint's own speeds stay as the unrestricted base with which
    // HasSpeedLimit compares the result.
    VSpeeds limited = speeds;
    if (HasMark(side))
        limited = CombineSpeedSets(limited, GetGapEvaluation(side).GetRestrictionSpeeds());
    if (HasEvaluation(side))
        limited = CombineSpeedSets(limited, GetEvaluation(side).GetRestrictionSpeeds());
    return limited.GetMaxSpeed().GetValue();
}

bool VComplexJoint::HasSpeedLimit(std::int32_t side) const
{
    return GetSpeedLimit(side) < speeds.GetMaxSpeed().GetValue();
}

double VComplexJoint::GetCoord() const
{
    // With gaps at 100.0 and 101.0 the joint lies at 100.5; with the left gap alone it lies at
    // 100.0. The list is sorted by this value, so changing the coordinate of a side can break the
    // order the searches need.
    if (left.HasGap() && right.HasGap())
        return (left.coord + right.coord) / 2;
    if (left.HasGap())
        return left.coord;
    return right.HasGap() ? right.coord : 0.0;
}

std::uint32_t VComplexJoint::GetDpp() const
{
    // Counts 5000 and 5004 give 5000. Save writes this value and TakeStoredValues looks for
    // exactly the same one, so another rule here would part joints from the records already
    // stored.
    if (left.HasGap() && right.HasGap())
        return std::min(left.dpp, right.dpp);
    if (left.HasGap())
        return left.dpp;
    return right.HasGap() ? right.dpp : 0;
}

std::int64_t VComplexJoint::GetIndex() const
{
    // Frames 100 and 105 give 102. A caller must test for -1 before using the result as an
    // unsigned frame number.
    if (left.HasGap() && right.HasGap())
        return (left.gap.index + right.gap.index) / 2;
    if (left.HasGap())
        return left.gap.index;
    return right.HasGap() ? right.gap.index : -1;
}

std::wstring VComplexJointList::GetErrorText() const
{
    return errorText.empty() ? L"Ошибка при загрузке комплексной оценки стыка" : errorText;
}

// Records are appended to storedRecords, not put in place of what it holds. The field offsets used
// here are repeated in Save, and both must change together.
bool VComplexJointList::LoadStoredRecords(VBaseDataFile& file)
{
    VDataBlock block;
    if (!block.LoadByType(file, ComplexJointBlockType, VPayloadUse::InPlace))
    {
        errorText = L"В файле отсутствует комплексная оценка стыка";
        return false;
    }
    // Only records that lie wholly in the payload are read; a record size other than the stored one is a
    // damaged block.
    const std::uint64_t count = block.GetRecordCount();
    // Dividing the length instead of multiplying the count avoids an overflow with a huge count. A
    // payload of 300 bytes has room for 300 / 128 = 2 records, so a count of 3 makes the block
    // incomplete and none is read.
    const bool complete = block.GetData() != nullptr && block.GetRecordSize() == VComplexJointRecord::SIZE &&
                          count <= block.GetDataLength() / VComplexJointRecord::SIZE;
    const std::uint64_t n = complete ? count : 0;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const std::uint8_t* r = block.GetData() + i * VComplexJointRecord::SIZE;
        if (le::U32(r) != VComplexJointRecord::TAG)
        {
            storedRecords.clear();
            errorText = L"Ошибка чтения записи комплексной оценки стыка";
            return false;
        }
        VComplexJointRecord record;
        record.dpp = le::U32(r + 4);
        record.crossTieType = le::I32(r + 8);
        for (std::size_t s = 0; s < 2; ++s)
        {
            record.jointKind[s] = le::I32(r + 12 + 4 * s);
            record.fasteningKind[s] = le::I32(r + 20 + 4 * s);
            record.jointBarKind[s] = le::I32(r + 28 + 4 * s);
            record.verticalStep[s] = le::F32(r + 36 + 8 * s);
            record.horizontalStep[s] = le::F32(r + 40 + 8 * s);
        }
        storedRecords.push_back(record);
    }
    // A block that announces no records is no failure: the list stays as it was and the read
    // succeeds.
    if (!complete && count != 0)
    {
        storedRecords.clear();
        errorText = L"Ошибка чтения записи комплексной оценки стыка";
        return false;
    }
    return true;
}

bool VComplexJointList::Save(VBaseDataFile& file)
{
    std::vector<VComplexJointRecord> records;
    // The else below belongs to this test, not to the loop. Without evaluated joints the stored
    // records are written back, so saving a ride that was loaded but not evaluated keeps its data.
    if (!joints.empty())
        for (const VComplexJoint& joint : joints)
        {
            VComplexJointRecord record;
            record.dpp = joint.GetDpp();
            record.crossTieType = joint.GetCrossTieType();
            for (const std::int32_t side : {-1, 1})
            {
                const std::size_t s = SideSlot(side);
                const VJointSide& part = joint.GetSide(side);
                // The kinds of a side without a gap stay JOINT_NO_VALUE, which TakeStoredValues
                // later skips; the steps after this block are taken from either side.
                if (joint.HasSide(side))
                {
                    record.jointKind[s] = part.jointKind;
                    record.fasteningKind[s] = part.fasteningKind;
                    record.jointBarKind[s] = part.jointBarKind;
                }
                record.verticalStep[s] = part.verticalStep;
                record.horizontalStep[s] = part.horizontalStep;
            }
            records.push_back(record);
        }
    else
        records.assign(storedRecords.begin(), storedRecords.end());
    if (records.empty())
    {
        errorText = L"Список стыков пуст";
        return false;
    }
    VDataBlock block;
    if (!block.Create(ComplexJointBlockType, VElementType::UserDefined, records.size() * VComplexJointRecord::SIZE,
                      records.size(), VComplexJointRecord::SIZE, 0, VBlockLayout::Records, VBlockCompression::Plain))
    {
        errorText = block.GetStatusText();
        return false;
    }
    std::uint64_t position = 0;
    for (const VComplexJointRecord& record : records)
    {
        // The zero fill matters: the last field, the right horizontal step, starts at 40 + 8 = 48
        // and ends at 52, so bytes 52 to 127 go out as zeros.
        std::array<std::uint8_t, VComplexJointRecord::SIZE> bytes{};
        le::Store<std::uint32_t>(bytes.data(), VComplexJointRecord::TAG);
        le::Store<std::uint32_t>(bytes.data() + 4, record.dpp);
        le::Store<std::int32_t>(bytes.data() + 8, record.crossTieType);
        for (std::size_t s = 0; s < 2; ++s)
        {
            le::Store<std::int32_t>(bytes.data() + 12 + 4 * s, record.jointKind[s]);
            le::Store<std::int32_t>(bytes.data() + 20 + 4 * s, record.fasteningKind[s]);
            le::Store<std::int32_t>(bytes.data() + 28 + 4 * s, record.jointBarKind[s]);
            le::Store<float>(bytes.data() + 36 + 8 * s, record.verticalStep[s]);
            le::Store<float>(bytes.data() + 40 + 8 * s, record.horizontalStep[s]);
        }
        block.WriteBytes(bytes.data(), bytes.size(), position);
    }
    if (!block.Write(file))
    {
        errorText = block.GetStatusText().empty() ? L"Не удалось записать блок в файл" : block.GetStatusText();
        return false;
    }
    return true;
}

// Each joint is carried over by position: its frame in the source gives a coordinate, and that
// coordinate gives the frame in the target. Joints with no valid source frame are left out, and a
// target without coordinates gives an empty list.
bool VComplexJointList::CopyJoints(const VComplexJointList& source, const VAbsCoordData& sourceCoords,
                                   const VAbsCoordData& coords)
{
    joints.clear();
    errorText.clear();
    if (coords.GetCount() == 0)
        return true;
    for (const VComplexJoint& joint : source.joints)
    {
        const std::int64_t i = joint.GetIndex();
        if (i < 0 || static_cast<std::uint64_t>(i) >= sourceCoords.GetCount())
            continue;
        const double x = sourceCoords.GetItem(static_cast<std::uint64_t>(i));
        if (x < coords.GetItem(0) || x >= coords.GetLast())
            continue;
        const auto target = static_cast<std::int64_t>(coords.FindIndex(x, VClamp::On));
        VComplexJoint copy = joint;
        for (const std::int32_t side : {-1, 1})
        {
            // Both sides get the one target frame, even if they differed before: sides at 100 and
            // 104 are looked up as 102, and if that becomes 40, both hold 40 and GetIndex returns
            // 40. The defect records move along, since MergeDefects compares their index. A side
            // without a gap stays so, as that depends on the gap's value.
            copy.GetSide(side).gap.index = target;
            copy.GetSideResult(side).index = target;
        }
        joints.push_back(copy);
    }
    return true;
}

bool VComplexJointList::CopyStoredRecords(const VComplexJointList& source, std::uint32_t first, std::uint32_t last)
{
    // Emptying the joints makes Save write the stored records. The matching records are appended
    // to those already held, so ranges from several sources can be gathered by repeated calls.
    joints.clear();
    errorText.clear();
    for (const VComplexJointRecord& record : source.storedRecords)
        if (record.dpp >= first && record.dpp <= last)
            storedRecords.push_back(record);
    return true;
}

std::vector<VJointDefects> VComplexJointList::CollectDefects() const
{
    std::vector<VJointDefects> defects;
    for (const VComplexJoint& joint : joints)
        for (const std::int32_t side : {-1, 1})
            if (joint.HasSide(side))
                defects.push_back(joint.GetSideResult(side));
    return defects;
}

void VComplexJointList::MergeDefects(const std::vector<VJointDefects>& defects)
{
    for (VComplexJoint& joint : joints)
        for (const std::int32_t side : {-1, 1})
        {
            if (!joint.HasSide(side))
                continue;
            // The whole record is replaced, but its index and side equal the old ones, so a later
            // record for the same side still matches and overrides it.
            VJointDefects& own = joint.GetSideResult(side);
            for (const VJointDefects& record : defects)
                if (record.index == own.index && record.side == own.side)
                    own = record;
        }
}

namespace
{
// A joint within the detection range of the coordinate that the test accepts. The joints are in coordinate order:
// only those from coord - range on are looked at.
template <typename Test> bool AnyJointNear(const std::deque<VComplexJoint>& joints, double coord, Test test)
{
    const double range = DetectionRange();
    // The binary search skips the joints before the window and the loop ends at its far edge. With
    // a range of 5 and a coordinate of 100 it starts at 95 and stops at 105; a joint at exactly 95
    // is visited but fails the strict distance test.
    auto joint = std::lower_bound(joints.begin(), joints.end(), coord - range,
                                  [](const VComplexJoint& j, double x) { return j.GetCoord() < x; });
    for (; joint != joints.end() && joint->GetCoord() < coord + range; ++joint)
        if (std::fabs(coord - joint->GetCoord()) < range && test(*joint))
            return true;
    return false;
}
} // namespace

bool VComplexJointList::HasJointNear(double coord) const
{
    return AnyJointNear(joints, coord, [](const VComplexJoint&) { return true; });
}

bool VComplexJointList::HasJointOfKindNear(double coord, std::int32_t side) const
{
    return AnyJointNear(joints, coord,
                        [side](const VComplexJoint& joint) { return joint.GetSide(side).jointKind == 2; });
}

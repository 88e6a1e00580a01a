#pragma once

// The complex evaluation of a rail joint: both rail sides of the joint as the ride measured them, the
// hand-entered defect counts of each side, the pit and gap oversteps found at the joint, the under-car
// pictures of both rails, the joint's way and passport coordinates and the permitted speeds there.
// Sides are -1 (left rail) and 1 (right rail); any other value is the right rail.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "baselib/types/VPicture.h"
#include "baselib/types/VSpeeds.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/joints/VJointDefects.h"
#include "calclib/joints/VJointSide.h"
#include "calclib/overstep/VOverstepAnalysis.h"

class VAbsCoordData;
class VAprinfo;
class VBaseDataFile;

// The names of the kinds of a joint side and of the passport's sleepers; "Некорректное значение" for a code of
// no name.
std::wstring GetFasteningTypeName(std::int32_t code);
std::wstring GetSleeperTypeName(std::int32_t code);
std::wstring GetJointKindName(std::int32_t kind);
std::wstring GetJointBarKindName(std::int32_t kind);

// A kind value of a side without a gap in the stored record.
inline constexpr std::int32_t JOINT_NO_VALUE = 12345678;

// The stored part of the evaluation of one joint, found again by the joint's odometer count: 128 bytes of the
// ride file's COMPLEX_JOINTS block.
struct VComplexJointRecord
{
    static constexpr std::uint32_t TAG = 0xABECAE08;
    static constexpr std::size_t SIZE = 128;

    std::uint32_t dpp = 0;
    std::int32_t crossTieType = 2;
    // Left, right; JOINT_NO_VALUE for a side without a gap.
    std::array<std::int32_t, 2> jointKind{JOINT_NO_VALUE, JOINT_NO_VALUE};
    std::array<std::int32_t, 2> fasteningKind{JOINT_NO_VALUE, JOINT_NO_VALUE};
    std::array<std::int32_t, 2> jointBarKind{JOINT_NO_VALUE, JOINT_NO_VALUE};
    std::array<float, 2> verticalStep{-1, -1};
    std::array<float, 2> horizontalStep{-1, -1};
};

class VComplexJoint
{
public:
    // Copies both sides (at least one of them has a gap) and binds the defect record of each side that has one.
    VComplexJoint(const VJointSide& left, const VJointSide& right);
    // The same after the way coordinate, speeds, insulating kind, passport joint and sleeper type of the
    // passport at the joint (FillFromAprinfo).
    VComplexJoint(const VJointSide& left, const VJointSide& right, const VAprinfo& aprinfo);
    void FillFromAprinfo(const VAprinfo& aprinfo);

    const VJointSide& GetSide(std::int32_t side) const { return side == -1 ? left : right; }
    VJointSide& GetSide(std::int32_t side) { return side == -1 ? left : right; }
    const VJointDefects& GetSideResult(std::int32_t side) const { return side == -1 ? leftDefects : rightDefects; }
    VJointDefects& GetSideResult(std::int32_t side) { return side == -1 ? leftDefects : rightDefects; }

    // The side has a gap: its value is not negative.
    bool HasSide(std::int32_t side) const { return GetSide(side).HasGap(); }
    float GetMeasuredGap(std::int32_t side) const { return GetSide(side).gap.GetValue(); }
    // The step of the side when it has a gap, else -1.
    double GetVerticalStep(std::int32_t side) const;
    double GetHorizontalStep(std::int32_t side) const;

    // The pit overstep of the side at the joint. The getters throw std::out_of_range without one.
    bool HasEvaluation(std::int32_t side) const { return pits.contains(Key(side)); }
    const VOverstepAnalysis& GetEvaluation(std::int32_t side) const;
    // Its value, 0 without one.
    double GetPitValue(std::int32_t side) const;
    // The gap overstep of the side at the joint.
    bool HasMark(std::int32_t side) const { return gaps.contains(Key(side)); }
    const VOverstepAnalysis& GetGapEvaluation(std::int32_t side) const;
    // The gap overstep's value; else the measured gap rounded to whole millimetres of a side with a sound gap;
    // else -1.
    double GetGapValue(std::int32_t side) const;
    bool HasGapValue(std::int32_t side) const;
    // Without a gap overstep: a faulty measured gap. With one: excluded unless its reason re-includes it
    // ("DEFERRED_UNEXCLUSION"), or corrected as deleted or as lying on a switch.
    bool IsGapExcluded(std::int32_t side) const;
    // Marks the side's gap overstep for exclusion or re-inclusion once the evaluation is accepted;
    // std::out_of_range without one.
    void SetGapDeferredExclusion(std::int32_t side, bool exclude);
    void SetGapFaulty(std::int32_t side, bool faulty) { GetSide(side).faulty = faulty; }
    // A copy of the record becomes the side's overstep unless the side has one already.
    void SetPitEvaluation(const VOverstepAnalysis& record, std::int32_t side);
    void SetGapEvaluation(const VOverstepAnalysis& record, std::int32_t side);

    // The joint-bar flag of the operator's mark at the side's frame; SetJointBarMark keeps a flag there is.
    bool HasJointBarMark(std::int32_t side) const { return jointBarMarks.contains(Key(side)); }
    bool GetJointBarMark(std::int32_t side) const;
    void SetJointBarMark(bool flag, std::int32_t side) { jointBarMarks.try_emplace(Key(side), flag); }

    bool HasPicture(std::int32_t side) const { return pictures.contains(Key(side)); }
    const VPicture& GetPicture(std::int32_t side) const;
    // Replaces a picture the side has.
    void SetPicture(const VPicture& picture, std::int32_t side) { pictures[Key(side)] = picture; }
    void RemovePicture(std::int32_t side) { pictures.erase(Key(side)); }

    // The greatest of the joint's speeds lowered, category by category, by the restriction speeds of the side's
    // gap overstep and then of its pit overstep; -1 when a category is unrestricted.
    std::int32_t GetSpeedLimit(std::int32_t side) const;
    // The oversteps lower the joint's greatest speed.
    bool HasSpeedLimit(std::int32_t side) const;

    // The mean of both sides' coordinates when both have a gap, else that of the side with one, else 0.
    double GetCoord() const;
    // The smaller odometer count of two sides with gaps, else that of the side with one, else 0.
    std::uint32_t GetDpp() const;
    // The mean frame index of two sides with gaps (integer division), else that of the side with one, else -1.
    std::int64_t GetIndex() const;

    const VWayCoord& GetWayCoord() const { return wayCoord; }
    // The way coordinate of the passport's insulating joint near this one; both zero without one.
    const VWayCoord& GetAprCoord() const { return aprCoord; }
    const VSpeeds& GetSpeeds() const { return speeds; }
    std::int32_t GetCrossTieType() const { return crossTieType; }
    void SetCrossTieType(std::int32_t code) { crossTieType = code; }

    VWayCoord wayCoord;
    VWayCoord aprCoord;
    VSpeeds speeds;

private:
    static std::int32_t Key(std::int32_t side) { return side == -1 ? -1 : 1; }

    VJointSide left;
    VJointSide right;
    VJointDefects leftDefects;
    VJointDefects rightDefects;
    std::map<std::int32_t, boost::shared_ptr<VOverstepAnalysis>> pits;
    std::map<std::int32_t, boost::shared_ptr<VOverstepAnalysis>> gaps;
    std::map<std::int32_t, VPicture> pictures;
    std::map<std::int32_t, bool> jointBarMarks;
    std::int32_t crossTieType = 2;
};

// The joints of a ride (COMPLEX_JOINTS), ordered by their coordinates.
class VComplexJointList
{
public:
    std::size_t GetCount() const { return joints.size(); }
    // std::out_of_range when i is not below the count.
    const VComplexJoint& GetJoint(std::size_t i) const { return joints.at(i); }
    VComplexJoint& GetJoint(std::size_t i) { return joints.at(i); }
    void Add(const VComplexJoint& joint) { joints.push_back(joint); }
    // The reason of the last failure, "Ошибка при загрузке комплексной оценки стыка" when none was given.
    std::wstring GetErrorText() const;

    // The records of the stored block read from the ride file: false, the error text set, without the block;
    // at a record of another tag the records are emptied and the read fails.
    bool LoadStoredRecords(VBaseDataFile& file);
    // The block of one record per joint, else of the stored records as they are; false, nothing written, when
    // both are empty ("Список стыков пуст") or the block cannot be written.
    bool Save(VBaseDataFile& file);
    // The joints of the source whose coordinate lies within [first, last) of the target ride, moved onto the
    // target's frames. Always true.
    bool CopyJoints(const VComplexJointList& source, const VAbsCoordData& sourceCoords, const VAbsCoordData& coords);
    // The stored records of the source whose odometer count lies in [first, last]. Always true.
    bool CopyStoredRecords(const VComplexJointList& source, std::uint32_t first, std::uint32_t last);
    // The defect records of the measured sides, joint by joint, left before right.
    std::vector<VJointDefects> CollectDefects() const;
    // Each defect record bound to a measured side gives that side its counts; the last one wins.
    void MergeDefects(const std::vector<VJointDefects>& defects);
    // A joint within JOINT_DETECTION_RANGE of the coordinate; one welded on the side. The
    // joints must be in coordinate order, as the evaluation and the copies leave them.
    bool HasJointNear(double coord) const;
    bool HasJointOfKindNear(double coord, std::int32_t side) const;

    std::deque<VComplexJointRecord> storedRecords;
    std::deque<VComplexJoint> joints;
    std::wstring errorText;
};

class VDataSet;

// Reads the stored records of the ride's COMPLEX_JOINTS block into the data set's joint list.
bool LoadComplexJointEvaluation(VDataSet& dataSet);
// Builds the joints of the ride from its gap lists, with the pit and gap oversteps, joint-bar marks, steps and
// pictures at each joint and the stored values of its record. The data set has loaded the inputs.
bool EvaluateComplexJoints(VDataSet& dataSet);

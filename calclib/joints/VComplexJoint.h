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

#include <boost/shared_ptr.hpp>

#include "baselib/types/VPicture.h"
#include "baselib/types/VSpeeds.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/correction/VOverstepAnalysis.h"
#include "calclib/joints/VJointDefects.h"
#include "calclib/joints/VJointSide.h"

class VComplexJoint
{
public:
    // Copies both sides (at least one of them has a gap) and binds the defect record of each side that has one.
    VComplexJoint(const VJointSide& left, const VJointSide& right);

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
    // A copy of the record becomes the side's overstep unless the side has one already.
    void SetPitEvaluation(const VOverstepAnalysis& record, std::int32_t side);
    void SetGapEvaluation(const VOverstepAnalysis& record, std::int32_t side);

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

    std::deque<VComplexJoint> joints;
    std::wstring errorText;
};

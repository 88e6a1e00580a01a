#include "calclib/joints/VComplexJoint.h"

#include <stdexcept>

namespace
{
template <class Map> const auto& FindSide(const Map& map, std::int32_t side)
{
    const auto found = map.find(side);
    if (found == map.end())
        throw std::out_of_range("invalid map<K, T> key");
    return found->second;
}
} // namespace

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

void VComplexJoint::SetPitEvaluation(const VOverstepAnalysis& record, std::int32_t side)
{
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
    if (left.HasGap() && right.HasGap())
        return (left.coord + right.coord) / 2;
    if (left.HasGap())
        return left.coord;
    return right.HasGap() ? right.coord : 0.0;
}

std::uint32_t VComplexJoint::GetDpp() const
{
    if (left.HasGap() && right.HasGap())
        return std::min(left.dpp, right.dpp);
    if (left.HasGap())
        return left.dpp;
    return right.HasGap() ? right.dpp : 0;
}

std::int64_t VComplexJoint::GetIndex() const
{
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

#pragma once

// Extra parameters of the ride itself: the horizontal and vertical car-body accelerations on lines faster than
// 140 km/h, and the irregularities of the longitudinal profile. No degree, no penalty points.

#include <cstdint>

#include "baselib/types/VSpeeds.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepCondition.h"
#include "calclib/signal/VExcess.h"

class VAprinfo;

inline constexpr std::uint32_t ACCELERATION_HORIZONTAL_TYPE = 20100;
inline constexpr std::uint32_t ACCELERATION_VERTICAL_TYPE = 20101;
inline constexpr std::uint32_t JAGGY_PROFILE_TYPE = 90;

// The greatest speed is set and above 140 km/h and the amplitude above 0.2.
class VAccelerationCondition : public VOverstepCondition
{
public:
    explicit VAccelerationCondition(const VSpeeds& speeds) : speeds(speeds) {}
    bool Test(double value, double length) const override;

private:
    VSpeeds speeds;
};

class VAccelerationHorizontalCondition : public VAccelerationCondition
{
public:
    using VAccelerationCondition::VAccelerationCondition;
};

class VAccelerationVerticalCondition : public VAccelerationCondition
{
public:
    using VAccelerationCondition::VAccelerationCondition;
};

// Both accelerations; the classes below differ in the type code only.
class VAccelerationOverstep : public VBasicOverstep
{
public:
    int GetGroup() const override;
    // As the base without the coordinate in brackets.
    std::wstring GetDescription() const override;
    std::wstring GetDegreeText() const override;
    std::wstring GetNoteText() const override;

protected:
    // candidate: the acceleration points with the accompanying irregularity points as companions.
    VAccelerationOverstep(const VExcess& candidate, std::uint32_t typeCode, const VOverstepSituation& situation);
    // The light form of the stored parameters: position and values only.
    VAccelerationOverstep(const VPointSequence& points, std::uint32_t typeCode, const VAprinfo& aprinfo);

private:
    void SetValues();
};

class VAccelerationHorizontalOverstep : public VAccelerationOverstep
{
public:
    VAccelerationHorizontalOverstep(const VExcess& candidate, const VOverstepSituation& situation)
        : VAccelerationOverstep(candidate, ACCELERATION_HORIZONTAL_TYPE, situation)
    {
    }
    VAccelerationHorizontalOverstep(const VPointSequence& points, const VAprinfo& aprinfo)
        : VAccelerationOverstep(points, ACCELERATION_HORIZONTAL_TYPE, aprinfo)
    {
    }
};

class VAccelerationVerticalOverstep : public VAccelerationOverstep
{
public:
    VAccelerationVerticalOverstep(const VExcess& candidate, const VOverstepSituation& situation)
        : VAccelerationOverstep(candidate, ACCELERATION_VERTICAL_TYPE, situation)
    {
    }
    VAccelerationVerticalOverstep(const VPointSequence& points, const VAprinfo& aprinfo)
        : VAccelerationOverstep(points, ACCELERATION_VERTICAL_TYPE, aprinfo)
    {
    }
};

// kind 2 the upper limit, 1 the lower limit: the rounded value exceeds 60 or 50 mm at greatest speeds 61 to
// 100 km/h, 50 or 40 mm at 101 to 250 km/h; any other kind 40 mm at 61 to 100 km/h only.
class VJaggyProfileCondition : public VOverstepCondition
{
public:
    VJaggyProfileCondition(std::int32_t kind, const VSpeeds& speeds) : kind(kind), speeds(speeds) {}
    bool Test(double value, double length) const override;

private:
    std::int32_t kind;
    VSpeeds speeds;
};

class VProfileOverstep : public VBasicOverstep
{
public:
    // points: the candidate's points; first and last its bounding points.
    VProfileOverstep(const VPointSequence& points, const VPoint& first, const VPoint& last,
                     const VOverstepSituation& situation);

    // 4 above the upper limit, 3 above the lower, 0 otherwise or excluded.
    int GetSeverityClass() const override;
    int GetGroup() const override;
    std::wstring GetDegreeText() const override;
    std::wstring GetPenaltyText() const override;
    bool IsShown() const override;
    bool IsShownInReport() const override;
};

#pragma once

// Restrictions that arise from several oversteps within a stretch rather than from one: К100 and К60 (lowered to
// 60 km/h) and 3Ст (lowered while the members' amounts of degree 3 and 4 reach 6 above 60 km/h, or 3 at 60 km/h
// and below). Each keeps a copy of the member list its detector gathered.

#include <cstdint>
#include <deque>
#include <string>

#include "baselib/types/VSpeeds.h"
#include "calclib/overstep/VBasicOverstep.h"

inline constexpr std::uint32_t K100_TYPE = 54;
inline constexpr std::uint32_t K60_TYPE = 55;
inline constexpr std::uint32_t D3_TYPE = 81;

class VGroupRestrictionOverstep : public VBasicOverstep
{
public:
    int GetGroup() const override;
    // "%0.0f" of the amounts of all members.
    std::wstring GetAmountText() const override;
    std::wstring GetPositionText() const override;
    std::wstring GetDegreeText() const override;
    std::wstring GetValueText() const override;
    std::wstring GetLengthText() const override;

    const std::deque<VBasicOverstepPtr>& GetMembers() const { return members; }

protected:
    // From the first to the last member's coordinate, at the larger end less 1 m, with the speeds over the range
    // and the restriction equal to them. members: at least one, in the detector's order.
    VGroupRestrictionOverstep(const std::deque<VBasicOverstepPtr>& members, std::uint32_t kind,
                              const VOverstepSituation& situation);
    // After the restriction loop: the movement direction and the car orientation.
    void Finish(const VOverstepSituation& situation);

    std::deque<VBasicOverstepPtr> members;
};

class VK100Overstep : public VGroupRestrictionOverstep
{
public:
    VK100Overstep(const std::deque<VBasicOverstepPtr>& members, const VOverstepSituation& situation);
};

class VK60Overstep : public VGroupRestrictionOverstep
{
public:
    VK60Overstep(const std::deque<VBasicOverstepPtr>& members, const VOverstepSituation& situation);
};

class VD3Overstep : public VGroupRestrictionOverstep
{
public:
    VD3Overstep(const std::deque<VBasicOverstepPtr>& members, const VOverstepSituation& situation);

    // The amounts of the members that are of degree 3 or 4 at the speeds by their family's condition.
    int GetDegreeThreeSum(const VSpeeds& speeds) const;
};

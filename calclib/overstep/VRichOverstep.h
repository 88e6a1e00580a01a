#pragma once

// Riches (рихтовки): alignment irregularities of one rail in plan. The detector tries the degrees 4 down to 0
// with VRichCondition and builds a VRichOverstep with the first that holds; the overstep then works out its
// reference rail, restriction, hot-season and switch rules, comments and penalty points.

#include <cstdint>

#include "baselib/types/VSpeeds.h"
#include "calclib/norms/DegreeNormModel.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepCondition.h"

// Rich of the reference rail ("Р"), of the other rail ("Рнр"), and at a switch ("Рст").
inline constexpr std::uint32_t RICH_TYPE = 13;
inline constexpr std::uint32_t RICH_OTHER_RAIL_TYPE = 14;
inline constexpr std::uint32_t RICH_SWITCH_TYPE = 92;

// The rich band of the degree for the speeds and the length. Value in mm, rounded by RoundOverstepValue.
class VRichCondition : public VOverstepCondition
{
public:
    VRichCondition(VDegree degree, const VSpeeds& speeds) : degree(degree), speeds(speeds) {}
    bool Test(double value, double length) const override;

private:
    VDegree degree;
    VSpeeds speeds;
};

// Whether a rich keeps lowering a running-in restriction at the speeds; the length is not used.
class VRichConditionTestRun : public VOverstepCondition
{
public:
    VRichConditionTestRun(const VSpeeds& speeds, std::int32_t testRunKind) : speeds(speeds), testRunKind(testRunKind) {}
    bool Test(double value, double length) const override;

private:
    VSpeeds speeds;
    std::int32_t testRunKind;
};

class VRichOverstep : public VBasicOverstep
{
public:
    // value and length as the detector rounded them; side -1 left, 1 right; degree 0 to 4.
    VRichOverstep(const VWave& wave, double value, double length, std::int32_t side, std::size_t degree,
                  const VOverstepSituation& situation);

    int GetGroup() const override;
    int GetPenalty() const override;
    // Only another rich; one whose wave slopes the same way against the plan zero line counts within 1 m, one
    // sloping the other way within the distance.
    bool IsWithin(const VBasicOverstep& other, double distance) const override;
    // Whole metres.
    std::wstring GetLengthText() const override;

    // Units of the value per metre, against the plan zero line.
    double GetSlope() const { return slope; }

private:
    void ApplyRulesCP617(const VOverstepSituation& situation);
    void ApplyRulesOther(const VOverstepSituation& situation);
    // Kind 92 when the option ENABLE_RST_BOTH_SIDES_DETECTION is "Да", else "стр." and the exclusion.
    void TakeSwitchOnEitherSide();
    bool IsOnHotRail(const VOverstepSituation& situation) const;

    double slope = 0;
};

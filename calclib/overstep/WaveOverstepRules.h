#pragma once

// What the pit, rich and distortion oversteps share beyond their position from a wave: the running-in step, the
// running-in line tables of the rich and distortion families, and the radius that their penalty checks log.

#include <cstddef>
#include <cstdint>
#include <span>

#include "baselib/types/VSpeeds.h"
#include "calclib/norms/DegreeNormModel.h"
#include "calclib/overstep/OverstepSpeeds.h"

// km/h that one running-in step takes off the greatest speed.
inline constexpr std::int32_t TEST_RUN_STEP = 5;

// The greatest speed of the set is set and above 0.
bool MaxSpeedAboveZero(const VSpeeds& speeds);
// The curve radius as the penalty check logs it; 0 for a radius that is no integer.
int PenaltyCheckRadius(double radius);
// Close to the next degree: the value above the point three quarters up the band, rounded half up.
bool AboveBandThreeQuarters(double value, const VNormInterval& band);
// The bridge speed limit of an artificial structure: the restriction steps down until its greatest speed is set
// and no higher than the limit; an unset limit leaves it alone.
void StepDownToBridgeLimit(VSpeeds& restriction, VSpeed limit);

// One line of a running-in rule: the greatest speed above speedAbove (no speed test when -1) and the value
// rounded half up above threshold (at least threshold when inclusive). A total line has no value test and holds
// only with the developer switch TEST_RUN_TOTAL_RESTRICT.
struct VTestRunLine
{
    std::int32_t speedAbove = -1;
    double threshold = 0;
    bool inclusive = false;
    bool total = false;
};

// The running-in rules of one family: the ЦДИ-436/р rule (any test-run kind) and the rules of kinds 1 and 3, 2
// and 4 under the other instructions.
struct VTestRunRules
{
    std::span<const VTestRunLine> cdi436;
    std::span<const VTestRunLine> kinds13;
    std::span<const VTestRunLine> kind2;
    std::span<const VTestRunLine> kind4;
};

// True when a line of the rule for the instruction in force and the kind holds; false without a passenger or
// freight speed, and outside ЦДИ-436/р for kinds other than 1 to 4.
bool TestRunRulesHold(const VTestRunRules& rules, const VSpeeds& speeds, std::int32_t kind, double value);

// ЦП-617 running-in: the temporary speeds lowered by TEST_RUN_STEP while the running-in condition that makeTestRun
// builds for them holds; the restriction takes them when they differ from the temporary speeds.
template <class MakeTestRun>
void LowerTestRunSpeedsCP617(VSpeeds& restriction, const VSpeeds& temp, double value, double length,
                             MakeTestRun makeTestRun)
{
    VSpeeds lowered = temp;
    while (MaxSpeedAboveZero(lowered) && makeTestRun(lowered).Test(value, length))
        lowered.ReduceAll(TEST_RUN_STEP);
    if (VSpeeds::Differs(lowered, temp))
        restriction = lowered;
}

// A restriction steps down while the band of degree 4 of the family's Condition still holds for it.
template <class Condition> void StepDownWhileDegree4(VSpeeds& restriction, double value, double length)
{
    StepDownWhile(restriction,
                  [&](const VSpeeds& s) { return MaxSpeedAboveZero(s) && Condition(4, s).Test(value, length); });
}

// On an artificial structure: a restriction of degree 3 or 4 steps down while the band of degree 3 or 4 of the
// family's Condition still holds for it.
template <class Condition>
void StepDownOnArtificialStructure(VSpeeds& restriction, std::size_t degree, double value, double length)
{
    if (degree != 3 && degree != 4)
        return;
    StepDownWhile(restriction,
                  [&](const VSpeeds& s) {
                      return MaxSpeedAboveZero(s) &&
                             (Condition(3, s).Test(value, length) || Condition(4, s).Test(value, length));
                  });
}

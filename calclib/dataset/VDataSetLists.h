#pragma once

// The situation, profile and list members of a ride data set: the sideway list, the two curve lists and their
// plan element lists, the line marks, the profile marks with their slope lists, the ideal plans, the overstep lists of
// the profile, the sleeper list and the rail creep list. The data set holds one of these and hands its members out
// by code.

#include <cstdint>
#include <map>

#include "calclib/dataset/VIdealPlan.h"
#include "calclib/dataset/VRailMovement.h"
#include "calclib/joints/VRails.h"
#include "calclib/profile/VJaggyProfile.h"
#include "calclib/profile/VProfileMarkList.h"
#include "calclib/profile/VSlopeList.h"
#include "calclib/profile/VZeroLine.h"
#include "calclib/signal/VBallast.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VLineMarkList.h"
#include "calclib/situation/VPlanElemList.h"
#include "calclib/situation/VSidewayList.h"

// "Некорректный код параметра" with "(code)": a list getter by code given a code that names none of its lists.
[[noreturn]] void ThrowBadListCode(std::int32_t code);

// The sleepers of a ride with the ballast around each (SLEEPER_LIST).
struct VSleeperList
{
    std::vector<VSleeperRecord> records;
    bool loaded = false;
    std::wstring message;
};

struct VDataSetLists
{
    VSidewayList sideways;
    VCurveList curveMarks;
    VCurveList modelCurves;
    VPlanElemList planElems;
    VPlanElemList modelPlanElems;
    VLineMarkList lineMarks;
    VLineList lines;
    VProfileMarkList profileMarks;
    // PROFILE_SLOPE_ELEMENT to PROFILE_SLOPE_FICTION by code.
    std::map<std::int32_t, VSlopeList> slopes{{104, {}}, {105, {}}, {106, {}}, {107, {}}, {108, {}}};
    VProfileOverstepList jaggyProfileOversteps;
    VProfileOverstepList accelerationVerticalOversteps;
    VIdealPlan idealPlan{false};
    VIdealPlan modelIdealPlan{true};
    // The companion plan elements of each kind, rebuilt from the marks when they change, and the ideal plans
    // computed from them.
    VPlanElemList companionPlanElems;
    VPlanElemList companionModelPlanElems;
    VIdealPlan companionIdealPlan{false};
    VIdealPlan companionModelIdealPlan{true};
    // ZEROLINE_PLAN to ZEROLINE_RICH_RIGHT by code.
    std::map<std::int32_t, VZeroLine> zeroLines{{223, {}}, {224, {}}, {225, {}}, {226, {}}};
    VSleeperList sleepers;
    VRailMovementList railMovement;
    VRailList railsLeft;
    VRailList railsRight;
};

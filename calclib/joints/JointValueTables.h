#pragma once

// The texts of the codes that the complex evaluation of a rail joint records for each thread: the choice lists of
// the joint property grids and of the choice dialog, in the order the user sees them (not always the order of the
// codes). Built once, before any window exists, and never changed.

#include <cstdint>
#include <string>
#include <vector>

struct VJointValue
{
    std::int32_t code;
    std::wstring text;
};
using VJointValueTable = std::vector<VJointValue>;

// broken_bootstraps
extern const VJointValueTable JointBarDefectValues;
// lost_bolts
extern const VJointValueTable MissingBoltValues;
// ballast_splash
extern const VJointValueTable BallastSplashValues;
// rotated_joints
extern const VJointValueTable TurnedSleeperValues;
// insuff_excess_ballast
extern const VJointValueTable BallastAmountValues;
// snow_joint, deformed_head and diff_elasticity
extern const VJointValueTable DefectPresenceValues;
// gap_type
extern const VJointValueTable JointKindValues;
// overlay_type
extern const VJointValueTable JointBarKindValues;
// brace_type
extern const VJointValueTable FasteningKindValues;
// crosstie_type
extern const VJointValueTable SleeperKindValues;

// The text of the code in the table; "Некорректное значение" for a code it does not hold.
std::wstring JointValueText(const VJointValueTable& table, std::int32_t code);

#pragma once

// The developer settings of the repair evaluation, read once from the ".debug" file.

#include "baselib/settings/VDebugSetting.h"

// How profile elements are given to a kilometre (see SlopesInRange).
DECLARE_DEBUG_SETTING(SLOPE_COORDINATE_POLICY, int, 1, VDebugFile::Debug);
// The curve oversteps count in the scores of a repair.
DECLARE_DEBUG_SETTING(APPLY_CURVES_AT_REPAIR, bool, true, VDebugFile::Debug);

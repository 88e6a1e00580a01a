#pragma once

// The order check of the decoded frames before they are released to the chain: the absolute coordinate must not
// go back against the ride's direction from one frame to the next. Of the two frames around a step back, the one
// out of order is removed and the good one stays: the frames that follow tell a run ahead of the stream (a spike)
// from a run behind it (a dip). The collector checks its frames with it before it releases them.

#include <deque>

#include "baselib/settings/VDebugSetting.h"
#include "kesp/acquisition/VKespImportedParameter.h"

// Yes/no, read as an integer: frames out of order are kept.
DECLARE_DEBUG_SETTING(ROLLBACK_IGNORE, bool, false, VDebugFile::KespDebug);

// Removes the frames out of order for the direction (1 the coordinate grows, -1 it falls), logging each at
// warning level; nothing when ROLLBACK_IGNORE is on or the direction is 0. False when fewer than 2 frames are left.
bool RemoveOutOfOrderFrames(std::deque<VKespImportedParameter>& frames, int direction);

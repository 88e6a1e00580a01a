#pragma once

// A run of frame records of the chain (one curve, one level run), in ride order, and its completion by
// mirroring when the start or the end of the ride cuts it.

#include <deque>

#include "calclib/params/VKespParameter.h"

using VFrameRun = std::deque<VKespParameterPtr>;

// Copies of every frame of the run, the first included, reflected about the first frame's coordinate, put in
// front: the run then reads from the farthest copy through the pivot's copy to its own frames.
void CompleteRunAtStart(VFrameRun& run);
// Copies of the frames from the last (the pivot) back to the second, reflected about the last frame's
// coordinate, appended in that order; the first frame is not reflected.
void CompleteRunAtEnd(VFrameRun& run);

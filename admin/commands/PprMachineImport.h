#pragma once

// The PPR machine's own per-frame results, fetched from the PPR server after the ride by the PPR file and frame
// codes of its frames and stored in the ride file: unevenness, steps, LSF codes, ballast arm, sleeper-box depth,
// conicity, rail temperatures and the PPR rail gaps, with the gaps optionally phased against the joint bars the
// operator marked.

#include <chrono>

#include "calclib/joints/VPprClients.h"

class VFileName;
class VProgressInterface;

// Every series is fetched over the whole ride (off the calling thread, each exchange step within the limit) before
// anything is written. A series that comes back short (a failed or refused exchange, logged as such) ends the
// import: it is logged as failed and the ride file is left as it was, so that a half-imported ride never passes for
// an imported one. A series whose elements all equal its first leaves its parameter untouched. With
// SHIFT_ZAZOR_PPR "Да" the gap lists are moved onto the joint-bar marks and the other stored series by the mean of
// those shifts. False, logged, for a ride without frames, a failed fetch or a failed save; errors while the
// connection is built (no server address, no server, no PPR codes in the ride) are raised.
bool ImportPprData(const VFileName& file, VProgressInterface& progress,
                   std::chrono::milliseconds limit = PPR_EXCHANGE_LIMIT);

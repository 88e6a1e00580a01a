#pragma once

// The runs of a large difference of the gauge with and without load (DIFF_WIDTH_OVERSTEP, "Ослабленные
// скрепления") in curves, with the check of the measuring equipment by the mean difference on straights.

#include <cstdint>
#include <functional>
#include <string>

#include "calclib/signal/VOverstepList.h"

class VOverstepSituation;

// The lookups of the gauge difference search at an absolute coordinate.
struct VDiffWidthPlace
{
    // The coordinate lies inside a track-distance (ПЧ) section of the a-priori data.
    std::function<bool(double)> hasPchAt;
    // Curve radius, m, from the marked curves when they are loaded, else from the a-priori curves; 0 or at least
    // 50000 on straight track.
    std::function<double(double)> radiusAt;
};

// The search limits that MAX_DIFF_WIDTH sets: curves of a radius below radiusLimit, runs spanning more than minSpan.
struct VDiffWidthLimits
{
    double radiusLimit = 650;
    double minSpan = 5;
};

// 650 m and 5 m when MAX_DIFF_WIDTH is "-" or "ЦДИ-436/р", else 50000 m and 0 m. The calculation options must
// have been initialised.
VDiffWidthLimits DiffWidthLimits();

class VDiffWidthOverstepList : public VOverstepList
{
public:
    // The mean gauge difference on straights is at most 2 mm.
    bool straight_check_ok = false;
    // The equipment warning; empty otherwise.
    std::wstring message;
};

// Searches the DIFF_WIDTH points (pointAt, 0 .. count - 1) inside track-distance sections on curves of a radius
// below the limit for runs above MAX_DIFF_WIDTH; a run spanning more than the minimum span without a corrupt
// point becomes a VDiffWidthOverstep. A point outside the searched curves ends the open run, and so does the end
// of the data. The mean on straights decides the equipment check, which is logged; with no straight point the
// check has no data and is not passed. Sets the loaded flag; true at once when loaded.
bool LoadDiffWidthOversteps(VDiffWidthOverstepList& list, std::uint64_t count, const VPointAt& pointAt,
                            const VDiffWidthPlace& place, const VDiffWidthLimits& limits,
                            const VOverstepSituation& situation);

// Ballast box filling, shoulder and filling oversteps, and the sleeper list.

#include "calclib/signal/VBallast.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "baselib/numeric/NumericFunctions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/VExcess.h"
#include "calclib/signal/VRangeCondition.h"

namespace
{

// The equal length is what lets callers index the parameter with any point number below n.
bool Usable(const VParameter* p, std::uint64_t n)
{
    return p != nullptr && p->loaded && p->GetCount() == n;
}

// The runs of the values from 0 up to the limit that span more than 1 m; invalid points end a run.
void FindLowRuns(std::uint64_t count, const VPointAt& pointAt, double limit,
                 const std::function<void(const VPointSequence&)>& make)
{
    const VRangeCondition condition(zel::interval<double>(0, limit, true, false), zel::interval<double>(0, DBL_MAX));
    VFindExcess finder;
    auto keep = [&make](const VPointSequence& run)
    {
        // A run of a single point spans nothing and is dropped here, as is one of exactly 1 m.
        if (PointDequeSpan(run) > 1.0)
            make(run);
    };
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const VPoint point = pointAt(i);
        if (point.IsValid())
            finder.PutChecked(point, condition);
        else
            finder.Flush();
        DrainExcesses(finder, keep);
    }
    // A run still open at the last point is closed only by this flush; without it that run would
    // be lost.
    finder.Flush();
    DrainExcesses(finder, keep);
}

// Both ends count, so 10 to 12 averages three points. The unsigned count needs a ≤ b, which the
// callers check first.
double MeanBetween(const VParameter& p, std::uint64_t a, std::uint64_t b)
{
    double sum = 0;
    for (std::uint64_t k = a; k <= b; ++k)
        sum += p.GetItem(k);
    return sum / static_cast<double>(b - a + 1);
}

} // namespace

double BallastArmThreshold()
{
    return VCalcOptions::CheckInitialized(VCalcOptions::Instance())
        .GetVar(L"BALLAST_ARM_THRESHOLD")
        .GetValue<double>();
}

// With rail and sleeper heights of 180 and 50 and box depths of 240 and 260, the mean depth is 250
// and the filling 23000 / 250 = 92 %. If the 260 is corrupt, 240 alone gives 95.8, stored as 96.
bool CalcBallastDepthPercent(const VParameter* depthLeft, const VParameter* depthRight, const VAbsCoordData& coords,
                             const VBallastPlace& place, VParameter& result)
{
    if (result.loaded)
        return true;
    const std::uint64_t n = coords.GetCount();
    const bool left = Usable(depthLeft, n);
    const bool right = Usable(depthRight, n);
    if (!coords.loaded || (!left && !right))
        return false;
    result.Create(n, 0, 0.0f);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        double sum = 0;
        int count = 0;
        for (const auto& [usable, depth] : {std::pair{left, depthLeft}, std::pair{right, depthRight}})
        {
            // The usable flag is tested first because the pointer may be null.
            if (usable && !depth->IsCorrupt(i))
            {
                sum += depth->GetItem(i);
                ++count;
            }
        }
        const double mean = count > 0 ? sum / count : 0;
        // Written as a negation so that a NaN mean is also marked corrupt.
        if (!(mean > 0))
        {
            result.SetCorrupt(i, true);
            continue;
        }
        const double x = coords.GetItem(i);
        result.GetItem(i) =
            static_cast<float>(RoundHalfUp((place.railHeightAt(x) + place.sleeperHeightAt(x)) * 100 / mean));
    }
    // The values were written through references, so the caches are reset once all of them are in
    // place.
    result.ResetCaches();
    return true;
}

VBallastArmOverstep::VBallastArmOverstep(const VPointSequence& run, std::int32_t armSide, double threshold,
                                         const VBallastPlace& place, const VOverstepSituation& situation)
{
    // Must come first: the start, end and minValue used below are those of the run placed here.
    PlaceOnPoints(run, situation);
    coord = (start + end) / 2;
    wayCoord = situation.GetWayCoord(coord);
    value = RoundHalfUp(minValue);
    // The ends are rounded before subtracting, so 100.4 to 103.6 gives 4, not 3.2; fabs covers
    // coordinates that fall along the run.
    length = std::fabs(RoundHalfUp(end) - RoundHalfUp(start));
    speeds = situation.GetSpeeds(coord);
    restrictionSpeeds = speeds;
    side = armSide;
    norma = threshold;
    // Side -1 is the left; every other value is treated as the right.
    kind = armSide == -1 ? BALLAST_ARM_LEFT_TYPE : BALLAST_ARM_RIGHT_TYPE;
    radius = place.radiusAt(coord);
    sleeperKind = place.sleeperKindAt(coord);
    thread = place.threadAt(coord);
    AttachSituation(situation);
}

// Built like the shoulder overstep, but the value is the mean of the run instead of its minimum,
// the norm is the fixed constant, and no thread is kept.
VBallastDepthOverstep::VBallastDepthOverstep(const VPointSequence& run, const VBallastPlace& place,
                                             const VOverstepSituation& situation)
{
    PlaceOnPoints(run, situation);
    coord = (start + end) / 2;
    wayCoord = situation.GetWayCoord(coord);
    value = RoundHalfUp(PointDequeMeanValid(run));
    length = std::fabs(RoundHalfUp(end) - RoundHalfUp(start));
    speeds = situation.GetSpeeds(coord);
    restrictionSpeeds = speeds;
    norma = BALLAST_DEPTH_NORM;
    kind = BALLAST_DEPTH_TYPE;
    radius = place.radiusAt(coord);
    sleeperKind = place.sleeperKindAt(coord);
    AttachSituation(situation);
}

bool LoadBallastArmOversteps(VSideOverstepList& list, std::uint64_t count, const VPointAt& pointAt, double threshold,
                             const VBallastPlace& place, const VOverstepSituation& situation)
{
    if (list.loaded)
        return true;
    // Drops entries left in a list that is not marked loaded, so a repeated load cannot double
    // them.
    list.Clear();
    FindLowRuns(count, pointAt, threshold,
                [&](const VPointSequence& run)
                { list.Add(VBasicOverstepPtr(new VBallastArmOverstep(run, list.side, threshold, place, situation))); });
    // Set only after the search has finished, so an exception on the way leaves the list to be
    // loaded again.
    list.loaded = true;
    return true;
}

bool LoadBallastDepthOversteps(VOverstepList& list, std::uint64_t count, const VPointAt& pointAt,
                               const VBallastPlace& place, const VOverstepSituation& situation)
{
    if (list.loaded)
        return true;
    list.Clear();
    FindLowRuns(count, pointAt, BALLAST_DEPTH_NORM,
                [&](const VPointSequence& run)
                { list.Add(VBasicOverstepPtr(new VBallastDepthOverstep(run, place, situation))); });
    list.loaded = true;
    return true;
}

double VSleeperRecord::GetFillBefore() const
{
    return RoundHalfUp(Zap_shpal1);
}

double VSleeperRecord::GetZshp() const
{
    return RoundHalfUp(Zshp);
}

double VSleeperRecord::GetMetre() const
{
    return std::floor(wayCoord.m);
}

// For 412.37 m this gives 37, the part that GetMetre cuts off when it returns 412.
double VSleeperRecord::GetCentimetres() const
{
    return RoundHalfUp((wayCoord.m - std::floor(wayCoord.m)) * 100);
}

// Walks the sleeper frames in their given order, reads each series at the frame's point, and
// averages the filling over the stretches to the neighbouring frames. A series that is null,
// unloaded or of another length than the coordinates leaves the record's defaults in place.
std::vector<VSleeperRecord> BuildSleeperList(const std::vector<std::uint64_t>& frames, const VAbsCoordData& coords,
                                             const std::function<std::uint32_t(std::uint64_t)>& dppAt,
                                             const std::function<VWayCoord(double)>& wayCoordAt,
                                             const VBallastPlace& place, const VSleeperInputs& inputs)
{
    std::vector<VSleeperRecord> records;
    const std::uint64_t n = coords.GetCount();
    const bool fillings = inputs.boxDepthsLoaded && Usable(inputs.depthPercent, n);
    // Each record needs a neighbour on both sides, so fewer than three frames give an empty list;
    // k + 1 on the left avoids subtracting from an unsigned size of 0.
    for (std::size_t k = 1; k + 1 < frames.size(); ++k)
    {
        const std::uint64_t b = frames[k];
        // A frame past the data gets no record, but it can still be the neighbour of the one
        // before it, hence the separate test of after below.
        if (b >= n)
            continue;
        VSleeperRecord record;
        record.dpp = dppAt(b);
        record.coord = coords.GetItem(b);
        record.wayCoord = wayCoordAt(record.coord);
        record.sleeperKind = place.sleeperKindAt(record.coord);
        record.railType = place.railTypeAt(record.coord);
        if (fillings)
        {
            const std::uint64_t before = frames[k - 1];
            const std::uint64_t after = frames[k + 1];
            // Frames 10, 15 and 20 give the means over 10..15 and 15..20, with point 15 in both. A
            // repeated or backward frame number fails the test and keeps the default of 250.
            if (before < b)
                record.Zap_shpal1 = MeanBetween(*inputs.depthPercent, before, b);
            if (after > b && after < n)
                record.Zap_shpal2 = MeanBetween(*inputs.depthPercent, b, after);
        }
        if (Usable(inputs.armLeft, n))
            record.Ball_l = inputs.armLeft->GetItem(b);
        if (Usable(inputs.armRight, n))
            record.Ball_r = inputs.armRight->GetItem(b);
        // The sign of the series is dropped, so the gap is held as a magnitude.
        if (Usable(inputs.zshp, n))
            record.Zshp = std::fabs(inputs.zshp->GetItem(b));
        records.push_back(record);
    }
    // Sorting waits until the end because the neighbours are taken in frame order; where
    // coordinates fall along the ride, the filling "before" a sleeper still belongs to the earlier
    // frame. The stable sort keeps frame order among equal coordinates.
    std::stable_sort(records.begin(), records.end(),
                     [](const VSleeperRecord& a, const VSleeperRecord& b) { return a.coord < b.coord; });
    return records;
}

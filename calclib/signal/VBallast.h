#pragma once

// Ballast of a ride: the filling of the sleeper boxes in percent (BALLAST_DEPTH_PERCENT), the runs of too
// narrow a ballast shoulder and of too low a box filling as oversteps, and the list of sleepers with the
// filling around each, the shoulders and the gap under the sleeper.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "baselib/types/VWayCoord.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/signal/VOverstepList.h"

class VAbsCoordData;
class VOverstepSituation;
class VParameter;

inline constexpr std::uint32_t BALLAST_ARM_LEFT_TYPE = 10063;
inline constexpr std::uint32_t BALLAST_ARM_RIGHT_TYPE = 10064;
inline constexpr std::uint32_t BALLAST_DEPTH_TYPE = 10065;
// Box filling below this percentage is an overstep.
inline constexpr double BALLAST_DEPTH_NORM = 75;

// The a-priori lookups of the ballast computations at an absolute coordinate.
struct VBallastPlace
{
    // Curve radius, m; 50000 outside curves.
    std::function<double(double)> radiusAt;
    // Sleeper kind (VAprinfo::GetSpalaType).
    std::function<std::int32_t(double)> sleeperKindAt;
    // Rail thread code.
    std::function<std::int32_t(double)> threadAt;
    // Rail height by the rail type, mm (VAprinfo::GetRailHeight).
    std::function<double(double)> railHeightAt;
    // Sleeper height by the sleeper kind, mm: 30 for kind 2, else 50 (VAprinfo::GetSleeperHeight).
    std::function<double(double)> sleeperHeightAt;
    // Rail type (VAprinfo::GetRailsType).
    std::function<std::int32_t(double)> railTypeAt;
};

// The BALLAST_ARM_THRESHOLD of the calculation options, which must have been initialised.
double BallastArmThreshold();

// For each point: round((rail height + sleeper height) × 100 / mean) of the valid box depths of the loaded
// sides; 0 and corrupt without a valid depth or with a mean not above 0. True at once when loaded; false
// without the coordinates or a box depth.
bool CalcBallastDepthPercent(const VParameter* depthLeft, const VParameter* depthRight, const VAbsCoordData& coords,
                             const VBallastPlace& place, VParameter& result);

// A run of a ballast shoulder narrower than the threshold: value the smallest width rounded, length between
// the rounded ends.
class VBallastArmOverstep : public VBasicOverstep
{
public:
    VBallastArmOverstep(const VPointSequence& run, std::int32_t side, double threshold, const VBallastPlace& place,
                        const VOverstepSituation& situation);
    std::int32_t GetThread() const { return thread; }
    std::int32_t GetSleeperKind() const { return sleeperKind; }
    double GetRadius() const { return radius; }

private:
    std::int32_t thread = 0;
    std::int32_t sleeperKind = 0;
    double radius = 50000;
};

// A run of box filling below 75 %: value the mean of its valid points rounded.
class VBallastDepthOverstep : public VBasicOverstep
{
public:
    VBallastDepthOverstep(const VPointSequence& run, const VBallastPlace& place, const VOverstepSituation& situation);
    std::int32_t GetSleeperKind() const { return sleeperKind; }
    double GetRadius() const { return radius; }

private:
    std::int32_t sleeperKind = 0;
    double radius = 50000;
};

// The runs of the shoulder of list.side (points from pointAt, 0 .. count - 1) from 0 up to the threshold that
// span more than 1 m; an invalid point (corrupt or on a side-track exit) ends a run, and so does the end of the
// data. Sets the loaded flag; true at once when loaded.
bool LoadBallastArmOversteps(VSideOverstepList& list, std::uint64_t count, const VPointAt& pointAt, double threshold,
                             const VBallastPlace& place, const VOverstepSituation& situation);
// The same for the box filling below 75 %.
bool LoadBallastDepthOversteps(VOverstepList& list, std::uint64_t count, const VPointAt& pointAt,
                               const VBallastPlace& place, const VOverstepSituation& situation);

struct VSleeperRecord
{
    std::uint32_t dpp = 0;
    double coord = 0;
    VWayCoord wayCoord;
    std::int32_t sleeperKind = 0;
    std::int32_t railType = 0;
    // Box filling before and after the sleeper, %.
    double Zap_shpal1 = 250;
    double Zap_shpal2 = 250;
    // Ballast shoulders, mm.
    double Ball_l = 600;
    double Ball_r = 600;
    // The gap under an unpacked sleeper, mm.
    double Zshp = 0;

    // Ball_l for side -1, else Ball_r.
    double GetSideValue(std::int32_t side) const { return side == -1 ? Ball_l : Ball_r; }
    double GetFillBefore() const;
    double GetZshp() const;
    double GetKm() const { return wayCoord.km; }
    double GetMetre() const;
    // round((m - floor(m)) × 100).
    double GetCentimetres() const;
};

// The series the sleeper list reads; a null or unloaded one keeps the record's default.
struct VSleeperInputs
{
    const VParameter* depthPercent = nullptr;
    // Both box depths loaded: the fillings are taken from depthPercent.
    bool boxDepthsLoaded = false;
    const VParameter* armLeft = nullptr;
    const VParameter* armRight = nullptr;
    const VParameter* zshp = nullptr;
};

// One record per sleeper frame except the first and the last, sorted by coordinate. dppAt gives the DPP count
// of a frame; wayCoordAt the way coordinate of an absolute coordinate.
std::vector<VSleeperRecord> BuildSleeperList(const std::vector<std::uint64_t>& sleeperFrames, const VAbsCoordData& coords,
                                             const std::function<std::uint32_t(std::uint64_t)>& dppAt,
                                             const std::function<VWayCoord(double)>& wayCoordAt,
                                             const VBallastPlace& place, const VSleeperInputs& inputs);

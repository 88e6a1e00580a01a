#pragma once

// The evaluation of the repaired range of one ride: once for the ride before the repair (the kilometres with their
// СССП) and once for the ride after it (sections and level, gauge, profile, the curves' FPO pieces and the grades
// of every kilometre). The results stay in the area; the result tables and the estimate document read them.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "baselib/types/VPicture.h"
#include "baselib/types/VRange.h"
#include "baselib/types/VSpeeds.h"

class VBasicOverstep;
class VCurve;
class VDataSet;
class VKESPKmData;
class VRepairProject;

enum class VRepairOverstepKind : std::int32_t
{
    GaugeWidening = 0,
    GaugeNarrowing = 1,
    CurveLevelDeviation = 2,
    StraightLevelExcess = 3,
};

// One deviation found in the area after the repair. Absolute coordinates, m; gauge in mm as measured, level
// rounded to a whole millimetre; the threshold is the positive level threshold for both level kinds.
struct VRepairOverstep
{
    VRepairOverstepKind kind = VRepairOverstepKind::GaugeWidening;
    VRange range{0, 0};
    double extremeCoord = 0;
    double value = 0;
    double threshold = 0;
    // The kilometre the deviation is stored under; -1 while it lies on side ways or in no kilometre of the area.
    std::int32_t km = -1;
};

// One evaluated kilometre of an area. Grades 5, 4, 3, 2: excellent, good, satisfactory, unsatisfactory; 0 not graded.
struct VRepairAreaKm
{
    std::int32_t km = 0;
    float maxJaggyProfile = 0;
    float maxJaggyPlan = 0;
    // Measured minus design gradient, per mille, and the length of the design element, m.
    float maxGradientDiff = 0;
    float maxGradientDiffLength = 0;
    // -1 when no level point counted.
    float maxLevelDeviation = 0;
    float maxGaugeWidening = 0;
    float maxGaugeNarrowing = 0;
    // From the ride's km statistics; none when the ride has no statistics of the kilometre.
    std::optional<float> sssp;
    // From the project's km results (the re-decoding of the ride after the repair).
    std::int32_t oversteps2 = 0;
    std::int32_t oversteps3 = 0;
    std::int32_t oversteps4 = 0;
    std::int32_t penalty = 0;
    VSpeed grkSpeed;
    std::int32_t grkGrade = 0;
    // The lowest of Vкр, Vиз and Vпр over the kilometre's FPO pieces.
    VSpeed curveSpeed;
    VSpeed grkMaxSpeed;
    std::int32_t ssspGrade = 0;
    // 5, or 2 when a curve check fails; 0 in the area before the repair.
    std::int32_t grade = 0;
    // One line per finding.
    std::wstring text;
    bool isBefore = false;
};

// What the evaluation reads of the calculation options and the developer settings.
struct VRepairAreaOptions
{
    // The straights between the curves are sections too (ENABLE_REPAIR_2888 "Нет").
    bool evaluateStraights = false;
    // Greatest distance, m, between a measured circle and a project curve that still match (REPAIR_COORD_DELTA).
    std::int32_t coordDelta = 100;
    // How profile elements are given to a kilometre: 1 by any shared point, 2 by the element's middle, other none.
    std::int32_t slopePolicy = 1;

    // The options as they stand; a missing option key raises the option set's error.
    static VRepairAreaOptions FromSettings();
};

// The level threshold (mm) at a passenger speed (km/h, -1 not given) for a repair type.
double RepairLevelThreshold(std::int32_t passengerSpeed, std::int64_t repairTypeId);
// Repair types whose level threshold is strict above 140 km/h.
bool IsStrictLevelRepairType(std::int64_t repairTypeId);
// The share of the curve, from its first to its last mark of both kinds, that lies inside the range; 0 when none.
double CoveredCurveShare(const VRange& range, const VCurve& curve, VDataSet& ride);

class VRepairArea
{
public:
    // Evaluates the project's way section of the ride. The ride has its coordinates, side ways, km statistics and,
    // for the ride after the repair, LEVEL, PROFILE, JAGGY_PROFILE, JAGGY_PLAN, the curve marks and the gauge
    // loaded, and its a-priori data carry the repair project (the curve figures read them from the ride); for the
    // ride after the repair the project's km results and grkMaxSpeeds are filled already. Called once on a fresh
    // area. Every finding is written to the program log too.
    void Estimate(VDataSet& ride, const VRepairProject& project, bool before, const VRepairAreaOptions& options);

    VRange range{0, 0};
    double maxGradient = 0;
    double maxReducedGradient = 0;
    double maxGradientDiff = 0;
    double minElementLength = 10000.0;
    double maxJaggyProfile = 0;
    double meanSssp = 0;
    std::vector<VRepairAreaKm> kms;
    // Sorted by start.
    std::vector<VRepairOverstep> oversteps;
    // Filled by the re-decoding of the repair area (ride after the repair).
    std::vector<boost::shared_ptr<VBasicOverstep>> redecodedOversteps;
    std::vector<boost::shared_ptr<VKESPKmData>> redecodedKms;
    std::vector<VPicture> redecodedPictures;
    std::wstring redecodingFolder;
    // The maximal speeds of the GRK speed search by kilometre.
    std::map<std::int32_t, VSpeeds> grkMaxSpeeds;
    bool isBefore = false;
};

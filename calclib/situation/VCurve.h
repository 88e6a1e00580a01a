#pragma once

// One curve of the track plan as it is drawn on the graphs of a ride: plan marks on the curvature graph and
// level marks on the cross-level graph. Between neighbouring plan marks the curvature is linear, so a curve
// of 2n + 2 marks is transition, circular part, transition, ...: marks 0 and 1 bound the first transition,
// marks 1 and 2 the first circular part. Plan values are curvature in units of 50000 / R (signed by the side
// of the curve), level values elevation in mm. The level marks describe the elevation the same way.
//
// A curve belongs either to the ride's own marking (CURVE_MARKS) or to the model curves (MODEL_CURVES); the
// model flag says which.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "baselib/types/VRange.h"
#include "baselib/types/VSpeeds.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/profile/VZeroLineTraits.h"
#include "calclib/profile/ZeroLinePoint.h"
#include "calclib/situation/VCurveCalc.h"
#include "calclib/situation/VCurveResults.h"

class VAbsCoordData;
class VBasicOverstep;
class VCurveMarkSolver;
class VCurveRide;
struct VCurveLinkWear;
struct VCurvePicketWear;
struct VCurveSpeedAreaInfo;
struct VPicketSpeedLimits;
class VDataSet;
class VSidewayList;
class VTagTree;

struct VCurveMark
{
    // Record number of the ride's parameter arrays.
    std::uint64_t index = 0;
    double value = 0;

    friend bool operator==(const VCurveMark& a, const VCurveMark& b) = default;
};

using VCurveMarks = std::vector<VCurveMark>;
using VCurveWearOversteps = std::deque<boost::shared_ptr<VBasicOverstep>>;

// Model status of a curve.
enum VCurveStatus : std::int32_t
{
    CURVE_STATUS_NOT_EVALUATED = 0,
    CURVE_STATUS_MATCHES_PASSPORT = 1,
    CURVE_STATUS_NEEDS_ALIGNMENT = 2,
    CURVE_STATUS_SPEED_MISMATCH = 3,
    CURVE_STATUS_UNKNOWN = 4,
};

// The instruction by which a curve is judged: 1 "ЦП-515", 2 "ЦДИ-436/р", 3 "ЦП-617", 0 any other text.
std::int32_t InstructionCode(const std::wstring& optionValue);
// The code of the detection option INSTRUCTION as it stands now.
std::int32_t CurrentInstructionCode();

// The elevation table {-150, -145, ..., -15, 0, 15, ..., 150} mm: the nearest value, the lower one on a tie.
double RoundToLevelTable(double level);

// Curvature (50000 / R) to radius in m: 50000 / |curvature| beyond 1, else 50000 (a straight).
double CurvatureToRadius(double curvature);

class VCurve
{
public:
    // Values that count as a straight.
    static constexpr double STRAIGHT_RADIUS = 50000.0;
    // Greatest elevation of a consistent curve, mm.
    static constexpr double MAX_LEVEL = 150.0;

    // Passenger 100, freight 80, weighted average 60 km/h; the instruction of the detection options.
    VCurve();
    // Copies the model record, the flag, the instruction and the marks; undo snapshots and cached wear
    // oversteps start empty.
    VCurve(const VCurve& other);
    // Copies the model record, the flag and the marks; the instruction, the undo snapshots and the traits of
    // this curve stay. The cached wear oversteps are dropped: they belonged to the old marks.
    VCurve& operator=(const VCurve& other);
    ~VCurve();

    // a is before b when both have plan marks and a's first plan mark comes first; failing that, the same by
    // level marks; otherwise false.
    bool IsBefore(const VCurve& other) const;

    // A mark at an index that already holds one changes nothing; otherwise the marks stay sorted by index.
    void AddPlanMark(std::uint64_t index, double value);
    void AddLevelMark(std::uint64_t index, double value);
    // Replaces mark i (std::out_of_range past the marks); the caller keeps the marks in frame order.
    void SetPlanMark(std::size_t i, const VCurveMark& mark);
    void SetLevelMark(std::size_t i, const VCurveMark& mark);
    // Odd elements are transitions.
    static bool IsTransition(std::int64_t element) { return element % 2 != 0; }

    // Valid: no marks, or an even count of at least 4; strictly increasing indexes; with checkSigns, no two
    // neighbours of strictly opposite signs.
    bool CheckPlanMarks(bool checkSigns) const;
    bool CheckLevelMarks(bool checkSigns) const;
    static bool CheckMarks(const VCurveMarks& marks, bool checkSigns);
    // Both vectors valid, of the same non-zero count, and every inner level value 0 or of the sign of the
    // plan value at its position, at most MAX_LEVEL in magnitude.
    bool CheckMarksConsistent(bool checkSigns) const;

    // Linear along the absolute coordinate between marks, the end values beyond the ends; 0 without
    // coordinates, for an index past them or with fewer than 4 marks.
    static double InterpolateMarks(std::uint64_t index, const VCurveMarks& marks, const VAbsCoordData& coordinates);
    double GetLevelAt(std::uint64_t index, const VAbsCoordData& coordinates) const;
    double GetCurvatureAt(std::uint64_t index, const VAbsCoordData& coordinates) const;
    // The radius of the plan mark of greater curvature around the index (no interpolation); 50000 for a
    // straight or when the curvature cannot be told.
    double GetRadiusAt(std::uint64_t index, const VAbsCoordData& coordinates) const;

    // Snapshots of the valid marks (with sign check) for undo; an unchanged snapshot is not pushed twice.
    void RememberMarks();
    // Back to the newest snapshot of either vector that has one.
    void RestoreMarks();
    // Adds delta mm to every inner level mark of valid level marks; undone when the result is not valid.
    void ShiftLevel(double delta);
    // Both marks of each circular part get the mean LEVEL between them, rounded to the elevation table.
    // Loads LEVEL when needed; nothing without it or with fewer than 4 level marks.
    void RoundLevelToTable(VDataSet& dataSet);
    // First and last level 0; each circular part the mean of its two marks, or 0 when that mean is not
    // above the developer setting MIN_LEVEL.
    void NormalizeLevel();
    // Valid plan marks: first and last 0, each circular part the mean of its two values.
    void NormalizePlanMarks();

    // One record of a tag tree under "prefix.index." (the index alone for an empty prefix).
    void Save(VTagTree& tree, std::uint64_t index, const std::wstring& prefix) const;
    // The marks as stored: no sorting, no duplicate check. A missing speed key gives an empty speed set.
    void Load(const VTagTree& tree, std::uint64_t index, const std::wstring& prefix);

    // Computed from the marks and the ride (VCurveCalc.cpp, VCurveStatistics.cpp, VCurveAnp.cpp,
    // VCurveTables.cpp). Elements: circular part i (0 <= i < GetRadiusCount()) lies between plan marks 2i+1
    // and 2i+2, transition t between marks 2t and 2t+1; element -1 is the whole curve, and on a curve of one
    // circular part every element is. Mark kinds: 0 plan, 1 level, 2 the outer of both. Bound types: 0 start
    // with transitions, 1 start of the circular part, 2 its end, 3 end with transitions. An index outside the
    // marks is std::out_of_range. Parameters are loaded on demand; one that does not load gives the value a
    // statistic keeps for missing data.

    // The per-frame series of this curve; every change of the marks resets them.
    VCurveCalc& GetCalc() const { return calc; }
    // The category is among the passport categories of the curve's stretch.
    bool HasSpeedCategory(VDataSet& dataSet, VSpeedCategory category) const;
    // False for an index past the marks of that kind.
    bool RemovePlanMark(std::size_t index);
    bool RemoveLevelMark(std::size_t index);
    // The middle of the plan marks lies inside an exit to a side track.
    bool IsOnSideway(VDataSet& dataSet, const VSidewayList& sideways) const;
    // False for a short (< 30 m) sharp (mean radius < 350 m) element with a switch at its start, middle or end.
    bool IsTrackElement(VDataSet& dataSet, std::int64_t element) const;
    // Some frame between level marks 2·element and 2·element+1 where the passport speed of a category is above
    // the speed that the ramp slope there admits.
    bool HasRampSpeedExcess(VDataSet& dataSet, bool rprVariant, std::int64_t element) const;

    std::size_t GetRadiusCount() const;
    std::size_t GetElementBoundIndex(std::int64_t element, int boundType) const;
    std::uint64_t GetElementBoundFrame(int markKind, int boundType, std::int64_t element) const;
    double GetMarkAbsCoord(VDataSet& dataSet, int markKind, int boundType, std::int64_t element) const;
    VRange GetElementRange(VDataSet& dataSet, int markKind, std::int64_t element) const;
    VWaySection GetElementWaySection(VDataSet& dataSet, int markKind, std::int64_t element) const;
    double GetMiddleCoord(VDataSet& dataSet) const;
    // The middle lies within the range of the ride's a-priori data.
    bool IsInAprinfoRange(VDataSet& dataSet) const;
    // 2 for the first and last segment, 3 for a circular part, 4 for a transition between circular parts.
    int GetSegmentKind(std::size_t markIndex) const;
    double GetMarkCoord(VDataSet& dataSet, std::size_t index) const;
    double GetNextMarkCoord(VDataSet& dataSet, std::size_t index) const;
    double GetMarkSpan(VDataSet& dataSet, std::size_t index) const;
    // Spans between the plan marks: one fewer than the marks, 0 for a curve without marks.
    std::uint32_t GetMarkSpanCount() const
    {
        return planMarks.empty() ? 0 : static_cast<std::uint32_t>(planMarks.size() - 1);
    }
    double GetLevelMarkSpan(VDataSet& dataSet, std::size_t index) const;
    // Distance between plan and level mark of the index, whole metres.
    double GetMarkOffset(VDataSet& dataSet, std::size_t index) const;
    std::pair<double, double> GetMarkOffsetPair(VDataSet& dataSet, std::size_t index) const;
    // The smaller radius of plan marks a and a+1, m.
    double GetSegmentRadius(std::size_t markIndex) const;
    // Sign of the sum of the plan values.
    int GetSide() const;
    std::int32_t GetModelStatus() const;
    std::wstring GetStatusText() const;
    VSpeed GetSpeed(VSpeedCategory category) const { return speeds.GetSpeed(category); }
    const std::set<VSpeedCategory>& GetCategories(VDataSet& dataSet) const;
    const VCurveMark& GetLevelMark(std::size_t index) const { return levelMarks.at(index); }

    // Radii, m.
    double GetMeanRadius(VDataSet& dataSet, std::int64_t element) const;
    double GetMaxRadius(VDataSet& dataSet, std::int64_t element) const;
    double GetMinRadius(VDataSet& dataSet, std::int64_t element) const;
    double GetRadiusSD(VDataSet& dataSet, std::int64_t element) const;
    // Course change over the element, radians.
    double GetTurnAngle(VDataSet& dataSet, std::int64_t element) const;
    // Elevation, mm.
    double GetMeanLevel(VDataSet& dataSet, std::int64_t element) const;
    double GetMeanLevelOfMarks(std::size_t markIndex) const;
    double GetMaxLevel(VDataSet& dataSet, std::int64_t element) const;
    double GetMinLevel(VDataSet& dataSet, std::int64_t element) const;
    double GetMeanMeasuredLevel(VDataSet& dataSet, std::int64_t element) const;
    double GetLevelSD(VDataSet& dataSet, std::int64_t element) const;
    double GetMeanLevelDeviation(VDataSet& dataSet, std::int64_t element) const;
    double GetMaxLevelDeviation(VDataSet& dataSet, std::int64_t element) const;
    // Ramps of transition t: mm/m for elevation, curvature units per metre for curvature, rounded to 0.01.
    double GetLevelRampSlope(VDataSet& dataSet, std::size_t transition) const;
    double GetLevelMarkSlope(VDataSet& dataSet, std::size_t markIndex) const;
    double GetCurvRampSlope(VDataSet& dataSet, std::size_t transition) const;
    double GetMaxLevelRampSlope(VDataSet& dataSet, std::size_t transition) const;
    double GetMaxCurvRampSlope(VDataSet& dataSet, std::size_t transition) const;
    double GetRampMarkOffset(VDataSet& dataSet, std::size_t transition) const;
    double GetRampLength(VDataSet& dataSet, std::size_t transition) const;
    VWayCoord GetRampMiddle(VDataSet& dataSet, std::size_t transition) const;
    double GetRampLevelChange(VDataSet& dataSet, std::size_t transition) const;
    // Plan offset from the passport, cm.
    double GetMeanPlanOffset(VDataSet& dataSet, std::int64_t element) const;
    double GetMaxPlanOffset(VDataSet& dataSet, std::int64_t element) const;
    // Gauge, wear and gauge difference, mm.
    double GetMeanWidth(VDataSet& dataSet, std::int64_t element) const;
    double GetMaxWidth(VDataSet& dataSet, std::int64_t element) const;
    double GetMinWidth(VDataSet& dataSet, std::int64_t element) const;
    double GetWidthSD(VDataSet& dataSet, std::int64_t element) const;
    double GetMeanWidthDiffFront(VDataSet& dataSet, std::int64_t element) const;
    double GetMeanWidthDiffBack(VDataSet& dataSet, std::int64_t element) const;
    double GetMaxWidthDiffFront(VDataSet& dataSet, std::int64_t element) const;
    double GetMaxWidthDiffBack(VDataSet& dataSet, std::int64_t element) const;
    double GetWidthDiffCorruptFront(VDataSet& dataSet, std::int64_t element) const;
    double GetWidthDiffCorruptBack(VDataSet& dataSet, std::int64_t element) const;
    double GetMeanWear(VDataSet& dataSet, std::int64_t element) const;
    double GetMeanWearUnloaded(VDataSet& dataSet, std::int64_t element) const;
    double GetWearUnloadedSD(VDataSet& dataSet, std::int64_t element) const;
    double GetCorrWearCorruptPercent(VDataSet& dataSet, std::int64_t element) const;
    double GetMeanPull(VDataSet& dataSet, std::int64_t element) const;
    double GetMaxPull(VDataSet& dataSet, std::int64_t element) const;

    // Unbalanced acceleration (ANP, m/s²) and its rate of change (PSI, m/s³) by train category, rounded to
    // 0.01. A position, when given, receives the absolute coordinate of the greatest value.
    double GetMeanAnp(VDataSet& dataSet, VSpeedCategory category, std::int64_t element) const;
    // ANP at plan mark i minus ANP at level mark i; 0 for a category without passport speeds.
    double GetMarkAnpDelta(VDataSet& dataSet, VSpeedCategory category, std::size_t markIndex) const;
    // The signed value of greatest magnitude over the element (frames [from, to) for the range forms).
    double GetMaxAnp(VDataSet& dataSet, double* position, VSpeedCategory category, std::int64_t element) const;
    double GetMaxAnpInRange(VDataSet& dataSet, double* position, VSpeedCategory category, std::uint64_t from,
                            std::uint64_t to) const;
    double GetMaxPsi(VDataSet& dataSet, double* position, VSpeedCategory category, std::int64_t element) const;
    double GetMaxPsiInRange(VDataSet& dataSet, double* position, VSpeedCategory category, std::uint64_t from,
                            std::uint64_t to) const;
    // The norm of the segment from plan mark a; for -1 the least over every segment.
    double GetMinAnpNorm(VSpeedCategory category, std::int64_t markIndex) const;
    double GetMinAnpNormMargin(VSpeedCategory category, std::int64_t markIndex) const;
    static double GetPsiNormForCategory(VSpeedCategory category);
    // Model values from the marks: at plan marks a and a+1 the mark's curvature with the model elevation
    // there, at level marks a and a+1 the model curvature with the mark's elevation; sorted by frame. Empty
    // for an unset speed.
    std::vector<VCurveAnpPoint> GetModelAnpPoints(VDataSet& dataSet, std::size_t markIndex, VSpeed speed) const;
    double GetModelAnp(VDataSet& dataSet, std::size_t markIndex, VSpeed speed) const;
    double GetModelAnpForCategory(VDataSet& dataSet, std::size_t markIndex, VSpeedCategory category) const;
    // |plan point − level point| at mark i.
    double GetModelAnpMismatch(VDataSet& dataSet, std::size_t markIndex, VSpeed speed) const;
    std::pair<double, double> GetModelAnpMismatchPair(VDataSet& dataSet, std::size_t markIndex,
                                                      VSpeedCategory category) const;
    double GetModelPsi(VDataSet& dataSet, std::size_t markIndex, VSpeed speed) const;
    double GetModelPsiForCategory(VDataSet& dataSet, std::size_t markIndex, VSpeedCategory category) const;
    // One point per plan mark and one per level mark at the curve's speed of the category.
    std::vector<VCurveAnpPoint> GetModelAnpAtMarks(VDataSet& dataSet, VSpeedCategory category) const;
    // Highest speeds (250 down in steps of 5, km/h) that the segment from plan mark a admits.
    std::int32_t GetModelSpeedByAnp(VDataSet& dataSet, std::size_t markIndex, VSpeedCategory category) const;
    std::int32_t GetModelSpeedByPsi(VDataSet& dataSet, std::size_t markIndex) const;
    std::int32_t GetModelSpeedByRamp(VDataSet& dataSet, std::size_t markIndex, VSpeedCategory category) const;
    std::int32_t GetExperimentalVkr(VDataSet& dataSet, double threshold, std::int64_t element) const;
    // Reads the passport speeds as the calculator holds them; the callers build them first.
    VOptimalLevel GetOptimalLevel(VDataSet& dataSet, std::int64_t element, bool check) const;
    double GetMeanAnpForLevel(VDataSet& dataSet, std::int64_t element, VSpeedCategory category, double level) const;
    std::vector<double> GetAnpSeries(VDataSet& dataSet, VSpeedCategory category) const;
    std::uint64_t GetCalcFirstFrame(VDataSet& dataSet) const;
    // Comfort index of the segment from plan mark i to plan mark i+1 from the lateral acceleration and the
    // roll of the car over one second of travel; 0 when they are not in the ride.
    double GetComfortIndex(VDataSet& dataSet, std::size_t markIndex) const;

    // Speeds, km/h, -1 for none (VCurveSpeeds.cpp).
    // The curve's speeds from the passport over its circular span, the least or the greatest by the option
    // INITIAL_SPEEDS; category 3 from the freight speeds.
    void SetInitialSpeeds(VDataSet& dataSet);
    // A fresh model curve: the model flag, the status "not evaluated", no comment and the initial speeds.
    void InitModelCurve(VDataSet& dataSet);
    // The speeds at which the element's unbalanced acceleration is -0.3 and +0.3 m/s².
    std::int32_t GetMinSpeedByLevel(VDataSet& dataSet, std::int64_t element) const;
    std::int32_t GetMaxSpeedByLevel(VDataSet& dataSet, std::int64_t element) const;
    // Areas along the element of the passport speed, of the admissible speed by unbalanced acceleration, by
    // the level ramp (variant 0 the plain, 1 the second ramp condition) and by the rate of change of
    // unbalanced acceleration. A new area starts where the section's speed of the category or of its partner
    // (0 and 1 for each other) changes.
    VCurveSpeedAreas GetSpeedAreas(VDataSet& dataSet, VSpeedCategory category, std::int64_t element) const;
    VCurveSpeedAreas GetSpeedAreasAnp(VDataSet& dataSet, VSpeedCategory category, std::int64_t element) const;
    VCurveSpeedAreas GetSpeedAreasRamp(VDataSet& dataSet, VSpeedCategory category, int variant,
                                       std::int64_t element) const;
    VCurveSpeedAreas GetSpeedAreasPsi(VDataSet& dataSet, VSpeedCategory category, std::int64_t element) const;
    // One area per passport speed section that meets the element, with the section's greatest speed.
    VCurveSpeedAreas GetSectionSpeedAreas(VDataSet& dataSet, std::int64_t element) const;
    bool HasSpeedArea(VDataSet& dataSet, VSpeedCategory category, std::int64_t element) const;
    // The passenger-type category with the highest passport speed on the curve; 0 when none has one.
    VSpeedCategory GetFastestCategory(VDataSet& dataSet) const;
    // The section areas and the passport-speed areas, each lowered to the greatest restriction speed of the
    // most restricting cached wear overstep inside it.
    VCurveSpeedAreas GetSectionAreasByWear(VDataSet& dataSet, std::int64_t element) const;
    VCurveSpeedAreas GetSpeedAreasByWear(VDataSet& dataSet, VSpeedCategory category, std::int64_t element) const;

    // The estimate of the curve's departure from a regular curve (VCurveEstimate.cpp): the components of
    // unbalanced acceleration, plan, elevation and mark coordinates, their weighted sum by the instruction,
    // and the degree 0 to 3 of each component.
    float GetScoreAnp(VDataSet& dataSet) const;
    float GetScorePlan(VDataSet& dataSet) const;
    float GetScoreLevel(VDataSet& dataSet) const;
    float GetScoreCoord(VDataSet& dataSet) const;
    double GetEstimate(VDataSet& dataSet) const;
    int GetDegreeAnp(VDataSet& dataSet) const;
    int GetDegreePlan(VDataSet& dataSet) const;
    int GetDegreeLevel(VDataSet& dataSet) const;
    int GetDegreeCoord(VDataSet& dataSet) const;

    // Wear, mm (VCurveWear.cpp). Circular spans run from bound 1 to bound 2, element spans from bound 0 to
    // bound 3 of the plan marks; only valid points count. The wear oversteps are those of the cache.
    double GetMaxWearOnElement(VDataSet& dataSet, std::int64_t element) const;
    double GetMaxWearInFrames(VDataSet& dataSet, std::uint64_t from, std::uint64_t to) const;
    double GetMinWear(VDataSet& dataSet, std::int64_t element) const;
    double GetMinWearUnloaded(VDataSet& dataSet, std::int64_t element) const;
    double GetMaxWearUnloaded(VDataSet& dataSet, std::int64_t element) const;
    double GetExtWearMax(VDataSet& dataSet, std::int64_t element) const;
    double GetSKOWear(VDataSet& dataSet, std::int64_t element) const;
    double GetCorrWear(VDataSet& dataSet, std::int64_t element) const;
    double GetWearBugPercent(VDataSet& dataSet, std::int64_t element) const;
    double GetWearUnloadedBugPercent(VDataSet& dataSet, std::int64_t element) const;
    double GetWidthBugPercent(VDataSet& dataSet, std::int64_t element) const;
    // Metres of the element span whose rounded wear lies in the interval, or above the threshold.
    double GetWearLenInRange(VDataSet& dataSet, const zel::interval<double>& range, std::int64_t element) const;
    double GetWearLenAbove(VDataSet& dataSet, float threshold, std::int64_t element) const;
    double GetUnloadedWearLength(VDataSet& dataSet, float threshold, std::int64_t element) const;
    // Stretches by wear band of both rails between the first and the last plan mark.
    std::deque<VCurveWearStretch> GetWearStretches(VDataSet& dataSet) const;
    // 1 mm bins of the rounded wear, in bin order.
    std::vector<VWearHistogramEntry> GetWearHistogram(VDataSet& dataSet) const;
    // Outer-face wear stretches of the parameter; adaptive: thresholds 0, 1, 2, ... below the wear met, else
    // the option EXT_WEAR_THRESHOLD.
    std::vector<VExtWearStretch> GetExtWearStats(VDataSet& dataSet, std::int32_t code, bool adaptive) const;
    // The outer-face wear of the outer rail: the right rail's for a curve to the left.
    std::int32_t GetExtWearParamCode() const;
    // The least passport way category over the curve; 7 when none.
    std::int32_t GetWayCategory(VDataSet& dataSet) const;
    // -1 before the first mark of that kind, 1 after the last one, else 0 (also without marks).
    int GetFramePositionByPlanMarks(std::uint64_t frame) const;
    int GetFramePositionByLevelMarks(std::uint64_t frame) const;
    bool HasNoSavedMarks() const { return planUndo.empty() && levelUndo.empty(); }
    // The section areas of the whole curve cut at kilometre bounds, with the figures of the fastest
    // passenger-type category over each piece (VCurveTables.h).
    std::vector<VCurveSpeedAreaInfo> GetSpeedAreaInfo(VDataSet& dataSet) const;
    // The vertex of the curve's angle in the plan: where the tangents at the first and the last plan mark meet;
    // (0, 0) without valid plan marks or for parallel tangents. The tangent lengths run from the mark's plan
    // point to it; 0 without valid plan marks or plan.
    VPlanePoint GetVertex(VDataSet& dataSet) const;
    double GetTangentLength1(VDataSet& dataSet) const;
    double GetTangentLength2(VDataSet& dataSet) const;
    // The frame of the greatest |UNI_WEAR| over the element span, corrupt points included; -1 without wear.
    std::int64_t GetMaxWearFrame(VDataSet& dataSet, std::int64_t element) const;

    // One record per picket between the first and the last plan mark (VCurvePicketWear.h); empty when wear or
    // gauge does not load. The track situation is not touched.
    std::vector<VCurvePicketWear> GetPicketWearStats(VDataSet& dataSet) const;
    // (absolute coordinate, value) of the marks; plan values in rich units (curvature / 1.4017381553125878).
    std::deque<point_t> GetLevelMarkPoints(const VAbsCoordData& coordinates) const;
    std::deque<point_t> GetPlanMarkPoints(const VAbsCoordData& coordinates) const;

    // The links of the outer rail in track order (VCurveTables.h); empty when wear or gauge does not load.
    std::vector<VCurveLinkWear> GetLinkWearTable(VDataSet& dataSet) const;
    // One record per picket that the curve's marks span, in the passport's picket order.
    std::vector<VPicketSpeedLimits> GetPicketSpeedLimits(VDataSet& dataSet) const;

    // The speed, km/h, a multiple of 5, that the straight insertion between the two curves admits; -1 when
    // the insertion is longer than 25 m plus INSERTION_LENGTH_TOLERANCE (mm) or the formula has no root.
    static int GetInsertionSpeed(VDataSet& dataSet, const VCurve& first, const VCurve& second);

    std::int32_t GetStatus() const { return status; }
    void SetStatus(std::int32_t value) { status = value; }
    const std::wstring& GetComment() const { return comment; }
    void SetComment(const std::wstring& value) { comment = value; }
    const VSpeeds& GetSpeeds() const { return speeds; }
    void SetSpeeds(const VSpeeds& value) { speeds = value; }
    static VSpeeds DefaultSpeeds();
    bool IsModel() const { return isModel; }
    void SetModel(bool value) { isModel = value; }
    std::int32_t GetInstruction() const { return instruction; }

    const VCurveMarks& GetPlanMarks() const { return planMarks; }
    const VCurveMarks& GetLevelMarks() const { return levelMarks; }
    std::size_t GetPlanUndoDepth() const { return planUndo.size(); }
    std::size_t GetLevelUndoDepth() const { return levelUndo.size(); }
    const VZeroLineTraitsPlan& GetPlanTraits() const { return planTraits; }
    const VZeroLineTraitsLevel& GetLevelTraits() const { return levelTraits; }

    // The wear oversteps of the present marks, computed on the first request by the installed wear overstep
    // builder (VCurveWearOverstepBuilder.h) from the records of the frames between the outer marks, and
    // copied out of the cache on every request. Raises an error while no builder is installed and the cache
    // is empty.
    VCurveWearOversteps GetWearOversteps(VDataSet& dataSet) const;
    // Engaged once the wear oversteps of the current marks were computed; every change of the marks drops it.
    const std::optional<VCurveWearOversteps>& GetWearOverstepCache() const { return wearOverstepCache; }
    void SetWearOverstepCache(VCurveWearOversteps oversteps) { wearOverstepCache = std::move(oversteps); }

    // Fitting the marks to the ride (VCurveFitting.cpp, VCurveElevation.cpp). The ride gives the series and
    // the curves of this curve's kind. Operations that change the marks drop what was computed from them.

    // Level values of the other sign than the plan value at the same position become 0 (0 counts as
    // positive); marks all 0 are then put on the plan-mark frames. Nothing when the counts differ.
    void MatchLevelSigns(VCurveRide& ride);
    // From the plan marks with fewer than 5 level marks, else from the level marks.
    void RebuildLevelMarks(VCurveRide& ride);
    // One level mark per plan mark, moved towards the middle of the curve to an allowed frame, valued by
    // WEIGHTED_LEVEL where its sign agrees with the plan.
    void LevelMarksFromPlan(VCurveRide& ride);
    // The first and last two level marks, and between them one per allowed inner plan-mark frame valued by
    // LEVEL where its sign agrees with the plan.
    void LevelMarksFromLevel(VCurveRide& ride);
    // Valid plan marks: ends 0, each circular part the mean of its two values, then fitted to the course.
    void NormalizePlan(VCurveRide& ride);
    void Normalize(VCurveRide& ride);
    // Two plan marks become a curve of one circular part 20 m inside them at the mean measured curvature,
    // with level marks of 0 on the same frames.
    void MarkAsBRC(VCurveRide& ride);

    // Inner plan values scaled so that the curve turns by the change of COURSE between its ends. Raises
    // std::out_of_range without plan marks.
    void FitPlanMarksToCourse(VCurveRide& ride);
    // Level marks put on the frames of the plan marks (every one, or only the inner ones 2 .. n-3), where
    // allowed. True, with an undo snapshot, when the marks are then consistent; otherwise they stay as they
    // were and false. Different counts change nothing: true when there are level marks.
    bool AlignLevelMarks(VCurveRide& ride, bool all);
    // The frames between which mark i may be moved: a minimum length of circular parts and transitions
    // (MIN_LENGTH_CIRC, MIN_LENGTH_TRANS) to its neighbours, and the free stretch beyond the end marks.
    std::uint64_t GetPlanMarkLeftLimit(VCurveRide& ride, std::size_t i) const;
    std::uint64_t GetPlanMarkRightLimit(VCurveRide& ride, std::size_t i) const;
    std::uint64_t GetLevelMarkLeftLimit(VCurveRide& ride, std::size_t i) const;
    std::uint64_t GetLevelMarkRightLimit(VCurveRide& ride, std::size_t i) const;
    // The stretch between the neighbours of the list's active curve: the last mark of the one before (0
    // for the first) to the first mark of the one after (the last frame for the last).
    std::uint64_t GetFreePlanRangeStart(const VCurveRide& ride) const;
    std::uint64_t GetFreePlanRangeEnd(const VCurveRide& ride) const;
    std::uint64_t GetFreeLevelRangeStart(const VCurveRide& ride) const;
    std::uint64_t GetFreeLevelRangeEnd(const VCurveRide& ride) const;

    // New plan and level marks from the initial zero lines of the measured series between two frames.
    void MarkFromSeries(VCurveRide& ride, std::uint64_t first, std::uint64_t last, bool model);
    // The plan marks fitted as a zero line to CURV_FROM_KURS (which must be loaded already), with reduce
    // simplified by the plan traits; then fitted to the course.
    void FitPlanMarks(VCurveRide& ride, bool reduce);
    // The level marks fitted as a zero line to WEIGHTED_LEVEL, then rounded to the elevation table and
    // matched to the plan signs.
    void FitLevelMarks(VCurveRide& ride);
    // The plan marks moved to the least plan offset (towards the radii, one per circular part, when given).
    // One undo snapshot for the whole search. Fewer than 4 plan marks raise "Оптимизация невозможна. Меток
    // на кривой меньше 4-х".
    void Optimize(VCurveRide& ride);
    void OptimizeForRadii(VCurveRide& ride, const std::vector<double>& radii);

    // Valid marks only: the level marks on the plan-mark frames, each circular part at the measured
    // elevation rounded to the table, signs matched to the plan.
    void SetFactLevel(VCurveRide& ride);
    // Valid marks only: each circular part at the admissible table elevation nearest to the measured one.
    // A part without one raises "Невозможно подобрать рациональное возвышение. Кривая с координатами %1% -
    // %2%" and leaves the marks as they were, as do level marks that do not pair with the plan marks.
    void FindRationalLevel(VCurveRide& ride);
    // Valid marks only: the level marks on the plan-mark frames, each circular part at the optimal elevation
    // for its rounded radius and the curve's speeds, signed by the curve's side; the last value written, 0
    // when nothing was done. A part without one raises "Невозможно подобрать оптимальное возвышение. Кривая с
    // координатами %1% - %2%" and leaves the marks as they were, as do level marks that do not pair with the
    // plan marks.
    double FindOptimalLevel(VCurveRide& ride);
    // Every inner level mark at the table elevation nearest to the mean measured elevation of the curve on
    // its side (the lower of two equally near); nothing with fewer than three level marks.
    void EqualizeLevel(VCurveRide& ride);
    // Valid level marks only: the amount (mm) off every inner level mark; undone when no longer valid.
    void LowerLevel(double amount);

private:
    friend class VCurveMarkSolver;
    // Copies of the marks and undo depths, to put back when an operation fails.
    struct VMarksState
    {
        VCurveMarks plan;
        VCurveMarks level;
        std::size_t planUndo = 0;
        std::size_t levelUndo = 0;
    };
    VMarksState SaveMarksState() const;
    void RestoreMarksState(const VMarksState& state);
    std::uint64_t StepLeftWhileFree(VCurveRide& ride, std::uint64_t frame, std::uint64_t floor, bool plan) const;
    std::uint64_t StepRightWhileFree(VCurveRide& ride, std::uint64_t frame, std::uint64_t ceiling, bool plan) const;
    void OptimizeTowards(VCurveRide& ride, const std::vector<double>& radii);

    // Everything computed from the marks is out of date.
    void MarksChanged()
    {
        wearOverstepCache.reset();
        calc.Reset();
    }
    void AddMark(VCurveMarks& marks, std::uint64_t index, double value);
    // The cache, filled first when it is empty and a wear overstep builder is installed; without a builder
    // the statistics that read the wear oversteps go by the measured wear alone.
    const std::optional<VCurveWearOversteps>& FillWearOverstepCache(VDataSet& dataSet) const;

    std::int32_t status = CURVE_STATUS_NOT_EVALUATED;
    std::wstring comment;
    VSpeeds speeds;
    bool isModel = false;
    std::int32_t instruction = 0;
    VCurveMarks planMarks;
    VCurveMarks levelMarks;
    std::deque<VCurveMarks> planUndo;
    std::deque<VCurveMarks> levelUndo;
    mutable VCurveCalc calc{*this};
    VZeroLineTraitsPlan planTraits;
    VZeroLineTraitsLevel levelTraits;
    mutable std::optional<VCurveWearOversteps> wearOverstepCache;
};

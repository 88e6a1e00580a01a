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
#include <string>
#include <vector>

#include "baselib/types/VSpeeds.h"
#include "calclib/profile/VZeroLineTraits.h"

class VAbsCoordData;
class VBasicOverstep;
class VCurveMarkSolver;
class VCurveRide;
class VDataSet;
class VTagTree;

struct VCurveMark
{
    // Record number of the ride's parameter arrays.
    std::uint64_t index = 0;
    double value = 0;

    friend bool operator==(const VCurveMark& a, const VCurveMark& b) = default;
};

using VCurveMarks = std::vector<VCurveMark>;
using VCurveWearOversteps = std::deque<std::shared_ptr<VBasicOverstep>>;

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

    // One record of a tag tree under "prefix.index." (the index alone for an empty prefix).
    void Save(VTagTree& tree, std::uint64_t index, const std::wstring& prefix) const;
    // The marks as stored: no sorting, no duplicate check. A missing speed key gives an empty speed set.
    void Load(const VTagTree& tree, std::uint64_t index, const std::wstring& prefix);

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
    void MarksChanged() { wearOverstepCache.reset(); }
    void AddMark(VCurveMarks& marks, std::uint64_t index, double value);

    std::int32_t status = CURVE_STATUS_NOT_EVALUATED;
    std::wstring comment;
    VSpeeds speeds;
    bool isModel = false;
    std::int32_t instruction = 0;
    VCurveMarks planMarks;
    VCurveMarks levelMarks;
    std::deque<VCurveMarks> planUndo;
    std::deque<VCurveMarks> levelUndo;
    VZeroLineTraitsPlan planTraits;
    VZeroLineTraitsLevel levelTraits;
    std::optional<VCurveWearOversteps> wearOverstepCache;
};

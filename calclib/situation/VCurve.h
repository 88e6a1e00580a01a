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

private:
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

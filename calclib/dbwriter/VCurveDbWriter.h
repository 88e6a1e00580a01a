#pragma once

// The context that the curve writers share: one ride, one connection with the caller's open transaction, the
// parent row the curve rows hang on and the curve kind that chooses the family of tables:
//   0 main-way curves (msr_), 1 station-way curves (stw_), 2 model curves (msr_..._model),
//   3 repair estimates (repair_), 4 the evaluation by project speeds (speed_).
// It names the tables by role, clears the previous curves, loads what the curve rows need, runs the inserts and
// keeps the error text of the statement that failed. It never commits nor rolls back.

#include "calclib/dbwriter/VDbRowWriter.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

class VCurve;
class VDataSet;

// Table roles of GetTableName.
enum VCurveTableRole : int
{
    CURVE_ROLE_PARENT = 0,
    CURVE_ROLE_PLAN_ELEMENTS = 1,
    CURVE_ROLE_CURVES = 2,
    CURVE_ROLE_MARKS = 3,
    CURVE_ROLE_ELEMENTS = 4,
    CURVE_ROLE_CURVE_TRAINS = 5,
    CURVE_ROLE_ELEMENT_TRAINS = 6,
    CURVE_ROLE_CURVE_AREAS = 7,
    CURVE_ROLE_CURVE_TRAIN_AREAS = 8,
    CURVE_ROLE_ELEMENT_AREAS = 9,
    CURVE_ROLE_ELEMENT_TRAIN_AREAS = 10,
    CURVE_ROLE_PICKET_SPEEDS = 11,
    CURVE_ROLE_PICKET_WEAR = 12,
    CURVE_ROLE_RAIL_LENGTHS = 13,
    CURVE_ROLE_WEAR_DENSITY = 14,
    CURVE_ROLE_WEAR_OVERSTEPS = 15,
    CURVE_ROLE_UNLOADED_WEAR_OVERSTEPS = 16,
    CURVE_ROLE_OUTER_WEAR_OVERSTEPS = 17,
    CURVE_ROLE_TRANSITION_SPEEDS = 18,
    CURVE_ROLE_MODEL_LINES = 19,
    CURVE_ROLE_WEAR_LENGTHS = 20,
};

class VCurveDbWriter
{
public:
    VCurveDbWriter(std::int32_t kind, std::shared_ptr<VDataSet> ride, boost::shared_ptr<VIBDatabase> database,
                   VIBTransaction& transaction, std::int64_t parentId, std::int64_t repairProjectId, std::uint8_t wear);
    VCurveDbWriter(const VCurveDbWriter&) = delete;
    VCurveDbWriter& operator=(const VCurveDbWriter&) = delete;

    // The table of a role for the kind; a role the kind lacks gives the kind's error name, which makes any
    // statement on it fail at the database.
    std::string GetTableName(int role) const;
    // "select id from enu_elem_type where name = '<name>'" for the plan element types 0 to 5, else empty.
    static std::string GetElementTypeQuery(int type);

    // Deletes the parent's plan elements (the schema takes the curve rows with them) and, for main-way and
    // model curves, resets the parent's curve counters. Kinds 0 to 2.
    bool ClearPreviousCurves();
    // The ride file holds the curve marking of the kind.
    bool HasCurveMarking() const;
    // Loads the lists and parameters that the curve rows need; false with the error text when a required one
    // does not load.
    bool LoadRideData();

    // The row writer's row, with its texts cut to their columns.
    bool InsertRow();
    // The same, with the id the database gave the new row.
    bool InsertRowReturningId(std::int64_t& id);
    // One statement; the rows of a query go to GetResult.
    bool ExecuteStatement(const std::string& sql);

    // The id of the only plan element of the type (role 1 of the parent) that holds the coordinate strictly
    // inside, or that lies strictly between the two coordinates. None, with a warning in the log, when no
    // element or more than one matches; false when the query failed.
    bool FindPlanElementHolding(int type, double coord, std::optional<std::int64_t>& id);
    bool FindPlanElementBetween(int type, double from, double to, std::optional<std::int64_t>& id);

    // The rows around the curve rows.
    bool WritePlanElements();
    // part: -1 for the whole curve, else the curve element.
    bool WriteSpeedAreas(const VCurve& curve, int role, int parentRole, std::int64_t parentId, std::int64_t part);
    bool WriteTrainSpeedAreas(const VCurve& curve, int role, int parentRole, std::int64_t parentId, std::int64_t part);
    bool WriteTransitionSpeeds();

    const std::wstring& GetErrorText() const { return errorText; }
    void SetErrorText(const std::wstring& text) { errorText = text; }

    // A curve that got no row because no plan element holds it, named and with its reason; the user hears of
    // every one at the end of the writing, and the other curves are written all the same.
    void AddLeftOutCurve(const std::wstring& text) { leftOutCurves.push_back(text); }
    // Empty when no curve was left out; else the texts of the curves left out, "; " between them.
    std::wstring GetLeftOutNotice() const;

    std::int32_t GetKind() const { return kind; }
    std::int64_t GetParentId() const { return parentId; }
    std::int64_t GetRepairProjectId() const { return repairProjectId; }
    bool HasWear() const { return wear != 0; }
    bool HasTrainAreas() const { return trainAreas; }
    // Only ever grows: once set it stays set for the later curves of the context.
    void AddTrainAreas(bool value) { trainAreas = trainAreas || value; }
    // The curve list code of the kind: MODEL_CURVES for model curves, else CURVE_MARKS.
    std::int32_t GetCurveListCode() const;

    VDataSet& GetRide() { return *ride; }
    const std::shared_ptr<VDataSet>& GetRidePointer() const { return ride; }
    VIBDatabase& GetDatabase() { return *database; }
    VIBTransaction& GetTransaction() { return transaction; }
    VDbRowWriter& GetRow() { return row; }
    const VIBDataHandlerParameter& GetResult() const { return result; }

private:
    bool FindPlanElement(int type, const std::string& condition, const std::vector<double>& values,
                         std::optional<std::int64_t>& id);
    // Runs the call; a failure sets the error text from the exception, the connection and the statement.
    template <typename Call> bool Run(const std::string& sql, Call&& call);

    std::int32_t kind;
    std::int64_t parentId;
    std::int64_t repairProjectId;
    std::uint8_t wear;
    bool trainAreas = false;
    std::shared_ptr<VDataSet> ride;
    boost::shared_ptr<VIBDatabase> database;
    VIBTransaction& transaction;
    VIBDataHandlerParameter result;
    VDbRowWriter row;
    std::wstring errorText;
    std::vector<std::wstring> leftOutCurves;
};

// The curve instruction stored with main-way curves: 1 for the instruction codes 1 and 3, 2 for the code 2,
// 0 for any other.
std::int32_t CurveInstructionId(std::int32_t instructionCode);

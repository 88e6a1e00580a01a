/*
 * Builds and runs the SQL that stores the curves of a ride for five kinds of curves, numbered 0 to
 * 4. GetTableName turns a role and the kind into a table name, so the same statements serve all
 * kinds. Statements go through Run, which turns an exception into false and leaves the reason in
 * errorText; callers therefore test each result before going on. The row and result members are
 * shared by the methods, so a result has to be read before the next statement replaces it.
 */
#include "calclib/dbwriter/VCurveDbWriter.h"

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/dbwriter/InsertReturningId.h"
#include "calclib/dbwriter/VTableWriterFrame.h"

#include <array>

namespace
{
// Tables by role (rows) and kind (columns); nullptr where the kind has no such table.
constexpr std::array<std::array<const char*, 5>, 21> kTables = {{
    {"msr_trail", "stw_trail", "msr_trail", "msr_trail", "speed_sections"},
    {"msr_plan_elem", "stw_plan_elem", "msr_plan_elem_model", "msr_plan_elem", nullptr},
    {"msr_curve", "stw_curve", "msr_curve_model", "repair_curve_estim", "speed_curve_estim"},
    {"msr_curve_mark", "stw_curve_mark", "msr_curve_mark_model", "repair_curve_mark", "speed_curve_mark"},
    {"msr_elcurve", "stw_elcurve", "msr_elcurve_model", "repair_elcurve_estim", "speed_elcurve_estim"},
    {"msr_curve_anp_tr", nullptr, "msr_curve_model_anp_tr", "repair_curve_anp_tr", nullptr},
    {"msr_elcurve_anp_tr", nullptr, "msr_elcurve_model_anp_tr", "repair_elcurve_anp_tr", nullptr},
    {"msr_curve_spdarea_prk", "stw_curve_spdarea_prk", "msr_curve_model_spdarea", "repair_curve_spdarea",
     "speed_curve_spdarea"},
    {"msr_curve_spdarea_tr", nullptr, "msr_curve_model_spdarea_tr", "repair_curve_spdarea_tr", nullptr},
    {"msr_elcurve_spdarea_prk", "stw_elcurve_spdarea_prk", "msr_elcurve_model_spdarea", "repair_elcurve_spdarea",
     "speed_elcurve_spdarea"},
    {"msr_elcurve_spdarea_tr", nullptr, "msr_elcurve_model_spdarea_tr", "repair_elcurve_spdarea_tr", nullptr},
    {"msr_curve_picket_spd_prk", "stw_curve_picket_spd_prk", nullptr, "repair_curve_picket_spd",
     "speed_curve_picket_spd"},
    {"msr_curve_picket_wear", nullptr, nullptr, nullptr, nullptr},
    {"msr_rails_length", nullptr, nullptr, nullptr, nullptr},
    {"msr_wear_density", nullptr, nullptr, nullptr, nullptr},
    {"msr_wear_oversteps", nullptr, nullptr, nullptr, nullptr},
    {"msr_wear_unload_oversteps", nullptr, nullptr, nullptr, nullptr},
    {"msr_ext_wear_oversteps", nullptr, nullptr, nullptr, nullptr},
    {"msr_spd_vspr", nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, "msr_line_elem_model", nullptr, nullptr},
    {"msr_wear_len", nullptr, nullptr, nullptr, nullptr},
}};

// Stands in where a kind has no table for a role. It is not a valid table name, so a statement
// using it fails and the text shows up with the SQL in the error.
constexpr std::array<const char*, 5> kBadTable = {"(BAD TABLE FOR MAGISTRAL CURVES)", "(BAD TABLE FOR STATION CURVES)",
                                                  "(BAD TABLE FOR MODEL CURVES)", "(BAD TABLE FOR REPAIR CURVES)",
                                                  "(BAD TABLE FOR SPEED CURVES)"};

// The position is the element type code, and the text is compared with the name column of
// enu_elem_type. Reordering the list or changing a letter breaks the lookup.
constexpr std::array<const char*, 6> kElementTypes = {"Полная прямая", "Неполная прямая", "Сложная прямая",
                                                      "Полная кривая", "Неполная кривая", "Съезд на боковой путь"};

// Packs a coordinate as a bound parameter, so it reaches the query as a binary double and is not
// rounded by printing it into the SQL.
VIBField DoubleField(double value)
{
    VIBField field;
    field.Assign(SQL_DOUBLE, &value, sizeof(value));
    return field;
}

} // namespace

// Codes 1 and 3 share the id 1 and code 2 keeps its own; anything else, such as 7, gives 0.
std::int32_t CurveInstructionId(std::int32_t instructionCode)
{
    if (instructionCode == 1 || instructionCode == 3)
        return 1;
    return instructionCode == 2 ? 2 : 0;
}

VCurveDbWriter::VCurveDbWriter(std::int32_t kind, std::shared_ptr<VDataSet> ride,
                               boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                               std::int64_t parentId, std::int64_t repairProjectId, std::uint8_t wear)
    : kind(kind), parentId(parentId), repairProjectId(repairProjectId), wear(wear), ride(std::move(ride)),
      database(std::move(database)), transaction(transaction)
{
}

// The kind is checked first because it indexes both arrays. Role 1 with kind 2 gives
// msr_plan_elem_model; role 5 with kind 1 has no table and gives the station placeholder.
std::string VCurveDbWriter::GetTableName(int role) const
{
    if (kind < 0 || kind > 4)
        return "(BAD CURVE TYPE)";
    // A negative role becomes a very large unsigned number, so the single size test below rejects
    // it too.
    const auto index = static_cast<unsigned>(role);
    if (index < kTables.size() && kTables[index][static_cast<std::size_t>(kind)] != nullptr)
        return kTables[index][static_cast<std::size_t>(kind)];
    return kBadTable[static_cast<std::size_t>(kind)];
}

// Gives a subquery that FindPlanElement puts in parentheses. Valid types are 0 to 5; type 3, for
// example, selects the id of 'Полная кривая'.
std::string VCurveDbWriter::GetElementTypeQuery(int type)
{
    if (type < 0 || type >= static_cast<int>(kElementTypes.size()))
        return "";
    return std::string("select id from enu_elem_type where name = '") + kElementTypes[static_cast<std::size_t>(type)] +
           "'";
}

std::int32_t VCurveDbWriter::GetCurveListCode() const
{
    return kind == 2 ? PRM_MODEL_CURVES : PRM_CURVE_MARKS;
}

template <typename Call> bool VCurveDbWriter::Run(const std::string& sql, Call&& call)
{
    try
    {
        call();
        return true;
    }
    catch (...)
    {
        // Has to be built inside the handler, while the exception is still current. The text joins
        // the exception message, the database error and, after a blank line, the SQL.
        errorText = CurrentErrorText(VErrorText::Message) + L": " + StringToWString(database->GetErrorText()) +
                    L"\n\n" + StringToWString(sql);
    }
    return false;
}

bool VCurveDbWriter::ExecuteStatement(const std::string& sql)
{
    // Emptied first so that no rows of an earlier query can be taken for the result of this one.
    result = VIBDataHandlerParameter();
    return Run(sql, [&] { database->ExecuteQuery(transaction, sql.c_str(), result); });
}

bool VCurveDbWriter::InsertRow()
{
    std::string sql = row.BuildInsert();
    return Run(sql,
               [&]
               {
                   // Texts are cut to the column lengths before GetValues reads them. The lengths
                   // are fetched inside the callback, so a failure there is reported by Run as
                   // well.
                   row.LimitTexts(GetTextColumnLengths(*database, transaction, row.GetTable()));
                   database->ExecuteImmediateWithParams(transaction, sql.c_str(), row.GetValues());
               });
}

bool VCurveDbWriter::InsertRowReturningId(std::int64_t& id)
{
    // The SQL built here serves the error text only; InsertReturningId works from the row itself.
    // On failure id keeps its former value.
    return Run(BuildInsertReturningId(row),
               [&]
               {
                   row.LimitTexts(GetTextColumnLengths(*database, transaction, row.GetTable()));
                   id = InsertReturningId(*database, transaction, row);
               });
}

// True means only that the query ran. The id is set when exactly one element matches; with none or
// several it stays empty and a warning is logged, so the caller must test it separately. The
// values fill the question marks of the condition in order.
bool VCurveDbWriter::FindPlanElement(int type, const std::string& condition, const std::vector<double>& values,
                                     std::optional<std::int64_t>& id)
{
    id.reset();
    const std::string sql = "select id from " + GetTableName(CURVE_ROLE_PLAN_ELEMENTS) + " where enu_elem_type_id = (" +
                            GetElementTypeQuery(type) + ") and " + condition + " and " +
                            GetTableName(CURVE_ROLE_PARENT) + "_id = " + std::to_string(parentId);
    std::vector<VIBField> params;
    for (const double value : values)
        params.push_back(DoubleField(value));
    result = VIBDataHandlerParameter();
    if (!Run(sql, [&] { database->QueryWithParams(transaction, sql.c_str(), params, result); }))
        return false;
    if (result.GetRowCount() == 1)
    {
        id = result.GetField(0, 0).GetInt();
        return true;
    }
    std::wstring where;
    for (const double value : values)
        where += (where.empty() ? L"" : L" - ") + StringToWString(FormatSqlDouble(value, 6));
    WriteLog(LogLevelWarn,
             (result.GetRowCount() == 0 ? L"Не найден элемент плана (" : L"Неоднозначный элемент плана (") +
                 StringToWString(GetTableName(CURVE_ROLE_PLAN_ELEMENTS)) + L", " + where + L")");
    return true;
}

// Joins the entries with a semicolon, so two curves A and B give "A; B"; with nothing left out the
// notice is empty.
std::wstring VCurveDbWriter::GetLeftOutNotice() const
{
    if (leftOutCurves.empty())
        return {};
    std::wstring notice;
    for (const std::wstring& curve : leftOutCurves)
        notice += (notice.empty() ? L"" : L"; ") + curve;
    return notice;
}

// The coordinate is passed twice, once for each question mark. Both bounds are strict: an element
// from 10.0 to 10.5 holds 10.2 but not 10.0.
bool VCurveDbWriter::FindPlanElementHolding(int type, double coord, std::optional<std::int64_t>& id)
{
    return FindPlanElement(type, "start_abs < ? and end_abs > ?", {coord, coord}, id);
}

// The element must lie strictly inside the span: one that starts exactly at from is not found.
bool VCurveDbWriter::FindPlanElementBetween(int type, double from, double to, std::optional<std::int64_t>& id)
{
    return FindPlanElement(type, "start_abs > ? and end_abs < ?", {from, to}, id);
}

bool VCurveDbWriter::ClearPreviousCurves()
{
    const std::string id = std::to_string(parentId);
    const std::string parent = GetTableName(CURVE_ROLE_PARENT);
    if (!ExecuteStatement("delete from " + GetTableName(CURVE_ROLE_PLAN_ELEMENTS) + " where " + parent + "_id = " + id +
                          ";"))
        return false;
    // Only kinds 0 and 2 have counters to reset in the parent row; for the others the delete is
    // all that is done.
    if (kind == 0)
        return ExecuteStatement("update " + parent +
                                " set crv_count=0, crv_date=NULL, enu_iznos_type_id=NULL where id = " + id + ";");
    if (kind == 2)
        return ExecuteStatement("update " + parent + " set pasp_count=0, pasp_date=NULL where id=" + id + ";");
    return true;
}

// Looks for the block without loading it, using the same code that LoadRideData later requires.
bool VCurveDbWriter::HasCurveMarking() const
{
    return ride->HasBlock(GetCurveListCode());
}

bool VCurveDbWriter::LoadRideData()
{
    // Side tracks are optional, so the result is not checked.
    ride->Load(PRM_SIDEWAYS);
    const std::int32_t required[] = {kind == 2 ? PRM_MODEL_PLAN_ELEM_LIST : PRM_PLAN_ELEM_LIST,
                                     GetCurveListCode(),
                                     PRM_ABS_COORD,
                                     PRM_CURV_FROM_KURS,
                                     PRM_LEVEL,
                                     PRM_COURSE};
    // Loaded in list order, stopping at the first failure, whose text becomes errorText.
    for (const std::int32_t code : required)
    {
        if (!ride->Load(code))
        {
            errorText = ride->GetLastError();
            return false;
        }
    }
    if ((kind == 0 || kind == 3) && wear != 0)
    {
        const std::int32_t width = GetWidthSourceCode(*ride);
        // A code of 0 means there is no width source to load.
        if (width != 0)
            ride->Load(width);
        // Wear data that cannot be loaded cost only a warning, and the method still returns true.
        for (const std::int32_t code : {std::int32_t{PRM_UNI_WEAR}, std::int32_t{PRM_UNI_WEAR_UNLOADED}})
            if (!ride->Load(code))
                WriteLog(LogLevelWarn, ride->GetLastError());
    }
    if (kind == 0)
        ride->Load(PRM_DIFF_WIDTH);
    // Comes after the loads because it rebuilds the list from loaded data; the argument is 1 for
    // the model curves and 0 for the other kinds.
    ride->RebuildPlanElemList(kind == 2 ? 1 : 0);
    return true;
}

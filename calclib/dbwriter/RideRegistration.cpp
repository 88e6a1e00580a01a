/*
 * Keeps one msr_trail row per ride file, using the file's name as the key. Registration looks the
 * name up, then either inserts a full row with zeroed counters or refreshes the descriptive
 * columns, and leaves the commit to the caller. FindRideTrailId gives other writers the row's id
 * under the same key. The two treat a failure differently: registration returns a text and leaves
 * the transaction open, the lookup ends it.
 */
#include "calclib/dbwriter/RideRegistration.h"

#include "baselib/folders/VFileName.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/VDbRowWriter.h"
#include "calclib/dbwriter/VTableWriterFrame.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <cmath>

namespace
{
// Each count column with its date column. Used only for a new row; a refresh leaves the counters
// as the data writers set them.
const char* const kCounterPairs[][2] = {
    {"otst_count", "otst_date"},       {"crv_count", "crv_date"},
    {"pasp_count", "pasp_date"},       {"stat_count", "stat_date"},
    {"zaz_count", "zaz_date"},         {"prof_count", "prof_date"},
    {"planspd_count", "planspd_date"}, {"jag_count", "jag_date"},
    {"spala_marker_count", "spala_marker_date"}, {"opmark_count", "opmark_date"},
    {"per_tel_count", "per_tel_date"}, {"per_kuz_count", "per_kuz_date"},
    {"uklon_count", "uklon_date"},     {"pulled_count", "pulled_date"},
    {"pr_ngr_count", "pr_ngr_date"},
};

std::wstring RideFileName(const VDataSet& ride)
{
    return VFileName(ride.GetFileName()).GetName();
}

// The way's id by its code and its direction's code, both bound.
const char* const kWaySelect = "(select w.id from adm_way w join adm_direction d on w.adm_direction_id = d.id "
                               "where w.code = ? and d.code = ?)";

// Fills the columns that describe the ride. With insert false it omits the file name, which is the
// search key, and the vendor, model and shift chief, which keep their stored values.
void AddDescription(VDbRowWriter& row, VDataSet& ride, bool insert)
{
    const VWaySection bounds = ride.GetRideBounds();
    const VAbsCoordData& coord = ride.GetAbsCoord();
    // Must precede the GetItem calls below, which read the first and the last coordinate and have
    // nothing to read in an empty channel.
    if (coord.GetCount() == 0)
        throw VSimpleException(L"Нет координат поездки", RideFileName(ride));
    // The values follow the order of the placeholders: way code first, then direction code. If no
    // way matches, the subquery gives NULL.
    row.AddBoundExpression("adm_way_id", kWaySelect, {ride.GetWayName(), ride.GetDirectionCodeText()});
    row.AddWideString("nvps", ride.GetCarNumber());
    row.AddDate("date_trail", ride.GetRideDate());
    row.AddDouble("start_abs", coord.GetItem(0), 6);
    row.AddDouble("end_abs", coord.GetItem(coord.GetCount() - 1), 6);
    row.AddInt("start_km", bounds.start.km);
    // The fraction of a metre is cut, not rounded: 345.9 is stored as 345.
    row.AddInt("start_m", static_cast<std::int64_t>(std::trunc(bounds.start.m)));
    row.AddInt("end_km", bounds.end.km);
    row.AddInt("end_m", static_cast<std::int64_t>(std::trunc(bounds.end.m)));
    if (insert)
        row.AddWideString("filename", RideFileName(ride));
    row.AddInt("enu_type_of_trail_id", ride.GetRideType());
    row.AddProgramVersionAndDate("prog_version");
    if (insert)
    {
        row.AddWideString("vps_vendor", ride.GetCarVendor());
        row.AddWideString("vps_model", ride.GetCarModel());
        row.AddWideString("fio", ride.GetShiftChief());
    }
    const std::wstring kesp = ride.GetHistory().GetProgramVersion();
    // A version that is empty or longer than 32 characters is left out whole, so a refresh keeps
    // the stored one. The source text below differs: an empty one is written.
    if (!kesp.empty() && kesp.size() <= 32)
        row.AddWideString("version_kesp", kesp);
    const std::wstring source = ride.GetDataSourceText();
    if (source.size() <= 32)
        row.AddWideString("source_kesp", source);
}
} // namespace

VDateTime CounterRepairDate(const VDataSet& ride)
{
    // One second is enough because IsDateNewer compares to the second and equal dates do not count
    // as newer: for a file created at 10:00:00 the counters get 09:59:59, and data dated 10:00:00
    // are newer.
    return VDateTime::FromTimeT(ride.GetFileCreationTime().ToTimeT() - 1);
}

std::wstring RegisterRideInDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                    std::shared_ptr<VDataSet> ride)
{
    const std::wstring name = RideFileName(*ride);
    std::vector<VIBField> params;
    {
        VDbRowWriter key;
        key.Assign("msr_trail");
        key.AddWideString("filename", name);
        params = key.GetValues();
    }
    const std::string lookup = "select filename from msr_trail where filename = ?;";
    VIBDataHandlerParameter found;
    try
    {
        database->QueryWithParams(transaction, lookup.c_str(), params, found);
    }
    catch (const VException&)
    {
        return MakeStatementErrorText(*database, lookup);
    }
    // With several rows under one name, the update below would change them all, so registration
    // stops here.
    if (found.GetRowCount() > 1)
        return L"Неуникальная запись о поездке";

    const bool insert = found.GetRowCount() == 0;
    VDbRowWriter row;
    row.Assign("msr_trail");
    try
    {
        AddDescription(row, *ride, insert);
    }
    catch (const VException& error)
    {
        const std::wstring text = error.what() + L" (" + error.GetDetails() + L")";
        WriteLog(LogLevelError, text);
        return text;
    }
    if (insert)
    {
        const VDateTime date = CounterRepairDate(*ride);
        for (const auto& pair : kCounterPairs)
        {
            row.AddInt(pair[0], 0);
            row.AddDate(pair[1], date);
            // The curve counter has a companion column that must start at 0 with it.
            if (std::string(pair[0]) == "crv_count")
                row.AddInt("crv_optics", 0);
        }
    }
    std::string sql;
    try
    {
        // Applied before the statement is built and the values are taken, so that the limits hold
        // for what is bound.
        row.LimitTexts(GetTextColumnLengths(*database, transaction, "msr_trail"));
        sql = insert ? row.BuildInsert() : row.BuildUpdate("filename = ?");
        std::vector<VIBField> bound = row.GetValues();
        // The where clause follows the set list, so the name's placeholder is the last one and its
        // value must be appended last.
        if (!insert)
            bound.push_back(params.front());
        database->ExecuteImmediateWithParams(transaction, sql.c_str(), bound);
    }
    catch (const VException&)
    {
        return MakeStatementErrorText(*database, sql);
    }
    return L"";
}

std::int64_t FindRideTrailId(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                             const VFileName& file)
{
    try
    {
        VDbRowWriter key;
        key.Assign("msr_trail");
        key.AddWideString("filename", file.GetName());
        VIBDataHandlerParameter found;
        database->QueryWithParams(transaction, "select id from msr_trail where filename = ?;", key.GetValues(),
                                  found);
        return found.GetRowCount() > 0 ? found.GetField(0, 0).GetInt() : 0;
    }
    catch (...)
    {
        // The caller's transaction ends with the failed lookup; a rollback that fails as well is only logged.
        VIBTransactionGuard failedLookup(*database, transaction);
        return -1;
    }
}

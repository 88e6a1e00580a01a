/*
 * Answers questions about a stored evaluation with short parameterised queries. Each function
 * binds its key, starts a read-only transaction, puts a guard over it, runs its query and turns
 * the rows into plain values before the guard ends the transaction. Nothing is kept between calls,
 * so two calls in a row may see different states of the database.
 */
#include "repair/ui/RepairEstimateRides.h"

#include <ibase.h>

#include "calclib/dbwriter/VDbRowWriter.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionGuard.h"

namespace
{
// Before the repair (type 1, "До ремонта") sorts ahead of after it (type 2, "После ремонта").
constexpr const char* SectionRides = "select t.filename from msr_trail t inner join repair_sections rs "
                                     "on t.id = rs.msr_trail_id inner join repair_estim re "
                                     "on rs.repair_estim_id = re.id "
                                     "where re.repair_project_id = ? "
                                     "order by rs.enu_repair_section_type_id";
// Distinct folds several repair_sssp_in_year rows of one ride into a single name.
constexpr const char* YearAfterRide = "select distinct t.filename from msr_trail t inner join repair_sssp_in_year rsy "
                                      "on t.id = rsy.msr_trail_id inner join repair_estim re "
                                      "on rsy.repair_estim_id = re.id "
                                      "where re.repair_project_id = ?";
constexpr const char* EstimateOfRepair = "select id from repair_estim where repair_project_id = ?";
constexpr const char* RideDate = "select date_trail from msr_trail where filename = ?";

// The id is widened first because Assign gets the address of a SQL_INT64 value, which must be
// eight bytes wide.
std::vector<VIBField> RepairKey(std::int32_t repairId)
{
    std::vector<VIBField> params(1);
    const std::int64_t key = repairId;
    params[0].Assign(SQL_INT64, &key, 0);
    return params;
}
} // namespace

bool HasRepairEstimate(VIBDatabase& database, std::int32_t repairId)
{
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    // Declared after the transaction, so it is destroyed first and still finds the transaction
    // alive, on a return as on an exception.
    const VIBTransactionGuard exit(database, transaction);
    VIBDataHandlerParameter rows;
    database.QueryWithParams(transaction, EstimateOfRepair, RepairKey(repairId), rows);
    return rows.GetRowCount() > 0;
}

VDateTime GetRideDate(VIBDatabase& database, const std::wstring& fileName)
{
    // The name is bound in the connection's character set, as the ride writer stores it.
    VDbRowWriter key;
    key.Assign("msr_trail");
    key.AddWideString("filename", fileName);
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    const VIBTransactionGuard exit(database, transaction);
    VIBDataHandlerParameter rows;
    database.QueryWithParams(transaction, RideDate, key.GetValues(), rows);
    if (rows.GetRowCount() == 0)
        return VDateTime();
    // A row without a date reads as no date, as a ride without a row.
    const VDateTime date = VDateTime::FromTm(rows.GetField(0, 0).ToDateTime());
    return date.IsNull() ? VDateTime() : date;
}

std::vector<std::wstring> GetEstimateRideNames(VIBDatabase& database, std::int32_t repairId)
{
    const std::vector<VIBField> params = RepairKey(repairId);
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    const VIBTransactionGuard exit(database, transaction);

    std::vector<std::wstring> names;
    VIBDataHandlerParameter sections;
    database.QueryWithParams(transaction, SectionRides, params, sections);
    // A single row is taken as the ride after, whatever its section type: one row b gives {empty,
    // b}, two rows a and b give {a, b}. With no row, or more than two, names stays empty.
    if (sections.GetRowCount() == 1)
        names = {std::wstring(), ReadText(sections, 0, 0)};
    else if (sections.GetRowCount() == 2)
        names = {ReadText(sections, 0, 0), ReadText(sections, 1, 0)};

    VIBDataHandlerParameter yearAfter;
    database.QueryWithParams(transaction, YearAfterRide, params, yearAfter);
    // Appended to what is there, hence size 1 without section rides and 3 with them; only the
    // first row is used.
    if (yearAfter.GetRowCount() > 0)
        names.push_back(ReadText(yearAfter, 0, 0));
    return names;
}

#include "repair/ui/RepairEstimateRides.h"

#include <ibase.h>

#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionExit.h"

namespace
{
// Before the repair (type -1) sorts ahead of after it (type 1).
constexpr const char* SectionRides = "select t.filename from msr_trail t inner join repair_sections rs "
                                     "on t.id = rs.msr_trail_id inner join repair_estim re "
                                     "on rs.repair_estim_id = re.id "
                                     "where re.repair_project_id = ? "
                                     "order by rs.enu_repair_section_type_id";
constexpr const char* YearAfterRide = "select distinct t.filename from msr_trail t inner join repair_sssp_in_year rsy "
                                      "on t.id = rsy.msr_trail_id inner join repair_estim re "
                                      "on rsy.repair_estim_id = re.id "
                                      "where re.repair_project_id = ?";
} // namespace

std::vector<std::wstring> GetEstimateRideNames(VIBDatabase& database, std::int32_t repairId)
{
    std::vector<VIBField> params(1);
    const std::int64_t key = repairId;
    params[0].Assign(SQL_INT64, &key, 0);
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    const VIBTransactionExit exit(database, transaction);

    std::vector<std::wstring> names;
    VIBDataHandlerParameter sections;
    database.QueryWithParams(transaction, SectionRides, params, sections);
    if (sections.GetRowCount() == 1)
        names = {std::wstring(), ReadText(sections, 0, 0)};
    else if (sections.GetRowCount() == 2)
        names = {ReadText(sections, 0, 0), ReadText(sections, 1, 0)};

    VIBDataHandlerParameter yearAfter;
    database.QueryWithParams(transaction, YearAfterRide, params, yearAfter);
    if (yearAfter.GetRowCount() > 0)
        names.push_back(ReadText(yearAfter, 0, 0));
    return names;
}

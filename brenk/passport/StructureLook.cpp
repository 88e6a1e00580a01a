/*
 * Adds the row counts of all looks into one SQL sum and compares its text with zero.
 */
#include "brenk/passport/StructureLook.h"

#include "dblib/dbfunc/DbHelperQueries.h"

bool NothingToBringUp(VIBDatabase& database, VIBTransaction& transaction, const std::vector<VStructureLook>& looks)
{
    std::string counts;
    std::vector<VIBField> params;
    for (const VStructureLook& look : looks)
    {
        counts += (counts.empty() ? "(select count(*) " : " + (select count(*) ") + look.rows + ")";
        // Appended in the order of the subqueries, since the placeholders bind by position.
        params.insert(params.end(), look.params.begin(), look.params.end());
    }
    // Without looks the sum is empty, so no query runs.
    return counts.empty() ||
           QueryFirstValueCached(database, transaction, "select " + counts + " from rdb$database", params) == L"0";
}

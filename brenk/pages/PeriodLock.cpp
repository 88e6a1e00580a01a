#include "brenk/pages/PeriodLock.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

#include <cstdint>
#include <vector>

namespace
{
// The id that the one-column query gives, none when it gives no single row.
std::optional<std::int64_t> IdOf(VIBDatabase& database, VIBTransaction& transaction, const char* sql,
                                 const std::vector<VIBField>& params)
{
    VIBDataHandlerParameter rows;
    database.QueryWithParams(transaction, sql, params, rows);
    if (rows.GetRowCount() != 1 || rows.GetField(0, 0).IsNull())
        return std::nullopt;
    return rows.GetField(0, 0).GetInt();
}
} // namespace

void LockWayForPeriodPage(VIBDatabase& database, VIBTransaction& transaction, const std::string& periodTable,
                          const std::wstring& directionCode, const std::wstring& wayCode,
                          const std::optional<std::wstring>& trainType)
{
    const std::optional<std::int64_t> way =
        IdOf(database, transaction,
             "select w.id from adm_way w join adm_direction d on d.id = w.adm_direction_id where w.code = ? and "
             "d.code = ?",
             {MakeTextParam(wayCode), MakeTextParam(directionCode)});
    if (!way)
        return;
    VPeriodKind periods{periodTable, std::nullopt};
    if (trainType)
        if (const auto type = IdOf(database, transaction, "select id from enu_type_train where name = ?",
                                   {MakeTextParam(*trainType)}))
            periods.trainType = static_cast<std::int32_t>(*type);
    const std::wstring what =
        L"Период пути " + directionCode + L" - " + wayCode + L" в таблице " + StringToWString(periodTable);
    std::wstring refusal;
    if (!WayHeldByAnother(database, transaction, *way, what, &refusal) &&
        LockWayForItsPeriods(database, transaction, periods, *way, what, &refusal))
        return;
    throw VSimpleException(refusal + L". Период не записан; изменения, сделанные раньше, остаются несохранёнными.",
                           L"");
}

#include "brenk/ekasui/EkasuiDatedPeriods.h"

#include "brenk/passport/RowMadeMeanwhile.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

#include <vector>

namespace
{
std::vector<std::int64_t> DatedPeriods(VIBDatabase& database, VIBTransaction& transaction,
                                       const std::vector<VIBField>& params, const std::string& periodTable)
{
    const std::string sql =
        "select id from " + periodTable + " where adm_way_id = ? and start_date = ? and end_date = ?";
    VIBDataHandlerParameter rows;
    database.QueryCachedWithParams(transaction, sql, params, rows);
    std::vector<std::int64_t> ids;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        ids.push_back(rows.GetField(row, 0).GetInt());
    return ids;
}
} // namespace

VPeriodLookup FindDatedPeriod(VIBDatabase& database, VIBTransaction& transaction, const VWayTable& ways,
                              const std::string& periodTable, const std::wstring& directionCode,
                              const std::wstring& wayCode, ISC_DATE start, ISC_DATE end, const VWaysLooked* looked,
                              bool taken, bool beginsAgain)
{
    const auto way = ways.find(directionCode + L" - " + wayCode);
    if (way == ways.end())
        return {VPeriodAnswer::WayUnknown, 0};
    const std::vector<VIBField> params{MakeInt64Param(way->second), MakeDateParam(start), MakeDateParam(end)};
    try
    {
        const std::wstring what =
            L"Период пути " + directionCode + L" - " + wayCode + L" в таблице " + StringToWString(periodTable);
        // The rows that the import writes into the period hold the way's record of changes too (the tables'
        // triggers): the way is taken first, whether its period of these dates is stored already or made now, so
        // that another program's hold of it (the editor's unsaved edit) refuses the way after a moment instead of
        // holding every statement of its rows; it is told so, with no period. The way, locked, holds off another
        // program's period meanwhile; one that it made is read again, and it is this one's once this transaction
        // sees it with these dates.
        std::wstring refusal;
        bool changedMeanwhile = false;
        if (!taken && !TakeWayForImport(database, transaction, {periodTable, std::nullopt}, way->second, what, &refusal,
                                        looked, beginsAgain ? &changedMeanwhile : nullptr))
        {
            VPeriodLookup refused{VPeriodAnswer::Failed, 0};
            if (changedMeanwhile)
                refused.changedMeanwhile = refusal;
            else
                VLogStream(LogLevelError) << refusal << L": строки не загружены";
            return refused;
        }
        auto ids = DatedPeriods(database, transaction, params, periodTable);
        if (ids.empty())
        {
            const std::string insert =
                "insert into " + periodTable + " (adm_way_id, start_date, end_date) values (?, ?, ?)";
            InsertUnlessMadeMeanwhile(
                database, transaction, {periodTable, {"adm_way_id", "start_date"}},
                [&] { database.ExecuteCachedWithParams(transaction, insert, params, VFirstExecution::Prepared); },
                what);
            ids = DatedPeriods(database, transaction, params, periodTable);
            if (ids.empty())
                VLogStream(LogLevelError) << what
                                          << L" с датами этих строк создан другой программой во время импорта "
                                             L"или с другой датой конца: строки не загружены";
        }
        if (ids.size() == 1)
            return {VPeriodAnswer::Found, ids.front()};
        return {ids.empty() ? VPeriodAnswer::Failed : VPeriodAnswer::Conflict, 0};
    }
    catch (const VException& error)
    {
        // A period of the same start and another end, or dates that the table refuses: the rows of these dates
        // have no period.
        VLogStream(LogLevelError) << L"Период пути " << directionCode << L" - " << wayCode << L" в таблице "
                                  << StringToWString(periodTable) << L": " << error.GetFullText();
    }
    return {VPeriodAnswer::Failed, 0};
}

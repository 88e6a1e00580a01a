/*
 * Before a page writes a row, turns the codes the user sees into a way's id and asks
 * WayHeldByAnother whether a different program holds that way. A held way ends in Refuse, which
 * throws, so a normal return means the caller may go on with its statement. The period variant
 * also takes the lock through LockWayForItsPeriods in the transaction it is given, so it has to
 * run before the period's statement and in that same transaction. Nothing here commits or rolls
 * back.
 */
#include "brenk/pages/PeriodLock.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

#include <cstdint>
#include <locale>
#include <vector>

namespace
{
// The id that the one-column query gives, none when it gives no single row.
std::optional<std::int64_t> IdOf(VIBDatabase& database, VIBTransaction& transaction, const char* sql,
                                 const std::vector<VIBField>& params)
{
    VIBDataHandlerParameter rows;
    database.QueryWithParams(transaction, sql, params, rows);
    // The count is tested first, so GetField(0, 0) is read only when that row exists. Several rows
    // give none as well, so an ambiguous pair of codes does not pick a way at random.
    if (rows.GetRowCount() != 1 || rows.GetField(0, 0).IsNull())
        return std::nullopt;
    return rows.GetField(0, 0).GetInt();
}

std::optional<std::int64_t> WayOf(VIBDatabase& database, VIBTransaction& transaction,
                                  const std::wstring& directionCode, const std::wstring& wayCode)
{
    // The parameters follow the question marks: the way's code first, then the direction's,
    // although the function takes them the other way round.
    return IdOf(database, transaction,
                "select w.id from adm_way w join adm_direction d on d.id = w.adm_direction_id where w.code = ? and "
                "d.code = ?",
                {MakeTextParam(wayCode), MakeTextParam(directionCode)});
}


// The reason for the user, with what was not written.
[[noreturn]] void Refuse(const std::wstring& refusal, const wchar_t* unwritten)
{
    throw VSimpleException(refusal + L". " + unwritten + L"; изменения, сделанные раньше, остаются несохранёнными.",
                           L"");
}
} // namespace

void LookAtWayForPage(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& grid,
                      const std::wstring& directionCode, const std::wstring& wayCode)
{
    if (const std::optional<std::int64_t> way = WayOf(database, transaction, directionCode, wayCode))
        LookAtWayRowForPage(database, transaction, grid, *way, directionCode, wayCode);
}

void LookAtWayRowForPage(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& grid,
                         std::int64_t wayId, const std::wstring& directionCode, const std::wstring& wayCode)
{
    const std::wstring what = L"Строка пути " + directionCode + L" - " + wayCode + L" в таблице «" + grid + L"»";
    std::wstring refusal;
    if (WayHeldByAnother(database, transaction, wayId, what, &refusal))
        Refuse(refusal, L"Строка не записана");
}

void LookAtDirectionRowForPage(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& grid,
                               std::int64_t directionId, const std::wstring& directionCode)
{
    VIBDataHandlerParameter ways;
    database.QueryWithParams(transaction, "select id, code from adm_way where adm_direction_id = ? order by code",
                             {MakeInt64Param(directionId)}, ways);
    // The first held way throws out of the loop, so later ways are not looked at; a direction
    // without ways passes.
    for (std::size_t row = 0; row < ways.GetRowCount(); ++row)
        LookAtWayRowForPage(database, transaction, grid, ways.GetField(row, 0).GetInt(), directionCode,
                            ways.GetField(row, 1).GetText(std::locale::classic()));
}

void LockWayForPeriodPage(VIBDatabase& database, VIBTransaction& transaction, const std::string& periodTable,
                          const std::wstring& directionCode, const std::wstring& wayCode,
                          const std::optional<std::wstring>& trainType)
{
    const std::optional<std::int64_t> way = WayOf(database, transaction, directionCode, wayCode);
    if (!way)
        return;
    VPeriodKind periods{periodTable, std::nullopt};
    // A name that finds no single id leaves trainType unset, as if no type had been given.
    if (trainType)
        if (const auto type = IdOf(database, transaction, "select id from enu_type_train where name = ?",
                                   {MakeTextParam(*trainType)}))
            periods.trainType = static_cast<std::int32_t>(*type);
    const std::wstring what =
        L"Период пути " + directionCode + L" - " + wayCode + L" в таблице " + StringToWString(periodTable);
    std::wstring refusal;
    // The look comes first, and && skips the lock attempt when another holder was found; whichever
    // step fails leads to Refuse with the text put in refusal.
    if (!WayHeldByAnother(database, transaction, *way, what, &refusal) &&
        LockWayForItsPeriods(database, transaction, periods, *way, what, &refusal))
        return;
    Refuse(refusal, L"Период не записан");
}

/*
 * Finds a road's default НОД by name and, for callers that want it made, inserts the missing row
 * and reads it back. Both functions work in the caller's transaction and commit nothing, so a new
 * row lasts only if the caller commits. Lookup and creation share one name constant, which is how
 * the inserted row is found again.
 */
#include "brenk/passport/DefaultNod.h"

#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeNumbers.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"

#include <limits>
#include <locale>

const wchar_t NodMissingText[] = L"НОД отсутствует в БД ВЕЛТА";

namespace
{
const wchar_t DefaultNodName[] = L"По умолчанию";

// The code of a new НОД: one more than the highest of all roads.
std::int32_t NextNodCode(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                         const std::function<void(const std::wstring&)>& badCode)
{
    const std::wstring highest =
        QueryFirstValue(database, transaction, "select first 1 code from adm_nod order by code desc");
    if (highest.empty())
        return 1;
    const auto number = ParseWholeInt32(highest);
    // The maximum itself is excluded because adding one to 2147483647 would overflow.
    if (number && *number < std::numeric_limits<std::int32_t>::max())
        return *number + 1;
    // Reporting does not end the work: unless badCode throws, the insert goes on with the fallback
    // code.
    badCode(L"ОШИБКА: Некорректный код НОД: " + highest);
    return std::numeric_limits<std::int32_t>::min() + 1;
}
} // namespace

std::optional<std::int64_t> FindDefaultNod(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                           std::int64_t roadId)
{
    VIBDataHandlerParameter rows;
    // Two rows are enough to tell a single НОД from several, so no more are fetched.
    database->QueryWithParams(transaction, "select id from adm_nod where name = ? and adm_road_id = ? rows 2",
                              {MakeTextParam(DefaultNodName), MakeInt64Param(roadId)}, rows);
    if (rows.GetRowCount() != 1)
        return std::nullopt;
    return ParseWholeInt64(rows.GetField(0, 0).GetText(std::locale::classic()));
}

std::int64_t FindOrMakeDefaultNod(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                  std::int64_t roadId, const std::function<void(const std::wstring&)>& badCode)
{
    const std::wstring stored = QueryFirstValue(database, transaction,
                                                "select count(*) from adm_nod where name = ? and adm_road_id = ?",
                                                {MakeTextParam(DefaultNodName), MakeInt64Param(roadId)});
    // Only a count of zero leads to an insert. With two or more rows nothing is added, the lookup
    // below finds no single row and the exception follows.
    if (stored == L"0")
        database->ExecuteSqlWithParams(
            transaction, "insert into adm_nod (code, name, adm_road_id) values (?, ?, ?)",
            {MakeTextParam(std::to_wstring(NextNodCode(database, transaction, badCode))), MakeTextParam(DefaultNodName),
             MakeInt64Param(roadId)});
    // The insert returns no id, so the row is looked up in the same transaction, which sees its
    // own uncommitted insert.
    const auto id = FindDefaultNod(database, transaction, roadId);
    if (!id)
        throw VSimpleException(NodMissingText, L"adm_road_id = " + std::to_wstring(roadId));
    return *id;
}

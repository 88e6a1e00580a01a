#include "brenk/passport/NewPeriodsOfWays.h"

#include "brenk/passport/ImportConnectionLoss.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

#include <algorithm>
#include <memory>
#include <string>

namespace
{
// The ways of one statement: every chunk has the same text, so that one prepared statement takes them all, the last
// one repeating its last way.
constexpr std::size_t WaysAtOnce = 32;

// The longest list of ids that the statement keeps of a way (",1,5,9,"), as the look of one way keeps them.
constexpr std::size_t IdListLength = 8000;

// For each way of the list that the transaction sees, as LockWayForItsPeriods and FindCurrentPeriod do for one: its
// rows of SRV_WAY_CHANGE locked and listed; where the way's own row there is not among them, the way's periods of the
// kind listed, and, in a transaction begun now (an autonomous one, which sees what the others committed), the way's
// rows of changes against those listed and, when one is new, its periods against those listed (a period made
// meanwhile: answer 1, the way left out); then the way's own row made. A way with no current period then gets its new
// open one, beginning the day after its latest ended one, whose id the statement gives with the way's. A way of longer
// lists (answer 2) is left out.
std::string MakingStatement(const VPeriodTable& table)
{
    const std::string length = std::to_string(IdListLength);
    const std::string period = table.periodTable;
    const std::string train = table.trainType ? " and p.enu_type_train_id = :t" : "";
    std::string ways = ":w0";
    std::string params;
    for (std::size_t i = 0; i < WaysAtOnce; ++i)
    {
        params += ", w" + std::to_string(i) + " bigint = ?";
        if (i != 0)
            ways += ", :w" + std::to_string(i);
    }
    const std::string ofKind =
        "for select p.id from " + period + " p where p.adm_way_id = :way_id" + train + " into :id do ";
    return "execute block (" + std::string(table.trainType ? "t integer = ?" : "") +
           (table.trainType ? params : params.substr(2)) + ") returns (way_id bigint, period_id bigint) as " +
           "declare id bigint; declare own smallint; declare answer smallint; declare written smallint; " +
           "declare seen varchar(" + length + "); declare listed varchar(" + length + "); " +
           "begin for select w.id from adm_way w where w.id in (" + ways + ") into :way_id do begin " +
           "seen = ','; own = 0; answer = 0; " +
           "for select c.id from srv_way_change c where c.adm_way_id = :way_id with lock into :id do begin " +
           "if (id = -way_id) then own = 1; " + "if (char_length(seen) + 21 > " + length +
           ") then answer = 2; else seen = seen || id || ','; end " +
           "if (own = 0 and answer = 0) then begin listed = ','; " + ofKind + "if (char_length(listed) + 21 > " +
           length + ") then answer = 2; else listed = listed || id || ','; " +
           "if (answer = 0) then in autonomous transaction do begin written = 0; " +
           "for select c.id from srv_way_change c where c.adm_way_id = :way_id into :id do " +
           "if (position(',' || id || ',' in seen) = 0) then written = 1; " + "if (written = 1) then " + ofKind +
           "if (position(',' || id || ',' in listed) = 0) then answer = 1; end " +
           "if (answer = 0) then insert into srv_way_change (id, adm_way_id) values (-:way_id, :way_id); end " +
           "if (answer = 0 and not exists (select 1 from " + period + " p where p.adm_way_id = :way_id and " +
           "p.start_date <= current_date and current_date <= p.end_date" + train + ")) then begin " + "insert into " +
           period + " (adm_way_id, start_date, end_date" + (table.trainType ? ", enu_type_train_id" : "") +
           ") values (:way_id, coalesce((select max(p.end_date) + 1 " + "from " + period +
           " p where p.adm_way_id = :way_id and p.end_date < current_date" + train + "), " +
           "cast('1970-01-01' as date)), '9999-12-31'" + (table.trainType ? ", :t" : "") +
           ") returning id into :period_id; suspend; end end end";
}

// The ways of a statement that the database refused looked at again, as LookAtWays looked at them before: the
// statement waited, up to the transaction's bound, for a way that another program took since (an editor's unsaved
// edit), which its own lookup then finds held after a moment's look instead of waiting for it again. A way that the
// look cannot tell, or all of them where the look is refused too, gets its lookup's own look.
void LookAgain(VIBDatabase& database, VIBTransaction& transaction, const std::vector<std::int64_t>& ways,
               VWaysLooked& looked)
{
    for (const std::int64_t way : ways)
        looked.ways.erase(way);
    const VWaysLooked again = AheadUnlessLost(database, [&] { return LookAtWays(database, transaction, ways); });
    looked.ways.insert(again.ways.begin(), again.ways.end());
}
} // namespace

std::unordered_map<std::int64_t, std::int64_t> MakeNewPeriodsOfWays(VIBDatabase& database, VIBTransaction& transaction,
                                                                    const VPeriodTable& table,
                                                                    const std::vector<std::int64_t>& wayIds,
                                                                    VWaysLooked& looked)
{
    std::vector<std::int64_t> taken;
    for (const std::int64_t way : wayIds)
        if (const auto found = looked.ways.find(way);
            found != looked.ways.end() && (found->second == VWayLooked::Free || found->second == VWayLooked::Own))
            taken.push_back(way);
    std::unordered_map<std::int64_t, std::int64_t> made;
    if (taken.empty())
        return made;
    const std::string sql = MakingStatement(table);
    for (std::size_t first = 0; first < taken.size(); first += WaysAtOnce)
    {
        const std::size_t end = std::min(first + WaysAtOnce, taken.size());
        std::vector<VIBField> params;
        if (table.trainType)
            params.push_back(MakeInt32Param(*table.trainType));
        for (std::size_t i = 0; i < WaysAtOnce; ++i)
            params.push_back(MakeInt64Param(taken[std::min(first + i, end - 1)]));
        // A statement refused undoes its work: its ways are taken one by one, and meet the refusal themselves.
        const auto rows = AheadUnlessLost(database,
                                          [&]
                                          {
                                              auto answer = std::make_unique<VIBDataHandlerParameter>();
                                              database.QueryCachedWithParams(transaction, sql, params, *answer);
                                              return answer;
                                          });
        if (!rows)
        {
            LookAgain(database, transaction, {taken.begin() + first, taken.begin() + end}, looked);
            continue;
        }
        for (std::size_t row = 0; row < rows->GetRowCount(); ++row)
            made.emplace(rows->GetField(row, 0).GetInt(), rows->GetField(row, 1).GetInt());
    }
    return made;
}

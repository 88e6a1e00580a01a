/*
 * Gives the database trees one way to fill an item's children, along with SQL text they share. A
 * caller hands RunTreeLoader a body, which can convert its parameters, read rows through
 * RunTreeQuery in the transaction it is given and append items. TrailColumns and
 * TrailOverlapCondition name the ride table by the alias t, which the caller's statement must
 * define.
 */
#include "uilib/trees/TreeLoader.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBClientText.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"

#include <locale>

void RunTreeLoader(wxTreeCtrl& tree, const wxTreeItemId& item, VIBDatabase& database, VLoaderEnding ending,
                   const std::function<void(VIBTransaction&)>& body)
{
    tree.Freeze();
    tree.DeleteChildren(item);
    VIBTransaction transaction;
    VIBTransactionGuard guard(database, transaction);
    // The reading loader keeps what it read before an error; any other one rolls back at the scope's end.
    const auto endAfterError = [&]()
    {
        // A handle of 0 is taken to mean that no transaction was started, so there is nothing to
        // end.
        if (ending == VLoaderEnding::CommitOrRollback && transaction.handle != 0)
            guard.CommitOrRollback();
    };
    try
    {
        database.StartReadOnlyTransaction(transaction);
        body(transaction);
        if (ending == VLoaderEnding::CommitOrRollback)
            guard.CommitOrRollback();
        else
            guard.Commit();
    }
    catch (...)
    {
        ShowCurrentError(nullptr);
        endAfterError();
    }
    tree.Thaw();
}

VIBField TextParameter(const std::wstring& value)
{
    // The length given to the field counts converted bytes, not wide characters; the two differ
    // when the client encoding needs several bytes for a letter.
    const std::string bytes = WStringToClient(value);
    VIBField field;
    // An empty text still needs one byte of length to be a text value.
    if (bytes.empty())
        field.Assign(SQL_TEXT, "", 1);
    else
        field.Assign(SQL_TEXT, bytes.data(), static_cast<int>(bytes.size()));
    return field;
}

VIBField IntParameter(std::int32_t value)
{
    const ISC_LONG stored = value;
    VIBField field;
    field.Assign(SQL_LONG, &stored, 0);
    return field;
}

VIBField DateParameter(const std::tm& value)
{
    VIBField field;
    field.Assign(SQL_TIMESTAMP, &value, 0);
    return field;
}

// The parameters fill the ? marks by position, so their order in the vector must follow the order
// of the marks in the SQL.
void RunTreeQuery(VIBDatabase& database, VIBTransaction& transaction, const std::string& sql,
                  const std::vector<VIBField>& params, VIBDataHandlerParameter& result)
{
    if (params.empty())
        database.ExecuteQuery(transaction, sql.c_str(), result);
    else
        database.QueryWithParams(transaction, sql.c_str(), params, result);
}

// The list ends with a space, so a from clause can follow directly. A position becomes null when
// its km or m is null, because || passes null on.
const wchar_t* const TrailColumns =
    L"t.filename, t.nvps, cast(t.date_trail as date) as date_trail, "
    L"(select cast(r.km as varchar(8)) || ' км ' || cast(cast(r.m as integer) as varchar(8)) || ' м' "
    L"from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, t.date_trail) r) as start_pos, "
    L"(select cast(r.km as varchar(8)) || ' км ' || cast(cast(r.m as integer) as varchar(8)) || ' м' "
    L"from get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail) r) as end_pos ";

std::wstring AllTrailsSql()
{
    return std::wstring(L"select ") + TrailColumns + L"from msr_trail t order by t.date_trail desc";
}

// Both ends are converted on the range's own end date, and the subquery keeps the ranges that end
// with the way's latest period.
std::wstring AllWaySectionsSql()
{
    return L"select g.ADM_WAY_ID, g.start_km, g.start_m, g.end_km, g.end_m, "
           L"cast((select a.abscoord from get_abscoord_fast(g.adm_way_id, g.start_km, g.start_m, g.end_date) a) "
           L"as integer) as start_abs, "
           L"cast((select a.abscoord from get_abscoord_fast(g.adm_way_id, g.end_km, g.end_m, g.end_date) a) "
           L"as integer) as end_abs "
           L"from GET_WAY_COORD_DATE_PERIOD g "
           L"inner join adm_way w on w.id = g.adm_way_id "
           L"inner join adm_direction d on d.id = w.adm_direction_id "
           L"where g.end_date = (select max(p.end_date) from tpl_dist_section_period p where p.adm_way_id = w.id) "
           L"order by d.code, w.code";
}

// The arguments are pasted in as SQL, so they can be columns or literals: w.id, 12, 300 and
// current_date give get_abscoord_fast(w.id, 12, 300, current_date).
std::wstring AbsCoordSql(const std::wstring& way, const std::wstring& km, const std::wstring& m,
                         const std::wstring& date)
{
    return L"cast((select a.abscoord from get_abscoord_fast(" + way + L", " + km + L", " + m + L", " + date +
           L") a) as integer)";
}

// Denies that the ride starts after the range or ends before it, so touching counts as overlap: a
// ride over 100 to 200 meets a range over 200 to 300, since neither 100 > 300 nor 200 < 200 holds.
std::wstring TrailOverlapCondition(const std::wstring& startKm, const std::wstring& startM, const std::wstring& endKm,
                                   const std::wstring& endM)
{
    return L"not (t.start_abs > (select a.abscoord from get_abscoord_fast(t.adm_way_id, " + endKm + L", " + endM +
           L", t.date_trail) a) or t.end_abs < (select a.abscoord from get_abscoord_fast(t.adm_way_id, " + startKm +
           L", " + startM + L", t.date_trail) a)) ";
}

#include "dblib/dbfunc/DbHelperQueries.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dbfunc/EmbeddedDatabase.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBTrace.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <boost/lexical_cast.hpp>

#include <cstdint>
#include <exception>
#include <locale>

namespace
{
// The text of a field of the result; a row or column that is not there is std::out_of_range.
std::wstring FieldText(const VIBDataHandlerParameter& result, size_t row, size_t column)
{
    return result.GetField(row, column).GetText(std::locale::classic());
}
} // namespace

double GetAbsCoordFast(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, const std::wstring& wayId,
                       const VWayCoord& coord)
{
    VIBDataHandlerParameter result;
    database->QueryCachedWithParams(transaction, "select ABSCOORD from get_abscoord_fast(?, ?, ?, CURRENT_DATE)",
                                    {MakeTextParam(wayId), MakeInt32Param(coord.km), MakeDoubleParam(coord.m)}, result);
    return boost::lexical_cast<double>(FieldText(result, 0, 0));
}

VWayCoord GetRealCoordFast(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                           const std::wstring& wayId, double absCoord)
{
    VIBDataHandlerParameter result;
    database->QueryCachedWithParams(transaction, "select KM, M from get_realcoord_fast(?, ?, CURRENT_DATE)",
                                    {MakeTextParam(wayId), MakeDoubleParam(absCoord)}, result);
    return VWayCoord(boost::lexical_cast<std::int32_t>(FieldText(result, 0, 0)),
                     boost::lexical_cast<float>(FieldText(result, 0, 1)));
}

std::wstring QueryFirstValue(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                             const std::string& sql, const std::vector<VIBField>& params)
{
    return QueryFirstValueW(std::move(database), transaction, StringToWString(sql), params);
}

std::wstring QueryFirstValueW(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                              const std::wstring& sql, const std::vector<VIBField>& params)
{
    VIBDataHandlerParameter result;
    if (params.empty())
        database->ExecuteQueryW(transaction, sql, result);
    else
        database->QueryWithParams(transaction, WStringToString(sql).c_str(), params, result);
    if (result.GetRowCount() != 1 || result.GetColumnCount() != 1)
        return std::wstring();
    return FieldText(result, 0, 0);
}

std::wstring QueryFirstValueCached(VIBDatabase& database, VIBTransaction& transaction, const std::string& sql,
                                   const std::vector<VIBField>& params)
{
    VIBDataHandlerParameter result;
    database.QueryCachedWithParams(transaction, sql, params, result);
    if (result.GetRowCount() != 1 || result.GetColumnCount() != 1)
        return std::wstring();
    return FieldText(result, 0, 0);
}

void EmptyNstKmAbsStart(VIBDatabase& database, VIBTransaction& transaction)
{
    database.ExecuteImmediateW(transaction, L"update tpl_nst_km set abs_start=null");
}

void ClearNstKmAbsStart(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction)
{
    // One statement, which the server undoes whole when it refuses it: the commit keeps what the transaction stored
    // before it without a savepoint of its own.
    std::exception_ptr refused;
    try
    {
        EmptyNstKmAbsStart(*database, transaction);
    }
    catch (...)
    {
        refused = std::current_exception();
    }
    database->CommitRetaining(transaction);
    if (refused)
        std::rethrow_exception(refused);
}

bool HasOnePassKmCacheRecompute(VIBDatabase& database, VIBTransaction& transaction)
{
    return QueryFirstValueCached(database, transaction,
                                 "select count(*) from rdb$procedures where rdb$procedure_name = ?",
                                 {MakeTextParam(L"RECALC_NST_KM_ABS_START")}) != L"0";
}

void ComputeNstKmAbsStart(VIBDatabase& database, VIBTransaction& transaction)
{
    // The procedure looked for and the starts computed by it or without it in one request; the server compiles only
    // the way that runs.
    database.ExecuteImmediate(
        transaction,
        "execute block as begin if (exists(select 1 from rdb$procedures where rdb$procedure_name = "
        "'RECALC_NST_KM_ABS_START')) then execute statement 'execute procedure recalc_nst_km_abs_start(null)'; else "
        "execute statement 'update tpl_nst_km set abs_start=(select abscoord from tpl_nst_km_period left join "
        "get_abscoord_base(tpl_nst_km_period.adm_way_id, tpl_nst_km.km, tpl_nst_km.start_m, "
        "tpl_nst_km_period.start_date) on 1=1 where tpl_nst_km_period.id=tpl_nst_km.tpl_nst_km_period_id) "
        "where tpl_nst_km.abs_start is null'; end");
}

void RecalcNstKmAbsStart(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction)
{
    ComputeNstKmAbsStart(*database, transaction);
    database->CommitRetaining(transaction);
}

void StoreDefaultKmLength(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                          const VIBField& length)
{
    // The row updated, or made where there is none, in one request.
    database->ExecuteSqlWithParams(transaction,
                                   "execute block (length integer = ?) as begin update srv_options set "
                                   "default_km_length = :length; if (row_count = 0) then insert into srv_options "
                                   "(default_km_length) values (:length); end",
                                   {length});
}

void UpdateIndexStatistics(boost::shared_ptr<VIBDatabase> database, const std::string& applicationUser,
                           const std::string& applicationPassword)
{
    const std::string server = database->GetServer() == "localhost" ? "127.0.0.1" : database->GetServer();
    const std::string path = database->GetPath();
    database->Disconnect();
    std::exception_ptr failure;
    try
    {
        const VServiceAccount admin = GetServiceAdminAccount();
        ConnectServerOrEmbedded(*database, server, path, admin.user, admin.password);
        VIBTransaction transaction;
        database->StartTransaction(transaction);
        {
            VIBTransactionGuard exit(*database, transaction);
            database->ExecuteImmediateW(
                transaction, L"EXECUTE BLOCK AS declare variable index_name VARCHAR(31); BEGIN for select "
                             L"RDB$INDEX_NAME from RDB$INDICES into :index_name do execute statement 'SET statistics "
                             L"INDEX ' || :index_name || ';'; END");
            DbLog(VDbLogLevel::Info, L"Подтверждение транзакции");
            exit.Commit();
        }
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    // Back to the application user however the work ended: nothing more runs as the administrator.
    database->Disconnect();
    ConnectServerOrEmbedded(*database, server, path, applicationUser, applicationPassword);
    if (failure)
        std::rethrow_exception(failure);
}

/*
 * Where the database has the one-pass recomputation, sets a context variable of the transaction
 * for the object's lifetime. Meanwhile the writer runs the recomputing procedure through
 * Recompute, which works whenever the cache is deferred. The destructor clears the variable only
 * if this object set it, so objects can nest.
 */
#include "dblib/dbfunc/VNstKmCacheDeferral.h"

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDatabase.h"

#include <string>

VNstKmCacheDeferral::VNstKmCacheDeferral(VIBDatabase& database, VIBTransaction& transaction)
    : database(database), transaction(transaction)
{
    if (!HasOnePassKmCacheRecompute(database, transaction))
        return;
    deferred = true;
    // One row counted under the condition: 0 means the variable is unset, 1 that an outer object
    // holds it.
    began = QueryFirstValueCached(database, transaction,
                                  "select count(*) from rdb$database where rdb$get_context('USER_TRANSACTION', "
                                  "'NST_KM_CACHE_DEFERRED') is not null",
                                  {}) == L"0";
    if (began)
        Set("'1'");
}

VNstKmCacheDeferral::~VNstKmCacheDeferral()
{
    if (!began)
        return;
    try
    {
        // Null, not '0': the constructor tests for null alone.
        Set("null");
    }
    catch (...)
    {
        WriteLog(LogLevelError, L"Не удалось восстановить кэш нестандартных километров: " +
                                    StringToWString(database.GetErrorText()));
    }
}

void VNstKmCacheDeferral::Recompute(std::int64_t wayId)
{
    if (deferred)
        database.ExecuteCachedWithParams(transaction, "execute procedure recalc_nst_km_abs_start(?)",
                                         {MakeInt64Param(wayId)});
}

void VNstKmCacheDeferral::Set(const char* value)
{
    // The value is spliced in as SQL text, so a string brings its own quotes.
    database.ExecuteImmediate(transaction, (std::string("execute block as declare ignored integer; begin ignored = "
                                                        "rdb$set_context('USER_TRANSACTION', "
                                                        "'NST_KM_CACHE_DEFERRED', ") +
                                            value + "); end")
                                               .c_str());
}

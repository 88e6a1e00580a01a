/*
 * Runs one statement in its own transaction; the guard takes over right after the start, so an
 * exception from the statement leaves through it before Commit is reached.
 */
#include "uilib/database/StatementTransaction.h"

#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionGuard.h"

void RunStatementInTransaction(VIBDatabase& database, const char* sql, const std::vector<VIBField>& params)
{
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    VIBTransactionGuard guard(database, transaction);
    if (params.empty())
        database.ExecuteSql(transaction, sql);
    else
        database.ExecuteSqlWithParams(transaction, sql, params);
    guard.Commit();
}

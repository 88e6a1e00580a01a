#include "uilib/database/StatementTransaction.h"

#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"

void RunStatementInTransaction(VIBDatabase& database, const char* sql, const std::vector<VIBField>& params)
{
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    try
    {
        if (params.empty())
            database.ExecuteSql(transaction, sql);
        else
            database.ExecuteSqlWithParams(transaction, sql, params);
        database.Commit(transaction);
    }
    catch (...)
    {
        if (transaction.handle != 0)
            database.Rollback(transaction);
        throw;
    }
}

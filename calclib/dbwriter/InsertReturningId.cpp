/*
 * Runs a row's insert as a prepared statement and reads the new id from its single output column.
 * InsertReturningId allocates, prepares, binds the input and executes; VStatementGuard drops the
 * handle even when a step throws.
 */
#include "calclib/dbwriter/InsertReturningId.h"

#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBSqlda.h"

namespace
{
// A prepared statement handle that is dropped on every way out.
struct VStatementGuard
{
    VIBDatabase& database;
    isc_stmt_handle handle = 0;
    ~VStatementGuard()
    {
        // 0 means that no statement was allocated, so there is nothing to drop.
        if (handle != 0)
        {
            ISC_STATUS_ARRAY status{};
            database.Release(status, [this, &status] { return isc_dsql_free_statement(status, &handle, DSQL_drop); });
        }
    }
};
} // namespace

std::string BuildInsertReturningId(const VDbRowWriter& row)
{
    std::string sql = row.BuildInsert();
    if (!sql.empty() && sql.back() == ';')
        sql.pop_back();
    return sql + " returning id";
}

VIBSqlda RowInput(const VDbRowWriter& row)
{
    const std::vector<VIBField>& values = row.GetValues();
    VIBSqlda input(static_cast<short>(values.size()));
    input->sqld = input->sqln;
    for (std::size_t i = 0; i < values.size(); ++i)
        input->sqlvar[i] = values[i].Entry();
    return input;
}

VReturnedId::VReturnedId()
{
    output->sqld = 1;
}

// Called twice: for the prepare, whose description of the column overwrites the binding, and again
// before the execute to restore it.
XSQLDA* VReturnedId::Bound()
{
    output->sqld = 1;
    XSQLVAR& column = output->sqlvar[0];
    // The added 1 marks the column as nullable, so a null is reported through sqlind.
    column.sqltype = SQL_INT64 + 1;
    column.sqlscale = 0;
    column.sqllen = sizeof(value);
    column.sqldata = reinterpret_cast<ISC_SCHAR*>(&value);
    column.sqlind = &null;
    return output.Get();
}

std::int64_t VReturnedId::Value() const
{
    if (null != 0)
        throw VSIMPLE_EXCEPTION(L"Новая запись не получила номер", L"");
    return value;
}

std::int64_t InsertReturningId(VIBDatabase& database, VIBTransaction& transaction, const VDbRowWriter& row)
{
    const std::string sql = BuildInsertReturningId(row);
    VStatementGuard statement{database};
    database.AllocStatement(&statement.handle);
    VReturnedId id;
    database.Prepare(transaction, &statement.handle, sql.c_str(), id.Bound());
    VIBSqlda input = RowInput(row);
    database.ExecutePreparedReturning(transaction, &statement.handle, input.Get(), id.Bound());
    return id.Value();
}

#include "calclib/dbwriter/VPreparedInserts.h"

#include "baselib/strlib/VException.h"
#include "calclib/dbwriter/InsertReturningId.h"
#include "calclib/dbwriter/VDbRowWriter.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBSqlda.h"

namespace
{
// The input area of the row's bound values, in their order.
VIBSqlda InputOf(const VDbRowWriter& row)
{
    const std::vector<VIBField>& values = row.GetValues();
    VIBSqlda input(static_cast<short>(values.size()));
    input->sqld = input->sqln;
    for (std::size_t i = 0; i < values.size(); ++i)
        input->sqlvar[i] = values[i].Entry();
    return input;
}
} // namespace

VPreparedInserts::~VPreparedInserts()
{
    for (auto& [text, handle] : statements)
    {
        // A statement the client cannot drop any more (the connection ended) is let go.
        ISC_STATUS_ARRAY status{};
        isc_dsql_free_statement(status, &handle, DSQL_drop);
    }
}

isc_stmt_handle* VPreparedInserts::Prepared(VIBTransaction& transaction, const std::string& text)
{
    const auto found = statements.find(text);
    if (found != statements.end())
        return &found->second;
    isc_stmt_handle handle = 0;
    database.AllocStatement(&handle);
    try
    {
        VIBSqlda output(1);
        database.Prepare(transaction, &handle, text.c_str(), output.Get());
    }
    catch (...)
    {
        ISC_STATUS_ARRAY status{};
        isc_dsql_free_statement(status, &handle, DSQL_drop);
        throw;
    }
    return &statements.emplace(text, handle).first->second;
}

void VPreparedInserts::Insert(VIBTransaction& transaction, const VDbRowWriter& row)
{
    isc_stmt_handle* statement = Prepared(transaction, row.BuildInsert());
    VIBSqlda input = InputOf(row);
    database.ExecutePrepared(transaction, statement, input.Get());
}

std::int64_t VPreparedInserts::InsertReturningId(VIBTransaction& transaction, const VDbRowWriter& row)
{
    isc_stmt_handle* statement = Prepared(transaction, BuildInsertReturningId(row));
    std::int64_t value = 0;
    short null = 0;
    VIBSqlda output(1);
    output->sqld = 1;
    XSQLVAR& column = output->sqlvar[0];
    column.sqltype = SQL_INT64 + 1;
    column.sqlscale = 0;
    column.sqllen = sizeof(value);
    column.sqldata = reinterpret_cast<ISC_SCHAR*>(&value);
    column.sqlind = &null;
    VIBSqlda input = InputOf(row);
    database.ExecutePreparedReturning(transaction, statement, input.Get(), output.Get());
    if (null != 0)
        throw VSIMPLE_EXCEPTION(L"Новая запись не получила номер", L"");
    return value;
}

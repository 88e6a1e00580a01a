/*
 * Turns each row into its statement text, looks that text up in the map of prepared handles,
 * prepares it on a miss and executes the handle with the row's bound values. Rows with the same
 * table and bound columns in the same order share a handle; a literal is part of the text, so rows
 * that differ in a literal get handles of their own. The handles stay in the map until the
 * destructor drops them.
 */
#include "calclib/dbwriter/VPreparedInserts.h"

#include "baselib/strlib/VException.h"
#include "calclib/dbwriter/InsertReturningId.h"
#include "calclib/dbwriter/VDbRowWriter.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBSqlda.h"

VPreparedInserts::~VPreparedInserts()
{
    for (auto& statement : statements)
    {
        // A statement the client cannot drop any more (the connection ended) is let go.
        ISC_STATUS_ARRAY status{};
        isc_stmt_handle* handle = &statement.second;
        database.Release(status, [&status, handle] { return isc_dsql_free_statement(status, handle, DSQL_drop); });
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
        database.Release(status, [&] { return isc_dsql_free_statement(status, &handle, DSQL_drop); });
        throw;
    }
    // The map takes the handle only after a successful prepare, so a refused text leaves no entry.
    // The returned pointer survives later additions, because unordered_map keeps its elements in
    // place through a rehash.
    return &statements.emplace(text, handle).first->second;
}

void VPreparedInserts::Insert(VIBTransaction& transaction, const VDbRowWriter& row)
{
    isc_stmt_handle* statement = Prepared(transaction, row.BuildInsert());
    VIBSqlda input = RowInput(row);
    database.ExecutePrepared(transaction, statement, input.Get());
}

std::int64_t VPreparedInserts::InsertReturningId(VIBTransaction& transaction, const VDbRowWriter& row)
{
    isc_stmt_handle* statement = Prepared(transaction, BuildInsertReturningId(row));
    VReturnedId id;
    VIBSqlda input = RowInput(row);
    database.ExecutePreparedReturning(transaction, statement, input.Get(), id.Bound());
    return id.Value();
}

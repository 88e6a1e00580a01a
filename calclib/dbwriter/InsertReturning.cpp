#include "calclib/dbwriter/InsertReturning.h"

#include "dblib/dblib/VIBSqlda.h"

#include <ibase.h>

namespace
{
// The statement handle of one insert, freed on every way out.
class VStatementHandle
{
public:
    explicit VStatementHandle(VIBDatabase& database)
    {
        isc_dsql_allocate_statement(status, database.Handle(), &handle);
        if (status[0] == 1 && status[1] != 0)
            handle = 0;
    }
    VStatementHandle(const VStatementHandle&) = delete;
    VStatementHandle& operator=(const VStatementHandle&) = delete;
    ~VStatementHandle()
    {
        if (handle != 0)
            isc_dsql_free_statement(status, &handle, DSQL_drop);
    }
    isc_stmt_handle* Get() { return &handle; }
    bool IsValid() const { return handle != 0; }

private:
    ISC_STATUS_ARRAY status{};
    isc_stmt_handle handle = 0;
};
} // namespace

std::optional<std::int64_t> InsertRowReturningId(VTableWriterFrame& frame, VDbRowWriter& row)
{
    VIBDatabase& database = frame.GetDatabase();
    std::string sql;
    try
    {
        row.LimitTexts(GetTextColumnLengths(database, frame.GetTransaction(), row.GetTable()));
        sql = row.BuildInsert();
        if (!sql.empty() && sql.back() == ';')
            sql.pop_back();
        sql += " returning id;";
        const std::vector<VIBField>& values = row.GetValues();
        VIBSqlda input(static_cast<short>(values.size() == 0 ? 1 : values.size()));
        input->sqld = static_cast<short>(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            input->sqlvar[i] = values[i].Entry();
        VIBSqlda output(1);
        VStatementHandle statement(database);
        if (!statement.IsValid())
            throw VTableWriterFailure{MakeStatementErrorText(database, sql)};
        database.Prepare(frame.GetTransaction(), statement.Get(), sql.c_str(), output.Get());
        std::int64_t id = 0;
        short indicator = 0;
        output->sqld = 1;
        output->sqlvar[0].sqltype = SQL_INT64 + 1;
        output->sqlvar[0].sqlscale = 0;
        output->sqlvar[0].sqllen = sizeof(id);
        output->sqlvar[0].sqldata = reinterpret_cast<ISC_SCHAR*>(&id);
        output->sqlvar[0].sqlind = &indicator;
        database.ExecutePreparedReturning(frame.GetTransaction(), statement.Get(), input.Get(), output.Get());
        if (indicator < 0)
            return std::nullopt;
        return id;
    }
    catch (const VTableWriterFailure&)
    {
        throw;
    }
    catch (...)
    {
        throw VTableWriterFailure{MakeStatementErrorText(database, sql.empty() ? row.BuildInsert() : sql)};
    }
}

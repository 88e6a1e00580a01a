// Direct execution of SQL texts on a connection, without a statement object.

#include "dblib/dblib/VIBDatabase.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/ReadOnlyEscapes.h"
#include "dblib/dblib/VIBClientText.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBSqlda.h"
#include "dblib/dblib/VIBStatementCache.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "dblib/dblib/VQueryStatistics.h"

#include <cstddef>
#include <cstring>
#include <memory>

namespace
{
constexpr size_t kMaxStatement = 65536;
const wchar_t* const kExecuteFailed = L"Не удалось выполнить запрос.";
const wchar_t* const kFetchFailed = L"Не удалось получить результаты запроса.";
const wchar_t* const kNoTransaction = L"Нет активной транзакции.";
const wchar_t* const kSelectOnly = L"Разрешены только запросы на выборку данных (SELECT).";

enum class VRefusalDetails
{
    Statement,
    Empty,
};

enum class VStatementKind
{
    Select,
    NotSelect,
    Unknown,
};

// The checks that come before the first client call; returns the text as the client takes it.
std::string ClientText(const char* text, const VIBTransaction& transaction, VRefusalDetails details)
{
    if (std::strlen(text) > kMaxStatement)
        STATEMENT_TOO_LONG_ERROR;
    if (transaction.handle == 0)
        throw VSIMPLE_EXCEPTION(kNoTransaction,
                                details == VRefusalDetails::Statement ? StringToWString(text) : std::wstring());
    return LocalToClient(text);
}

// A statement handle that is dropped however the operation ends; Free() reports a failure on the normal path.
class VStatementHandle
{
public:
    explicit VStatementHandle(VIBDatabase& database) : database(database) {}
    VStatementHandle(const VStatementHandle&) = delete;
    VStatementHandle& operator=(const VStatementHandle&) = delete;
    ~VStatementHandle()
    {
        if (handle != 0)
        {
            VIBStatusVector status{};
            database.Release(status, [&] { return isc_dsql_free_statement(status, &handle, DSQL_drop); });
        }
    }

    bool Allocate()
    {
        database.SendWithoutRoundTrip(
            database.Status(),
            [this] { return isc_dsql_allocate_statement(database.Status(), database.Handle(), &handle); });
        return !StatusFailed(database.Status());
    }

    // True also when the connection is known lost, where the handle is given up with it.
    bool Free()
    {
        const bool sent = database.Release(database.Status(), [this]
                                           { return isc_dsql_free_statement(database.Status(), &handle, DSQL_drop); });
        handle = 0;
        return !sent || !StatusFailed(database.Status());
    }

    isc_stmt_handle* Get() { return &handle; }

private:
    VIBDatabase& database;
    isc_stmt_handle handle = 0;
};

// Statement type from the statement information; false when the call failed. A select for update, with a lock or
// not, is a select: its rows are fetched, and a lock is taken on each row as it is fetched.
bool StatementKind(VIBDatabase& database, isc_stmt_handle* statement, VStatementKind& kind)
{
    const char items[] = {isc_info_sql_stmt_type};
    char reply[8] = {};
    database.SendWithoutRoundTrip(
        database.Status(),
        [&] { return isc_dsql_sql_info(database.Status(), statement, sizeof(items), items, sizeof(reply), reply); });
    if (StatusFailed(database.Status()))
        return false;
    kind = VStatementKind::Unknown;
    if (reply[0] == isc_info_sql_stmt_type)
    {
        const short length = static_cast<short>(isc_vax_integer(reply + 1, 2));
        if (length > 0 && length <= 4)
        {
            const ISC_LONG type = isc_vax_integer(reply + 3, length);
            kind = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd
                       ? VStatementKind::Select
                       : VStatementKind::NotSelect;
        }
    }
    return true;
}

[[noreturn]] void Refuse(VIBDatabase& database, const wchar_t* message)
{
    STATUS_EXCEPTION(message, database.Status());
}

// Copies the parameters over the described entries of an input area; the area holds one entry per parameter.
void FillInput(VIBDatabase& database, isc_stmt_handle* statement, VIBSqlda& input, const std::vector<VIBField>& params)
{
    database.SendWithoutRoundTrip(
        database.Status(),
        [&] { return isc_dsql_describe_bind(database.Status(), statement, SQLDA_VERSION1, input.Get()); });
    if (StatusFailed(database.Status()))
        Refuse(database, kExecuteFailed);
    if (input->sqld > input->sqln)
        throw VSIMPLE_EXCEPTION(L"Не выделена память под результаты запроса.", L"");
    for (size_t i = 0; i < params.size(); ++i)
        input->sqlvar[i] = params[i].Entry();
}

// Describes the output columns, growing the area when the statement has more of them.
void DescribeOutput(VIBDatabase& database, isc_stmt_handle* statement, VIBSqlda& output)
{
    database.SendWithoutRoundTrip(
        database.Status(),
        [&] { return isc_dsql_describe(database.Status(), statement, SQLDA_VERSION1, output.Get()); });
    if (StatusFailed(database.Status()))
        Refuse(database, kExecuteFailed);
    if (output->sqld > output->sqln)
    {
        output = VIBSqlda(output->sqld);
        database.SendWithoutRoundTrip(
            database.Status(),
            [&] { return isc_dsql_describe(database.Status(), statement, SQLDA_VERSION1, output.Get()); });
        if (StatusFailed(database.Status()))
            Refuse(database, kExecuteFailed);
    }
}

enum class VFetchDetails
{
    Status,
    Empty,
};

// The length of a row of the columns as the client's message declares it: each column's length with its length word
// and null flag, whatever the values.
std::size_t DeclaredRowBytes(const XSQLDA& output)
{
    std::size_t bytes = 0;
    for (short column = 0; column < output.sqld; ++column)
        bytes += static_cast<std::size_t>(output.sqlvar[column].sqllen) + 2 * sizeof(short);
    return bytes;
}

// Hands every row of an open cursor to the handler.
void FetchRows(VIBDatabase& database, VIBTransaction& transaction, isc_stmt_handle* statement, XSQLDA* output,
               VIBDataHandler& handler, VFetchDetails details)
{
    if (output->sqld < 1)
        return;
    handler.database = &database;
    handler.transaction = &transaction;
    handler.SetColumns(output);
    const std::size_t rowsARequest = VIBDatabase::RowsAFetchRequestOf(DeclaredRowBytes(*output));
    for (std::size_t row = 0;; ++row)
    {
        const ISC_STATUS result =
            database.Fetch(database.Status(), row, rowsARequest,
                           [&] { return isc_dsql_fetch(database.Status(), statement, SQLDA_VERSION1, output); });
        if (result == 100)
            return;
        if (result != 0)
        {
            if (details == VFetchDetails::Status)
                Refuse(database, kFetchFailed);
            throw VIBException(kFetchFailed, L"", database.Status(), __FILE__, __LINE__);
        }
        handler.AddRow(output, database.Handle(), transaction);
    }
}
// How a failing client call of an operation is raised.
enum class VFailure
{
    // VSimpleException with the message and the status text.
    Simple,
    // std::runtime_error with the status text, the file and the line.
    Runtime,
};

[[noreturn]] void Fail(VIBDatabase& database, VFailure failure, const wchar_t* message)
{
    if (failure == VFailure::Runtime)
        STATUS_ERROR(database.Status());
    Refuse(database, message);
}

// Allocates and prepares the statement and reads its type; with parameters, the input area is described and
// filled between the prepare and the statement information.
VStatementKind PrepareStatement(VIBDatabase& database, VIBTransaction& transaction, VStatementHandle& statement,
                                const std::string& clientText, VIBSqlda& output, VIBSqlda* input,
                                const std::vector<VIBField>* params, VFailure failure)
{
    if (!statement.Allocate())
        Fail(database, failure, kExecuteFailed);
    database.SendCompiled(database.Status(),
                          [&]
                          {
                              return isc_dsql_prepare(database.Status(), &transaction.handle, statement.Get(), 0,
                                                      clientText.c_str(), SQL_DIALECT_V6, output.Get());
                          });
    if (StatusFailed(database.Status()))
        Fail(database, failure, kExecuteFailed);
    if (input != nullptr)
        FillInput(database, statement.Get(), *input, *params);
    VStatementKind kind{};
    if (!StatementKind(database, statement.Get(), kind))
        Fail(database, failure, kExecuteFailed);
    return kind;
}

const char* CheckedText(const char* text)
{
    if (text == nullptr)
        NULL_POINTER_ERROR;
    return text;
}

// The start of a direct run: the checks, the timer, the areas and the prepared statement, all dropped however
// the run ends. A failing prepare is raised as failure says.
struct VPreparedRun
{
    VPreparedRun(VIBDatabase& database, VIBTransaction& transaction, const char* text,
                 const std::vector<VIBField>* params, VFailure failure)
        : timer(CheckedText(text), transaction.handle),
          clientText(
              ClientText(text, transaction, params != nullptr ? VRefusalDetails::Empty : VRefusalDetails::Statement)),
          input(params != nullptr ? std::make_unique<VIBSqlda>(static_cast<short>(params->size())) : nullptr),
          statement(database),
          kind(PrepareStatement(database, transaction, statement, clientText, output, input.get(), params, failure))
    {
    }

    VQueryTimer timer;
    std::string clientText;
    std::unique_ptr<VIBSqlda> input;
    VIBSqlda output{1};
    VStatementHandle statement;
    VStatementKind kind;
};

void ExecuteNotSelect(VIBDatabase& database, VIBTransaction& transaction, VPreparedRun& run, VFailure failure)
{
    database.Send(database.Status(),
                  [&]
                  {
                      return isc_dsql_execute(database.Status(), &transaction.handle, run.statement.Get(),
                                              SQL_DIALECT_V6, run.input ? run.input->Get() : nullptr);
                  });
    if (StatusFailed(database.Status()))
        Fail(database, failure, kExecuteFailed);
    transaction.executed = true;
}

// A statement that returns no rows; a SELECT is prepared and dropped without running.
void RunStatement(VIBDatabase& database, VIBTransaction& transaction, const char* text,
                  const std::vector<VIBField>* params)
{
    AwaitWriterOf(transaction);
    VPreparedRun run(database, transaction, text, params, VFailure::Simple);
    if (run.kind == VStatementKind::NotSelect)
        ExecuteNotSelect(database, transaction, run, params != nullptr ? VFailure::Simple : VFailure::Runtime);
    if (!run.statement.Free())
        Refuse(database, kExecuteFailed);
}

enum class VStatementRule
{
    // A statement known not to be a SELECT is executed instead of fetched.
    AnyStatement,
    // Only what the server describes as a SELECT runs; anything else is refused after the prepare.
    SelectOnly,
};

// A query whose rows go to the handler.
void RunQuery(VIBDatabase& database, VIBTransaction& transaction, const char* text, const std::vector<VIBField>* params,
              VIBDataHandler& handler, VStatementRule rule = VStatementRule::AnyStatement)
{
    AwaitWriterOf(transaction);
    VPreparedRun run(database, transaction, text, params, params != nullptr ? VFailure::Simple : VFailure::Runtime);
    if (rule == VStatementRule::SelectOnly && (run.kind != VStatementKind::Select || EscapesReadOnly(text)))
        throw VSIMPLE_EXCEPTION(kSelectOnly, StringToWString(text));
    if (run.kind != VStatementKind::NotSelect)
    {
        DescribeOutput(database, run.statement.Get(), run.output);
        // The execution of a query goes with its first fetch.
        database.SendWithoutRoundTrip(database.Status(),
                                      [&]
                                      {
                                          return run.input
                                                     ? isc_dsql_execute2(database.Status(), &transaction.handle,
                                                                         run.statement.Get(), SQL_DIALECT_V6,
                                                                         run.input->Get(), nullptr)
                                                     : isc_dsql_execute(database.Status(), &transaction.handle,
                                                                        run.statement.Get(), SQL_DIALECT_V6, nullptr);
                                      });
        if (StatusFailed(database.Status()))
            Refuse(database, kExecuteFailed);
        // A block that gives rows may change others as it runs: its changes wait in the transaction as any other.
        if (!transaction.readOnly && MayWrite(text))
            transaction.executed = true;
        VIBOutputBuffers buffers(run.output.Get());
        // A read-only run names the server's reason for a refused change under its message.
        FetchRows(database, transaction, run.statement.Get(), run.output.Get(), handler,
                  params != nullptr && rule != VStatementRule::SelectOnly ? VFetchDetails::Empty
                                                                          : VFetchDetails::Status);
    }
    else
        ExecuteNotSelect(database, transaction, run, VFailure::Simple);
    if (!run.statement.Free())
        Refuse(database, kExecuteFailed);
}

// The rows that the statement just executed updated or deleted, as the server counts them.
std::int64_t RowsChanged(VIBDatabase& database, isc_stmt_handle* statement)
{
    const char items[] = {isc_info_sql_records};
    char reply[64] = {};
    database.Send(
        database.Status(),
        [&] { return isc_dsql_sql_info(database.Status(), statement, sizeof(items), items, sizeof(reply), reply); });
    if (StatusFailed(database.Status()))
        Refuse(database, kExecuteFailed);
    std::int64_t changed = 0;
    if (reply[0] != isc_info_sql_records)
        return changed;
    // Each count: its item, the length of its value in two bytes, the value.
    for (const char* item = reply + 3; item + 3 <= reply + sizeof(reply) && *item != isc_info_end;)
    {
        const auto length = static_cast<short>(isc_vax_integer(item + 1, 2));
        if (length < 0 || item + 3 + length > reply + sizeof(reply))
            break;
        if (*item == isc_info_req_update_count || *item == isc_info_req_delete_count)
            changed += isc_vax_integer(item + 3, length);
        item += 3 + length;
    }
    return changed;
}
} // namespace

void VIBDatabase::ExecuteSql(VIBTransaction& transaction, const char* text)
{
    RunStatement(*this, transaction, text, nullptr);
}

void VIBDatabase::ExecuteSqlWithParams(VIBTransaction& transaction, const char* text,
                                       const std::vector<VIBField>& params)
{
    RunStatement(*this, transaction, text, &params);
}

void VIBDatabase::ExecuteQuery(VIBTransaction& transaction, const char* text, VIBDataHandler& handler)
{
    RunQuery(*this, transaction, text, nullptr, handler);
}

void VIBDatabase::ExecuteQueryW(VIBTransaction& transaction, const std::wstring& text, VIBDataHandler& handler)
{
    ExecuteQuery(transaction, WStringToString(text).c_str(), handler);
}

void VIBDatabase::QueryWithParams(VIBTransaction& transaction, const char* text, const std::vector<VIBField>& params,
                                  VIBDataHandler& handler)
{
    RunQuery(*this, transaction, text, &params, handler);
}

void VIBDatabase::QueryCachedWithParams(VIBTransaction& transaction, const std::string& text,
                                        const std::vector<VIBField>& params, VIBDataHandler& handler)
{
    AwaitWriterOf(transaction);
    const VIBStatementCache::VQuery query = StatementCache(transaction, text).Query(transaction, text);
    XSQLDA* const output = query.output;
    isc_stmt_handle* const statement = query.statement;
    VQueryTimer timer(text, transaction.handle);
    VIBSqlda input(static_cast<short>(params.size()));
    input->sqld = input->sqln;
    for (size_t i = 0; i < params.size(); ++i)
        input->sqlvar[i] = params[i].Entry();
    if (query.singleton)
    {
        // The one row comes with the execution, in one round trip.
        VIBOutputBuffers buffers(output);
        Send(status,
             [&] {
                 return isc_dsql_execute2(status, &transaction.handle, statement, SQL_DIALECT_V6, input.Get(), output);
             });
        if (StatusFailed(status))
            Refuse(*this, kExecuteFailed);
        transaction.executed = true;
        handler.database = this;
        handler.transaction = &transaction;
        handler.SetColumns(output);
        if (!query.mayFindNone || RowsChanged(*this, statement) != 0)
            handler.AddRow(output, &dbHandle, transaction);
        return;
    }
    // The execution goes with the first fetch, and the close of the cursor with the next request.
    SendWithoutRoundTrip(
        status, [&]
        { return isc_dsql_execute2(status, &transaction.handle, statement, SQL_DIALECT_V6, input.Get(), nullptr); });
    if (StatusFailed(status))
        Refuse(*this, kExecuteFailed);
    if (query.mayWrite && !transaction.readOnly)
        transaction.executed = true;
    // The cursor is closed however the fetch ends, so that the statement runs again with the next values.
    struct VCursor
    {
        VIBDatabase& database;
        isc_stmt_handle* statement;
        ~VCursor()
        {
            VIBStatusVector closing{};
            database.ReleaseWithoutRoundTrip(closing, [this, &closing]
                                             { return isc_dsql_free_statement(closing, statement, DSQL_close); });
        }
    } cursor{*this, statement};
    VIBOutputBuffers buffers(output);
    FetchRows(*this, transaction, statement, output, handler, VFetchDetails::Empty);
}

void VIBDatabase::SelectReadOnly(VIBTransaction& transaction, const std::wstring& text,
                                 const std::vector<VIBField>& params, VIBDataHandler& handler)
{
    const std::string narrow = WStringToString(text);
    if (transaction.readOnly)
    {
        RunQuery(*this, transaction, narrow.c_str(), &params, handler, VStatementRule::SelectOnly);
        return;
    }
    VIBTransaction own;
    StartReadOnlyTransaction(own);
    VIBTransactionGuard exit(*this, own);
    RunQuery(*this, own, narrow.c_str(), &params, handler, VStatementRule::SelectOnly);
}

void VIBDatabase::ExecuteImmediate(VIBTransaction& transaction, const char* text)
{
    AwaitWriterOf(transaction);
    if (text == nullptr)
        NULL_POINTER_ERROR;
    VQueryTimer timer(text, transaction.handle);
    const std::string clientText = ClientText(text, transaction, VRefusalDetails::Statement);
    SendCompiled(status,
                 [&]
                 {
                     return isc_dsql_execute_immediate(status, &dbHandle, &transaction.handle, 0, clientText.c_str(),
                                                       SQL_DIALECT_V6, nullptr);
                 });
    if (StatusFailed(status))
        Refuse(*this, kExecuteFailed);
    transaction.executed = true;
}

void VIBDatabase::ExecuteImmediateW(VIBTransaction& transaction, const std::wstring& text)
{
    ExecuteImmediate(transaction, WStringToString(text).c_str());
}

void VIBDatabase::ExecuteImmediateWithParams(VIBTransaction& transaction, const char* text,
                                             const std::vector<VIBField>& params)
{
    AwaitWriterOf(transaction);
    if (text == nullptr)
        NULL_POINTER_ERROR;
    VQueryTimer timer(text, transaction.handle);
    const std::string clientText = ClientText(text, transaction, VRefusalDetails::Statement);
    VIBSqlda input(static_cast<short>(params.size()));
    input->sqld = input->sqln;
    for (size_t i = 0; i < params.size(); ++i)
        input->sqlvar[i] = params[i].Entry();
    SendCompiled(status,
                 [&]
                 {
                     return isc_dsql_execute_immediate(status, &dbHandle, &transaction.handle, 0, clientText.c_str(),
                                                       SQL_DIALECT_V6, input.Get());
                 });
    if (StatusFailed(status))
        Refuse(*this, kExecuteFailed);
    transaction.executed = true;
}

void VIBDatabase::Prepare(VIBTransaction& transaction, isc_stmt_handle* statement, const char* text, XSQLDA* outputArea)
{
    AwaitWriterOf(transaction);
    if (statement == nullptr || text == nullptr || outputArea == nullptr)
        NULL_POINTER_ERROR;
    if (std::strlen(text) > kMaxStatement)
        STATEMENT_TOO_LONG_ERROR;
    if (*text == '\0')
        throw VSIMPLE_EXCEPTION(L"Подготовка пустого запроса!.", L"");
    if (transaction.handle == 0)
        throw VSIMPLE_EXCEPTION(kNoTransaction, L"");
    const std::string clientText = LocalToClient(text);
    SendCompiled(status,
                 [&]
                 {
                     return isc_dsql_prepare(status, &transaction.handle, statement, 0, clientText.c_str(),
                                             SQL_DIALECT_V6, outputArea);
                 });
    if (StatusFailed(status))
        Refuse(*this, L"Не удалось подготовить запрос.");
}

void VIBDatabase::ExecutePrepared(VIBTransaction& transaction, isc_stmt_handle* statement, XSQLDA* inputArea)
{
    AwaitWriterOf(transaction);
    if (statement == nullptr || inputArea == nullptr)
        NULL_POINTER_ERROR;
    if (transaction.handle == 0)
        throw VSIMPLE_EXCEPTION(kNoTransaction, L"");
    Send(status, [&] { return isc_dsql_execute(status, &transaction.handle, statement, SQLDA_VERSION1, inputArea); });
    if (StatusFailed(status))
        Refuse(*this, kExecuteFailed);
    transaction.executed = true;
}

void VIBDatabase::ExecutePreparedReturning(VIBTransaction& transaction, isc_stmt_handle* statement, XSQLDA* inputArea,
                                           XSQLDA* outputArea)
{
    AwaitWriterOf(transaction);
    if (statement == nullptr || inputArea == nullptr || outputArea == nullptr)
        NULL_POINTER_ERROR;
    if (transaction.handle == 0)
        throw VSIMPLE_EXCEPTION(kNoTransaction, L"");
    Send(status, [&]
         { return isc_dsql_execute2(status, &transaction.handle, statement, SQLDA_VERSION1, inputArea, outputArea); });
    if (StatusFailed(status))
        Refuse(*this, kExecuteFailed);
    transaction.executed = true;
}

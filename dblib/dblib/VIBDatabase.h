#pragma once

// A program's connection to its Firebird database: attach and detach, the transactions started through it,
// direct execution of SQL texts, BLOBs, scripts and the database's own description of itself.
//
// Narrow texts of this interface are in the local code page; they cross into the client as CP1251, the
// connection's character set. A connection, its transactions and statements are used by one thread at a time.

#include "dblib/dblib/VConnectionLoss.h"
#include "dblib/dblib/VIBCallGate.h"
#include "dblib/dblib/VIBStatusText.h"
#include "dblib/dblib/VIBTransaction.h"

#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class VEmbeddedFileClaim;
class VIBDataHandler;
class VIBField;
class VIBStatementCache;
struct VIBKeptMark;
struct VIBBlobData;

// How long a request of a transaction that may write waits for a row another transaction holds (StartTransaction):
// long beyond the rows that a write of the suite holds, which commits in steps.
inline constexpr unsigned char kRowWaitSeconds = 120;
// The bound of a look of a moment at a row that another program may be about to let go: the engine's timeout runs out
// at a turn of the second of its clock, so a bound of one second may wait no time at all and two wait one to two.
inline constexpr unsigned char kMomentWaitSeconds = 2;

enum class VConnectLogging
{
    // Writes the information line after the attach and the error line of an incomplete description.
    Normal,
    Quiet,
};

// How a text runs the first time the transaction meets it: directly, as a text that may never come again, or
// prepared at once, as one that will (a full block of rows): prepared then, it is compiled once, not twice.
enum class VFirstExecution
{
    Direct,
    Prepared,
};

enum class VScriptErrors
{
    // The first failing statement ends the run with its error.
    Stop,
    // A failing statement is logged and the run goes on.
    LogAndContinue,
};

// The server version classes.
enum VServerClass : int
{
    SV_UNREACHABLE = 0,
    SV_UNKNOWN = 1,
    SV_FIREBIRD_21 = 2,
    // Firebird 3 or later (4 and 5 are served as 3).
    SV_FIREBIRD_3 = 3,
};

class VIBDatabase
{
public:
    VIBDatabase();
    // A connection object that is not attached yet, with its account and database stored (the checks of Connect);
    // Connect(logging) attaches it.
    VIBDatabase(const char* server, const char* path, const char* user, const char* password);
    VIBDatabase(const VIBDatabase&) = delete;
    VIBDatabase& operator=(const VIBDatabase&) = delete;
    // Disconnects; nothing escapes.
    ~VIBDatabase();

    // Connection. A connect that is not quiet reads the database's description for its information line; when that
    // fails (a database without the service tables), the connection is ended and the error raised. A database on a
    // server with a user but no password is refused before the server is asked (RefuseServerWithoutPassword); with
    // the server, path or user empty nothing is attached and the missing descriptions are logged.
    void Connect(const char* server, const char* path, const char* user, const char* password,
                 VConnectLogging logging = VConnectLogging::Normal);
    // Connects with the server, database, user and password stored by the last connect or the constructor: the way a
    // connection that the server ended is made again (after Disconnect); one of the embedded engine through it again.
    void Connect(VConnectLogging logging = VConnectLogging::Normal);
    // Whether the server still answers on the connection: false when it is not attached, or when the server ended
    // it or the network lost it (its transactions are gone; Disconnect gives it up), told without a request once a
    // call on it told it lost (IsLost). Other failures throw.
    bool Responds();
    // The connection's id on the server (CURRENT_CONNECTION) and its record counts of one kind since it was made, by
    // relation id (RDB$RELATION_ID), as the database information item gives them (isc_info_insert_count,
    // isc_info_delete_count ...): the engine's own counters, read without a transaction; a relation the
    // connection did not touch so is missing. Throws what the database throws.
    std::pair<std::int64_t, std::map<std::int32_t, std::int64_t>> RelationCounts(char item);
    // A database file opened by path alone through the client's embedded engine: in this process, without a
    // server, whether or not one runs on this computer. The engine trusts the user name (the owner of what it
    // creates) and checks no password; it keeps its lock files in EmbeddedLockFolder. The same checks as Connect
    // before anything changes; then the room of the lock folder's disk (CheckEmbeddedEngineRoom) and the claim of the
    // file for this process's lock table (VEmbeddedFileClaim), held while the connection lasts. A refused attach is
    // told as ThrowEmbeddedRefusal tells it; after the attach the engine's mapped files get their blocks
    // (ReserveEmbeddedEngineRoom), or the connection is ended with its refusal.
    void ConnectEmbedded(const char* path, const char* user, const char* password,
                         VConnectLogging logging = VConnectLogging::Normal);
    bool IsConnected() const { return dbHandle != 0; }
    // Ends the connection, its open transactions rolled back; one that the server ended or the network lost is given
    // up without an error, and one known lost (IsLost) without a request.
    void Disconnect();
    // Creates the database file on the server and leaves the connection attached to it as the given user (on a
    // Firebird 3 server the file is made by the service administrator, UTF8 by default, and the user is granted
    // RDB$ADMIN in it); the attach is quiet, for the new database has no service tables yet. Throws on every
    // failure; a file already there is refused by the server ("Не удалось создать БД."); a user without a password is
    // refused before the server is asked (RefuseServerWithoutPassword).
    void CreateDatabase(const char* server, const char* path, const char* user, const char* password);
    // Deletes the attached database file on the server, the open transactions rolled back first; a connection lost
    // meanwhile (aborted at the end of the program, ended by the server) is made anew for the drop.
    void DropDatabase();
    std::string GetConnectionString() const;
    std::string GetErrorText() const;
    const std::string& GetServer() const { return server; }
    const std::string& GetPath() const { return path; }
    int GetServerClass() const { return serverClass; }

    // Transactions.
    // A snapshot transaction that may write: on an embedded connection it is refused first when the disk of the
    // database file has too little room for a write (RefuseWritesOnAFullDisk). A request of it that waits for a row
    // another transaction holds is refused as an update conflict once kRowWaitSeconds have passed: no work waits
    // without end behind a transaction left open, nor in a wait that the server, having ended the connection
    // meanwhile, may never answer.
    VIBTransaction& StartTransaction(VIBTransaction& transaction);
    // A snapshot transaction in which the server refuses every change: for the work that only reads, and for
    // statements that come from outside the program (report templates). It is never refused for the room on the disk,
    // so that a program on a nearly full disk still opens and shows what is stored.
    VIBTransaction& StartReadOnlyTransaction(VIBTransaction& transaction);
    // A snapshot transaction that waits for a row that another transaction holds at most lockTimeoutSeconds (1 to
    // 255), then is refused as an update conflict (isc_update_conflict): for work on the GUI thread that must not
    // wait without end.
    VIBTransaction& StartTransactionWaitingAtMost(VIBTransaction& transaction, unsigned char lockTimeoutSeconds);
    // A snapshot transaction refused at once (isc_update_conflict, isc_lock_conflict) at a row that another
    // transaction holds: for a look at many rows whose holder is found row by row afterwards.
    VIBTransaction& StartTransactionWithoutWaiting(VIBTransaction& transaction);
    // A transaction that may write and whose every statement sees what others committed before it: a row that another
    // transaction changed and committed since the start is written over rather than refused as an update conflict
    // (the work that takes the index statistics anew after reads of its own, while another program may take them
    // too). It waits for a row another transaction holds, lockTimeoutSeconds (1 to 255) at most and more than one
    // second less (the engine's timeout runs out at a turn of the second of its clock), then is refused as a lock
    // timeout, or, an insert that met another transaction's unsaved key, as a duplicate of the key; with a timeout of 0
    // it waits for nothing, refused at once (isc_lock_conflict); it is refused for the room on the disk as
    // StartTransaction. A lock of a row (select ... with lock) that waited for another
    // transaction which then committed its change takes the row as committed, never refused as an update conflict:
    // for a look of a moment at rows that another program may be about to let go.
    VIBTransaction& StartReadCommittedTransaction(VIBTransaction& transaction,
                                                  unsigned char lockTimeoutSeconds = kRowWaitSeconds);
    // A read-only transaction whose every statement reads the last committed version of each row, never waiting for a
    // row that another transaction holds: a look at what others committed in the midst of a transaction that writes,
    // which takes no lock and, read-only, writes no state of its own at its end.
    VIBTransaction& StartReadOnlyReadCommittedTransaction(VIBTransaction& transaction);
    // A read-only transaction whose every statement reads the latest version of each row and is refused at once
    // (isc_deadlock, isc_read_conflict) at a row whose latest version another transaction has not committed: a look
    // of whether another transaction holds rows that a writer is about to change, which takes no lock, waits for
    // nothing and, read-only, writes no state of its own at its end.
    VIBTransaction& StartReadOnlyLatestVersionTransaction(VIBTransaction& transaction);
    // The connection's transaction of looks at what others committed (StartReadOnlyReadCommittedTransaction): started
    // at the first call and kept open for the later looks while the connection keeps its statements (KeepStatements,
    // a run's steps), or outside the keeping while another of its transactions is open, so that a run's looks begin no
    // transaction each; ended when the keeping ends, outside it with the connection's last other transaction, or with
    // the connection. Its statements of a table whose statistics were renewed meanwhile (ForgetKeptStatementsNaming)
    // are planned anew at its next use, as a transaction begun then plans them. Threads of the connection that ask at
    // once share one.
    VIBTransaction& KeptLook();
    // Failures are std::runtime_error; a commit the server refuses leaves the transaction open and in the table,
    // for a rollback or the disconnect to end it.
    void Commit(VIBTransaction& transaction);
    // The transaction of a connection that the server ended or the network lost is given up without an error, and
    // on one known lost (IsLost) without a request.
    void Rollback(VIBTransaction& transaction);
    // Commits; when the commit fails, logs it and rolls back instead.
    void CommitOrRollback(VIBTransaction& transaction);
    // Commits the work done so far and keeps the transaction running with the same handle, in the table of open
    // transactions. A refused commit is a VSimpleException and leaves the transaction as it was.
    void CommitRetaining(VIBTransaction& transaction);
    // The transaction's number, asked of the server.
    std::string GetTransactionInfo(const VIBTransaction& transaction);
    size_t GetOpenTransactionCount() const;
    std::uint64_t GetPeakOpenTransactions() const;

    // Database information and maintenance ages. Each runs in a transaction of its own, which a failed query
    // rolls back before its error goes on.
    int GetDbVersion();
    int DaysSinceBackup();
    int DaysSinceCheck();
    std::wstring GetCharacterSet();
    // The name (trimmed) and the bytes a character of the character set of the id (RDB$CHARACTER_SETS), asked in the
    // transaction at the connection's first need of the id and known for the rest of the connection: a database's
    // character sets never change, so that the steps of a run, each in a transaction of its own, ask once. An id that
    // the database lacks gives an empty name.
    std::pair<std::string, int> CharacterSetOf(VIBTransaction& transaction, short id);
    void LogConnectionInfo();
    bool IsBackupOverdue(int limitDays);
    // A limit of 2147483647 stands for no reminder.
    bool IsCheckOverdue(int limitDays);

    // Direct execution in the caller's transaction.
    void ExecuteSql(VIBTransaction& transaction, const char* text);
    void ExecuteSqlWithParams(VIBTransaction& transaction, const char* text, const std::vector<VIBField>& params);
    void ExecuteQuery(VIBTransaction& transaction, const char* text, VIBDataHandler& handler);
    void ExecuteQueryW(VIBTransaction& transaction, const std::wstring& text, VIBDataHandler& handler);
    void QueryWithParams(VIBTransaction& transaction, const char* text, const std::vector<VIBField>& params,
                         VIBDataHandler& handler);
    // A statement that comes from outside the program (a graph description, a report template) as a query and
    // nothing else, the values bound one per "?" of the text. It is prepared and, unless the server describes it
    // as a single SELECT (a selectable block or procedure counts as one), refused before it runs with the
    // VSimpleException "Разрешены только запросы на выборку данных (SELECT)." and the text. It runs in a read-only
    // transaction, so that no selectable block or procedure changes data either: the caller's when that was
    // started read-only, else one of its own that ends before the call returns.
    void SelectReadOnly(VIBTransaction& transaction, const std::wstring& text, const std::vector<VIBField>& params,
                        VIBDataHandler& handler);
    void ExecuteImmediate(VIBTransaction& transaction, const char* text);
    void ExecuteImmediateW(VIBTransaction& transaction, const std::wstring& text);
    void ExecuteImmediateWithParams(VIBTransaction& transaction, const char* text, const std::vector<VIBField>& params);
    // As ExecuteImmediateWithParams, but the statement is prepared once per text and transaction and reused for
    // every later execution of that text in the transaction (see VIBStatementCache); the statements are dropped
    // when the transaction ends, unless the connection keeps them for its later transactions (KeepStatements).
    void ExecuteCachedWithParams(VIBTransaction& transaction, const std::string& text,
                                 const std::vector<VIBField>& params, VFirstExecution first = VFirstExecution::Direct);
    // A query prepared once per text and transaction (see VIBStatementCache) and run with the parameters, its rows
    // to the handler: the lookups made once per row of an import. An insert or update with RETURNING gives its row
    // with the execution, in one round trip.
    void QueryCachedWithParams(VIBTransaction& transaction, const std::string& text,
                               const std::vector<VIBField>& params, VIBDataHandler& handler);
    // The statements of a running transaction; null before its first cached execution.
    const VIBStatementCache* FindStatementCache(const VIBTransaction& transaction) const;
    // While the connection keeps its statements (between these two, which may nest: an import's run), the cached
    // statements of a transaction that ends stay prepared for the later transactions of the connection that run the
    // same texts, so that a run's steps and their commits prepare each text once, not once a transaction; a
    // transaction takes a kept statement for itself while it lives, so that no two use one at once. The kept
    // statements are dropped when the keeping ends or the connection ends (a connection made anew keeps none until
    // then).
    void KeepStatements();
    void EndKeepingStatements() noexcept;
    // The kept statements whose text names one of the tables (upper case) are dropped, so that the next use
    // prepares its plan anew: after the tables' index statistics were renewed.
    void ForgetKeptStatementsNaming(const std::vector<std::string>& tables);
    // The kept statement of the text (or the note that it came once) moved into the transaction's cache, where the
    // connection keeps one (VIBStatementCache's own look-up); the number of renewals of table statistics so far,
    // which a statement prepared now carries, so that a transaction that holds it across a renewal of its table
    // does not hand it on.
    std::uint64_t TakeKeptStatement(VIBStatementCache& cache, const std::string& text);
    // The prepared insert of a VIBStatement (no RETURNING) handed on between the statements of a run while the
    // connection keeps its statements: an insert of a text that an ended statement left prepared takes its handle
    // (TakeKeptInsert, 0 where none is kept; the mark is for KeepInsert), and an ended one leaves its handle kept
    // (KeepInsert: false where it is not kept, the keeping having ended since or the connection been made anew, or
    // the text kept already; the caller drops it then), so that the audit writer of each step of a run prepares its
    // insert once a run, not once a step.
    isc_stmt_handle TakeKeptInsert(const std::string& text, VIBKeptMark& mark);
    bool KeepInsert(const std::string& text, isc_stmt_handle handle, const VIBKeptMark& mark) noexcept;
    // The primitives of prepared statements; the caller owns the statement handle and the areas.
    void Prepare(VIBTransaction& transaction, isc_stmt_handle* statement, const char* text, XSQLDA* outputArea);
    void ExecutePrepared(VIBTransaction& transaction, isc_stmt_handle* statement, XSQLDA* inputArea);
    void ExecutePreparedReturning(VIBTransaction& transaction, isc_stmt_handle* statement, XSQLDA* inputArea,
                                  XSQLDA* outputArea);
    // The raw steps of a statement of the caller's own: allocate (the handle must be 0), Prepare, describe the
    // input and output into the caller's version-1 areas, execute, and drop it (the handle becomes 0). Failures are
    // VSimpleExceptions with the client's text; a null handle or area is a std::runtime_error.
    void AllocStatement(isc_stmt_handle* statement);
    void DescribeInput(isc_stmt_handle* statement, XSQLDA* inputArea);
    void DescribeOutput(isc_stmt_handle* statement, XSQLDA* outputArea);
    void FreeStatement(isc_stmt_handle* statement);

    // BLOBs.
    ISC_QUAD WriteBlob(ISC_QUAD& id, VIBTransaction& transaction, const VIBBlobData& data);
    // The buffer holds exactly the bytes the BLOB announced, or the read fails and leaves it as it was: a segment
    // that cannot be read is a VIBException, a BLOB that ends early a VSimpleException.
    void ReadBlob(VIBTransaction& transaction, const ISC_QUAD& id, VIBBlobData& data);

    // SQL scripts, run statement by statement in the caller's transaction. Text after the last terminator that is
    // more than blanks and comments is a failure of the run (a VSimpleException, or a log line when the run goes
    // on); a SET TERM without a new terminator is a std::runtime_error.
    void RunSqlFile(VIBTransaction& transaction, const std::string& path, VScriptErrors errors);
    void RunSqlScript(VIBTransaction& transaction, const std::wstring& script, VScriptErrors errors);

    // The client handle of this connection and the calling thread's status vector, for the statements and handlers
    // of this layer.
    isc_db_handle* Handle() { return &dbHandle; }
    ISC_STATUS* Status() { return status; }

    // Every client call that sends a request on this connection is made through Send, request calling the client
    // with the vector: once a call on the connection told it lost (the server ended it, the network lost it), every
    // later request is refused at once, without the client, with the VIBException of that loss (the message that
    // the connection is lost, the text and the error codes of the status that told it), so that nothing waits for an
    // answer that a server may never give; a status that tells the connection lost marks it so. A connection made
    // anew (Disconnect, then Connect) is not lost.
    template <class Request> ISC_STATUS Send(ISC_STATUS* vector, Request&& request)
    {
        return Make(vector, std::forward<Request>(request), true);
    }
    // The same for a request that has the server compile a statement (a prepare, a statement executed directly):
    // counted among the compilations too (Compilations).
    template <class Request> ISC_STATUS SendCompiled(ISC_STATUS* vector, Request&& request)
    {
        compilations.fetch_add(1, std::memory_order_relaxed);
        return Make(vector, std::forward<Request>(request), true);
    }
    // The same for a call that waits for no answer of its own from the server, as the Firebird 3 client makes it
    // (seen on the wire): the client answers it from what the prepare brought (the statement's description and kind),
    // or its request goes with the next one (the allocation of a statement, the execution of a query that opens a
    // cursor, which goes with its first fetch): refused when the connection is lost, as Send is, and not counted.
    template <class Request> ISC_STATUS SendWithoutRoundTrip(ISC_STATUS* vector, Request&& request)
    {
        return Make(vector, std::forward<Request>(request), false);
    }
    // The same for the fetch of an open cursor's row (row: its index in the cursor, the fetch that finds the end
    // counted as the one after the last row; rowsARequest: RowsAFetchRequestOf the cursor's row): a server's client
    // asks for rows at the cursor's first fetch and then for a batch at a time, ahead, handing out the rest from its
    // buffer, so that only the fetch of every rowsARequest-th row counts as a request.
    static constexpr std::size_t RowsAFetchRequest = 256;
    template <class Request>
    ISC_STATUS Fetch(ISC_STATUS* vector, std::size_t row, std::size_t rowsARequest, Request&& request)
    {
        const VIBCallGate::Call call(gate);
        loss.RefuseWhenLost(__FILE__, __LINE__);
        if (row % rowsARequest == 0)
            requests.fetch_add(1, std::memory_order_relaxed);
        const ISC_STATUS result = std::forward<Request>(request)();
        NoteOutcome(vector);
        return result;
    }
    // The rows of a cursor whose row's columns are declared rowBytes long in all (their lengths, length words and
    // null flags) that the client's batch holds, as measured on the suite's server: a batch is about 128 KiB of
    // rows as declared, whatever the values (a request every 130 rows of 1,000 bytes, 17 of 8,000, 11 of 16,000 or more),
    // and at most about 500 rows of a few bytes; at most RowsAFetchRequest counted, at least ten. A row a request
    // counted reads of a few dozen rows as that many round trips; a batch of RowsAFetchRequest rows whatever their
    // length, a read of 400 rows of 8,000 bytes (24 round trips) as one.
    static constexpr std::size_t RowsAFetchRequestOf(std::size_t rowBytes)
    {
        constexpr std::size_t BatchBytes = 128 * 1024;
        constexpr std::size_t FewestRows = 10;
        return std::clamp(BatchBytes / std::max<std::size_t>(rowBytes, 1), FewestRows, RowsAFetchRequest);
    }
    // The same for a call that gives a handle of the connection up (a statement's drop, a cursor's or a BLOB's
    // close or cancel): on a connection known lost it is not made, the handle ending with the connection, and false
    // is returned; true when the call was made.
    template <class Request> bool Release(ISC_STATUS* vector, Request&& request)
    {
        return Give(vector, std::forward<Request>(request), true);
    }
    // The same for the close of a cursor whose request goes with the next one (SendWithoutRoundTrip): not counted.
    template <class Request> bool ReleaseWithoutRoundTrip(ISC_STATUS* vector, Request&& request)
    {
        return Give(vector, std::forward<Request>(request), false);
    }
    // Every call of Send, Fetch and Release goes through the gate: while a thread holds the connection for a bound
    // of its statement, those of other threads wait.
    VIBCallGate& Gate() { return gate; }
    // Whether a call on the connection told it lost since it was made.
    bool IsLost() const { return loss.IsLost(); }
    // The requests sent on this object's connections so far (Send, Fetch and Release, not those without a round
    // trip): the round trips to the server that a piece of work costs, as the cost tests count them.
    std::uint64_t Requests() const { return requests.load(std::memory_order_relaxed); }
    // The statements that the server compiled for this object's connections so far (SendCompiled): the prepares and
    // the statements executed directly, as the cost tests count them.
    std::uint64_t Compilations() const { return compilations.load(std::memory_order_relaxed); }
    // The transactions begun on this object's connections so far.
    std::uint64_t TransactionsStarted() const { return started.load(std::memory_order_relaxed); }
    // The requests of Send and Fetch that the server or the client refused so far (a refused statement, a lost
    // connection): a piece of work that met none of them met no loss of the connection either.
    std::uint64_t Refusals() const { return refusals.load(std::memory_order_relaxed); }

private:
    // The tests attach as if to a server of another version, which this server cannot be made to report.
    friend class VIBDatabaseTestAccess;

    template <class Request> ISC_STATUS Make(ISC_STATUS* vector, Request&& request, bool counted)
    {
        const VIBCallGate::Call call(gate);
        loss.RefuseWhenLost(__FILE__, __LINE__);
        if (counted)
            requests.fetch_add(1, std::memory_order_relaxed);
        const ISC_STATUS result = std::forward<Request>(request)();
        NoteOutcome(vector);
        return result;
    }
    template <class Request> bool Give(ISC_STATUS* vector, Request&& request, bool counted)
    {
        const VIBCallGate::Call call(gate);
        if (loss.IsLost())
            return false;
        if (counted)
            requests.fetch_add(1, std::memory_order_relaxed);
        std::forward<Request>(request)();
        loss.Note(vector);
        return true;
    }
    // After a request of Send or Fetch: a refusal counted, and the connection marked lost when the status tells so.
    void NoteOutcome(const ISC_STATUS* vector)
    {
        if (StatusFailed(vector))
            refusals.fetch_add(1, std::memory_order_relaxed);
        loss.Note(vector);
    }
    VIBTransaction& Start(VIBTransaction& transaction, const char* parameterBlock, unsigned short blockLength);
    // Refuses a transaction that may write on an embedded connection whose file's disk is nearly full
    // (CheckEmbeddedWriteRoom); a server's connection is the server's concern.
    void RefuseWritesOnAFullDisk() const;
    // The statement cache of the running transaction, made at its first use.
    VIBStatementCache& StatementCache(const VIBTransaction& transaction, const std::string& text);
    void StoreTexts(const char* newServer, const char* newPath, const char* newUser, const char* newPassword);
    void AttachV21(VConnectLogging logging);
    void AttachV3(VConnectLogging logging);
    void Attach(const std::string& block, VConnectLogging logging);
    // Ends a connection that is not handed on, while an error that ends it is on its way out.
    void DisconnectKeepingError();
    void CheckAccountTexts(const char* newServer, const char* newPath, const char* newUser, const char* newPassword);
    // A server of another version than 2.1 and 3: attached with the 2.1 block, detached, then refused.
    [[noreturn]] void AttachUnsupported(const std::wstring& version, VConnectLogging logging);
    void CreateDatabaseFirebird21();
    void CreateDatabaseFirebird3();
    // Drops the database just made whose attach as its user was refused; a failure of that is logged.
    void DropRefusedCreation(const std::string& address, const std::string& newPath, const std::string& newUser,
                             const std::string& newPassword);
    // Runs a CREATE DATABASE text with no transaction: the connection is attached to the new file afterwards.
    void ExecuteCreateStatement(const std::string& text);
    // Rolls the open transactions back; those of a lost connection are given up without a request.
    void RollbackOpenTransactions(const wchar_t* failure);
    // Ends a connection known lost on the client's side alone (Disconnect).
    void GiveUpLostConnection();
    // Ends the kept look (KeptLook) where the connection keeps no statements: once the keeping has ended, or once no
    // other transaction of the connection is open.
    void EndKeptLook(bool keepingEnded) noexcept;
    // Ends a look taken out of its place: committed, or where the commit is refused rolled back.
    void EndLook(VIBTransaction& look) noexcept;
    // The open transaction's number as its start or the last question gave it; asked of the server where unknown.
    std::string KnownNumber(const VIBTransaction& transaction);
    // The table of open transactions as a transaction starts (its number still to be asked: empty) and once it is
    // numbered, and as it ends (with its statement cache): the count of those open after it.
    std::size_t NoteOpen(isc_tr_handle handle, const std::string& number);
    std::size_t NoteEnded(isc_tr_handle handle);

    std::string server;
    std::string localServer = "127.0.0.1";
    std::string path;
    std::string user;
    std::string password;
    std::string role = "RDB$ADMIN";
    std::string charset = "WIN1251";
    isc_db_handle dbHandle = 0;
    // The claim of an embedded connection's file for this process's lock table, held while it is attached.
    std::unique_ptr<VEmbeddedFileClaim> claim;
    // The file the engine of an embedded connection works on (EmbeddedEngineFile), while the claim is held.
    std::string embeddedFile;
    // The status vector of the calling thread: the threads that share a connection (an import's sender commits
    // beside the reader's statements) each read the outcome of their own call, never one another's.
    static thread_local VIBStatusVector status;
    VConnectionLoss loss;
    VIBCallGate gate;
    // Counted from the threads that share the connection (an import's sender and its reader).
    std::atomic<std::uint64_t> requests = 0;
    std::atomic<std::uint64_t> compilations = 0;
    std::atomic<std::uint64_t> started = 0;
    std::atomic<std::uint64_t> refusals = 0;
    // The open transactions, each with its number as the server gave it at the start (empty once a commit that
    // retains the transaction gave it a new one), so that the log names it at its end without asking again.
    // The tables of open transactions and of their statement caches are changed by the threads that share the
    // connection (an import's sender commits and starts its transactions beside the reader's): under this guard,
    // never held across a request.
    mutable std::mutex tablesGuard;
    std::map<isc_tr_handle, std::string> openTransactions;
    std::map<isc_tr_handle, std::unique_ptr<VIBStatementCache>> statementCaches;
    // The statements of the ended transactions while the connection keeps them (keeping scopes open), under the
    // same guard.
    std::unique_ptr<VIBStatementCache> keptStatements;
    int keeping = 0;
    // Counts the keepings of statements that began and ended, and the connections' ends, so that a handle of a
    // connection or a keeping gone is never kept (VIBKeptMark).
    std::uint64_t keepings = 0;
    // The transaction of KeptLook; 0 as its handle once ended.
    VIBTransaction keptLook;
    // The number of renewals of table statistics at the kept look's last use.
    std::uint64_t keptLookRenewals = 0;
    // The tables whose statistics were renewed while the connection keeps its statements, each with the number of
    // its last renewal (of renewals, which only grows).
    std::unordered_map<std::string, std::uint64_t> renewedTables;
    std::uint64_t renewals = 0;
    // The character sets known to the connection (CharacterSetOf), by id, under the tables' guard; forgotten as it
    // ends, for the next connection may be to another database.
    std::map<short, std::pair<std::string, int>> characterSets;
    bool peakKnown = false;
    std::uint64_t peakOpenTransactions = 0;
    int serverClass = SV_UNREACHABLE;
};

// The server version class of a server, asked through its service manager.
int CheckServerVersion(const std::string& server);
// The same, but a server that refused the service account or answered the question with another refusal raises
// VSimpleException in the server's words, followed by what is impossible ("Подключение к БД невозможно"), instead of
// being taken for a server not found.
int ServerClassOrRefusal(const std::string& server, const std::wstring& impossible);
// The class of a version text, and the three characters of its version number.
int ServerVersionClass(const std::wstring& versionText);
std::wstring ServerVersionNumber(const std::wstring& versionText);

// The environment of the embedded engine, set before the client's first call of any kind in this process, which
// fixes it: the lock folder (EmbeddedLockFolder), and FIREBIRD naming, by its real path, the engine's configuration
// folder of the user's own, "firebird-root" of the working temp folder (the files of the distribution's folder, or of
// the one FIREBIRD named, with their firebird.conf included in one that sets ServerMode = Classic, and copies of the
// character set modules, made again unless they hold the source's bytes), so that the programs of one user open one
// database file at once through the lock table of the lock folder, as on a server; a connection claims the file for
// that lock table first (VEmbeddedFileClaim). Where that folder cannot be made, FIREBIRD stays as it was and the
// engine holds a file for one process at a time.
void PrepareEmbeddedEngine();
// The client made ready before a program first uses it: the embedded engine's environment set (PrepareEmbeddedEngine)
// before the client's first call of any kind, which fixes it for the process, and the client's own handlers of
// SIGTERM and SIGINT set now. The client installs them at its first attach, failed or not, once a process, and they
// end every connection at the signal: an attach that no provider takes installs them here, so that a program's own
// handling of the two signals, installed after this, is never replaced by a later first connection. Until it is, the
// client's handlers pass the signal on to the handler they found; the end of every connection that they start is
// refused (the program ends its work on the signal itself).
void PrepareDatabaseClient();
// The client's setting that keeps an attach or a create away from every provider but the embedded engine, so that
// a path alone never reaches a server through the loopback provider.
std::string EmbeddedProviderConfig();

// The database parameter blocks of the two attach variants, as sent.
std::string BuildAttachBlockV21(const std::string& user, const std::string& password);
std::string BuildAttachBlockV3(const std::string& user, const std::string& password, const std::string& role,
                               const std::string& charset);

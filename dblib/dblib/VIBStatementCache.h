#pragma once

// The prepared statements of one transaction, by their SQL text. A text is first executed directly, as
// ExecuteImmediateWithParams does (one call, nothing kept), so texts that never come again cost no more than
// before; when it comes again it is prepared, and every later execution of it in the transaction runs on that
// statement with the new parameter values. A query is prepared at its first use with its output described, as the
// lookups that use the cache come once per row. The cache holds a bounded number of statements and remembers as
// many texts seen once; the one used longest ago makes room for a new one. The bound is above the texts that an
// import repeats for each way (its lookups, period queries and the blocks of each table's inserts, some seventy):
// with fewer places every text would be pushed out before it came again and prepared anew each time.

#include "dblib/dblib/VIBSqlda.h"

#include <ibase.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class VIBDatabase;
class VIBField;
struct VIBTransaction;
enum class VFirstExecution;

// Where a prepared statement that a caller holds came from (VIBDatabase::TakeKeptInsert): the connection's keeping of
// statements then, and its renewals of table statistics before the statement's preparation.
struct VIBKeptMark
{
    std::uint64_t keeping = 0;
    std::uint64_t renewals = 0;
};

class VIBStatementCache
{
public:
    static constexpr std::size_t kCapacity = 128;

    explicit VIBStatementCache(VIBDatabase& database) : database(database) {}
    VIBStatementCache(const VIBStatementCache&) = delete;
    VIBStatementCache& operator=(const VIBStatementCache&) = delete;
    // Drops every statement; a statement the client cannot drop any more (the connection ended) is let go.
    ~VIBStatementCache();

    // Executes a statement that returns no rows with the parameters, in list order; text in the local code page.
    // A text that fails to prepare is not kept; one that fails to execute stays prepared. A text that its caller
    // knows to come again (VFirstExecution::Prepared) is prepared at its first execution, so that the server
    // compiles it once, not first directly and then again.
    void Execute(VIBTransaction& transaction, const std::string& text, const std::vector<VIBField>& params,
                 VFirstExecution first);

    // A prepared query with its described output area. Singleton: the statement gives its one row as it runs, with
    // no cursor (an insert or update with RETURNING, a procedure executed); may find none: an update or delete with
    // RETURNING, whose row is there only when it changed one; may write: its text may change data (MayWrite), as a
    // block that gives rows may.
    struct VQuery
    {
        isc_stmt_handle* statement = nullptr;
        XSQLDA* output = nullptr;
        bool singleton = false;
        bool mayFindNone = false;
        bool mayWrite = false;
    };

    // The prepared query of the text; prepared now when the cache lacks it. The handle and the area stay valid until
    // the next call.
    VQuery Query(VIBTransaction& transaction, const std::string& text);

    // The statements and the texts seen once of a transaction that ended, for the later transactions of the
    // connection while it keeps its statements (VIBDatabase::KeepStatements): those this cache lacks move here, but
    // not one prepared before a renewal of the statistics of a table it names
    // (renewedAt: the table, upper case, and the number of its last renewal); past the bound the statements of this
    // cache used longest ago make room. The rest, and those that made room, stay with ended, which drops them as it
    // goes.
    void Adopt(VIBStatementCache& ended, const std::unordered_map<std::string, std::uint64_t>& renewedAt);
    // The statement of the text, or the note that it was seen once, moved from kept into this cache, where kept
    // has it.
    void TakeFrom(VIBStatementCache& kept, const std::string& text);
    // The prepared statement of the text taken out of the cache, its handle now the caller's, with the connection's
    // renewals of table statistics before its preparation; 0 where the cache lacks the text.
    isc_stmt_handle Hand(const std::string& text, std::uint64_t& renewals);
    // A prepared statement without rows of the caller's taken in (renewals: as Hand gave them, or the connection's
    // when the caller prepared it), unless the cache has its text or it was prepared before a renewal of the
    // statistics of a table it names: false then, and the caller drops it. Past the bound the statement used longest
    // ago goes to pushedOut, which drops it as it goes.
    bool TakeIn(const std::string& text, isc_stmt_handle handle, std::uint64_t renewals,
                const std::unordered_map<std::string, std::uint64_t>& renewedAt, VIBStatementCache& pushedOut);
    // The statements whose text names one of the tables (upper case) moved into dropped, which drops them as it
    // goes: their plans were made from statistics that are renewed since.
    void GiveUpNaming(const std::vector<std::string>& tables, VIBStatementCache& dropped);

    std::size_t GetSize() const { return order.size(); }
    // Statements prepared since the cache was made.
    std::size_t GetPrepareCount() const { return prepared; }

private:
    struct VEntry
    {
        std::string text;
        isc_stmt_handle handle = 0;
        // The described columns of a query; none for a statement without rows.
        std::unique_ptr<VIBSqlda> output;
        bool singleton = false;
        bool mayFindNone = false;
        bool mayWrite = false;
        // The connection's renewals of table statistics before its preparation (VIBDatabase::TakeKeptStatement).
        std::uint64_t renewals = 0;
    };

    // Null for a text seen for the first time that runs directly, which is then remembered; a query is prepared
    // at once.
    VEntry* Find(VIBTransaction& transaction, const std::string& text, bool query, VFirstExecution first);
    void Drop(VEntry& entry);
    void NoteSeenOnce(const std::string& text);
    // Whether the entry was prepared before the last renewal of the statistics of a table its text names.
    static bool PlannedBeforeARenewal(const VEntry& entry,
                                      const std::unordered_map<std::string, std::uint64_t>& renewedAt);

    VIBDatabase& database;
    // Most recently used first.
    std::list<VEntry> order;
    std::unordered_map<std::string, std::list<VEntry>::iterator> byText;
    std::unordered_set<std::string> seenOnce;
    std::deque<std::string> seenOrder;
    std::size_t prepared = 0;
};

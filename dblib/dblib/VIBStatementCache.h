#pragma once

// The prepared statements of one transaction, by their SQL text: a text executed again in the same transaction
// runs on the statement prepared the first time, with the new parameter values. The cache holds a small number
// of texts; the one used longest ago is dropped to make room for a new one.

#include <ibase.h>

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

class VIBDatabase;
class VIBField;
struct VIBTransaction;

class VIBStatementCache
{
public:
    static constexpr std::size_t kCapacity = 32;

    explicit VIBStatementCache(VIBDatabase& database) : database(database) {}
    VIBStatementCache(const VIBStatementCache&) = delete;
    VIBStatementCache& operator=(const VIBStatementCache&) = delete;
    // Drops every statement; a statement the client cannot drop any more (the connection ended) is let go.
    ~VIBStatementCache();

    // Executes a statement that returns no rows with the parameters, in list order; text in the local code page.
    // A text that fails to prepare is not kept; one that fails to execute stays prepared.
    void Execute(VIBTransaction& transaction, const std::string& text, const std::vector<VIBField>& params);

    std::size_t GetSize() const { return order.size(); }
    // Statements prepared since the cache was made.
    std::size_t GetPrepareCount() const { return prepared; }

private:
    struct VEntry
    {
        std::string text;
        isc_stmt_handle handle = 0;
    };

    isc_stmt_handle* Find(VIBTransaction& transaction, const std::string& text);
    void Drop(VEntry& entry);

    VIBDatabase& database;
    // Most recently used first.
    std::list<VEntry> order;
    std::unordered_map<std::string, std::list<VEntry>::iterator> byText;
    std::size_t prepared = 0;
};

#pragma once

// The insert statements of a writer that stores many rows of a few tables: each statement text is prepared once,
// at the first row that has it, and every row of that text is executed on it with its own bound values, so that a
// table of thousands of rows costs one prepare. The statements belong to the connection and go with the object,
// which lives no longer than the connection; they serve any transaction of it.

#include <cstdint>
#include <string>
#include <unordered_map>

#include <ibase.h>

class VDbRowWriter;
class VIBDatabase;
struct VIBTransaction;

class VPreparedInserts
{
public:
    explicit VPreparedInserts(VIBDatabase& database) : database(database) {}
    VPreparedInserts(const VPreparedInserts&) = delete;
    VPreparedInserts& operator=(const VPreparedInserts&) = delete;
    ~VPreparedInserts();

    // Inserts the row in the transaction; throws what the database layer throws.
    void Insert(VIBTransaction& transaction, const VDbRowWriter& row);
    // Inserts the row through "returning id" and gives the id; a new row without one is a VSimpleException.
    std::int64_t InsertReturningId(VIBTransaction& transaction, const VDbRowWriter& row);

    // Statements prepared since the object was made.
    std::size_t GetPrepareCount() const { return statements.size(); }

private:
    isc_stmt_handle* Prepared(VIBTransaction& transaction, const std::string& text);

    VIBDatabase& database;
    std::unordered_map<std::string, isc_stmt_handle> statements;
};

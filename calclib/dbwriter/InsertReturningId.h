#pragma once

// Inserting a row and reading the id the database gave it, through "returning id" of the same statement.

#include "calclib/dbwriter/VDbRowWriter.h"
#include "dblib/dblib/VIBSqlda.h"

#include <cstdint>
#include <string>

class VIBDatabase;
struct VIBTransaction;

// The input of a row's insert: its values bound in order.
VIBSqlda RowInput(const VDbRowWriter& row);

// The one column of "returning id", read into a value of its own. Not to be copied: the bound column points into it.
class VReturnedId
{
public:
    VReturnedId();
    VReturnedId(const VReturnedId&) = delete;
    VReturnedId& operator=(const VReturnedId&) = delete;
    // The output area bound to the value (after a prepare that described into it).
    XSQLDA* Bound();
    // The id the database gave; a VSimpleException when it gave none.
    std::int64_t Value() const;

private:
    std::int64_t value = 0;
    short null = 0;
    VIBSqlda output{1};
};

// The row's insert text with "returning id" in place of the closing semicolon.
std::string BuildInsertReturningId(const VDbRowWriter& row);
// Runs that text with the row's bound values in the transaction; throws what the database layer throws, and a
// VSimpleException when the new row has no id.
std::int64_t InsertReturningId(VIBDatabase& database, VIBTransaction& transaction, const VDbRowWriter& row);

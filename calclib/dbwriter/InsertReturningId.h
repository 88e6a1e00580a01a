#pragma once

// Inserting a row and reading the id the database gave it, through "returning id" of the same statement.

#include "calclib/dbwriter/VDbRowWriter.h"

#include <cstdint>
#include <string>

class VIBDatabase;
struct VIBTransaction;

// The row's insert text with "returning id" in place of the closing semicolon.
std::string BuildInsertReturningId(const VDbRowWriter& row);
// Runs that text with the row's bound values in the transaction; throws what the database layer throws, and a
// VSimpleException when the new row has no id.
std::int64_t InsertReturningId(VIBDatabase& database, VIBTransaction& transaction, const VDbRowWriter& row);

#pragma once

// The scope of a run whose transactions share their prepared statements: while it lives the connection keeps the
// cached statements of every transaction that ends for the next ones (VIBDatabase::KeepStatements), and drops them
// when it ends, so that no statement outlives the run (a prepared statement keeps its tables in use for another
// program's change of their structure).

#include "dblib/dblib/VIBDatabase.h"

class VIBKeptStatements
{
public:
    explicit VIBKeptStatements(VIBDatabase& database) : database(database) { database.KeepStatements(); }
    ~VIBKeptStatements() { database.EndKeepingStatements(); }
    VIBKeptStatements(const VIBKeptStatements&) = delete;
    VIBKeptStatements& operator=(const VIBKeptStatements&) = delete;

private:
    VIBDatabase& database;
};

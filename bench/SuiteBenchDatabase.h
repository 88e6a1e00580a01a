#pragma once

// The scratch database of the database benchmarks: the suite's tables and reference data (create.sql and
// insert.sql) on the server of the db tests (`. scripts/services`), with the service manager reached through its
// administrator, and the program log of a benchmark that measures with the trace on.

#include "baselib/log/VProgramLog.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The folder of the suite's scripts (create.sql, insert.sql).
std::string SuiteSqlFolder();
// The script of the test passport of the suite's tests.
std::string TestPassportScript();

// A scratch database named name made by the suite's scripts and then the scripts given, and a connection to it.
// Throws std::runtime_error when the server settings are missing or a script fails. The end of the object, also
// of a static one at the process's end, ends every connection it handed out, whoever still holds it (a window
// not yet deleted, a worker), and drops the database.
class VSuiteBenchDatabase
{
public:
    explicit VSuiteBenchDatabase(const std::string& name, const std::vector<std::string>& scripts = {});
    ~VSuiteBenchDatabase();
    VSuiteBenchDatabase(const VSuiteBenchDatabase&) = delete;
    VSuiteBenchDatabase& operator=(const VSuiteBenchDatabase&) = delete;

    // Another connection to the database.
    boost::shared_ptr<VIBDatabase> Connect() const;
    // Runs the statement in a transaction of its own and commits it.
    void Exec(const std::string& sql) const;
    // The integer the query gives in its first row and column.
    std::int64_t Count(const std::string& sql) const;

    // Called with the writing transaction of BatchedReinsert and the inserts of its rows, which it runs.
    using VAroundInserts = std::function<void(VIBTransaction& writing, const std::function<void()>& inserts)>;
    // The reference of a writer (an import, the repair results): the rows the tables hold (parents first) read,
    // deleted and inserted again as they were, every column given that has a default or a value in some row, each
    // table's rows through the suite's statement batch, in one transaction that is committed; around (when given) runs the inserts inside what the writer
    // wraps them in. A cache column that the writer never gives, which the database computes for it (left, as
    // "TABLE.COLUMN" as the database names them), is left out as the writer leaves it, so that the database computes it for the
    // reference too. The seconds of the inserts and the commit, and the rows inserted. A refused row throws.
    double BatchedReinsert(const std::vector<std::string>& tables, std::size_t& rows, const VAroundInserts& around = {},
                           const std::set<std::string>& left = {}) const;

private:
    // Every connection handed out; declared before database, the first of them.
    mutable std::mutex connectionsMutex;
    mutable std::vector<boost::weak_ptr<VIBDatabase>> connections;

public:
    const VTestDbSettings settings;
    const VScratchDatabase scratch;
    const boost::shared_ptr<VIBDatabase> database;
};

// The program log open at the editor's level (debug) on the file "tg-bench-<name>-<pid>.log" in the temporary
// folder while it lives, as the editor's main window opens it: the database layer traces every statement into it.
// A benchmark that sets its reference against a floor opens it at the floor's level (LogLevelInfo: debug off).
class VBenchProgramLog
{
public:
    explicit VBenchProgramLog(const std::string& name, int level = LogLevelDebug);
    ~VBenchProgramLog();
    VBenchProgramLog(const VBenchProgramLog&) = delete;
    VBenchProgramLog& operator=(const VBenchProgramLog&) = delete;

private:
    std::filesystem::path file;
};

#pragma once

// What the database tests of the passport imports share: a database of the suite's schema on the real server per
// test, whatever tests its process ran before, a connection to it emptied of the audit rows, the directions and the
// roads but for the road "1", a Cyrillic package folder, and committed statements and queries in transactions of their
// own.

#include "baselib/folders/tests/TempFolder.h"
#include "brenk/passport/tests/VDatabaseKind.h"

#include <boost/shared_ptr.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class VIBDatabase;

// A statement that locks the rows of the table that the condition picks until its transaction ends, as a program that
// is about to change them does, without writing them: none of the table's triggers runs, so that the way's record of
// changes, which the looks at a way lock, stays free. A statement of another program that changes one of the rows
// waits for it; a look at the way does not. For RunKilledWhileHolding and the tests' own holds.
inline std::string RowsLocked(const std::string& table, const std::string& condition)
{
    return "execute block as declare id bigint; begin for select id from " + table + " where " + condition +
           " with lock into :id do begin end end";
}

class VPassportDbTest : public ::testing::Test
{
protected:
    // The name of the test program's databases: each test that opens one gets a database of its own (OpenTestDatabase),
    // dropped when the next is made or at the end of the suite.
    static void MakeProgramDatabase(const std::string& name);
    static void DropProgramDatabase();

    // Makes the test's own database of the kind, connects the test's database object and empties the tables; the
    // package folder is made under the name. Of the server kind the database is the test's own on the server; of the
    // embedded kind, a first-run file of the embedded engine made in the test's folder. Of the scripts of the folder
    // (those of an earlier release), or of today's when none is named.
    void OpenTestDatabase(const std::string& folderName, VDatabaseKind kind = VDatabaseKind::Server,
                          const std::string& scriptsFolder = {});
    // The same over a database object the test connected itself (the first-run database through the embedded engine).
    void UseTestDatabase(const boost::shared_ptr<VIBDatabase>& connected, const std::string& folderName);
    // Drops the check constraints and the triggers that the test added (a refusal it puts where the rows go), so that
    // the next test of the program, or the same test repeated, finds the database as the test found it; then
    // disconnects.
    void CloseTestDatabase();

    // Connects the connection to the test's database as another program does, of the kind of the test's connection
    // however the test connected it: over its server, or to the embedded engine's file. Or a new connection so made.
    void ConnectAnother(VIBDatabase& connection) const;
    boost::shared_ptr<VIBDatabase> ConnectAnother() const;

    // Runs the statement in a committed transaction of its own.
    void Exec(const std::string& sql);
    // The rows of a query (committed data), their columns joined by "|", NULL as "NULL".
    std::vector<std::string> Rows(const std::string& sql);
    // The records of the table (its name in capitals) that the test's connection has read so far, in storage order
    // and by an index, or in storage order only.
    long long RecordReads(const std::string& table, bool inStorageOrderOnly = false);
    // A direction of the kind (inserted, or updated by its id) and a way of it.
    void InsertWay(int directionId, const std::string& directionCode, int type, int wayId, const std::string& wayCode);
    // Holds the rows that the statement (an update, RowsLocked) locks in a transaction of the test, runs the work in a
    // child process over a connection of its own to the test's database and kills the child once the condition holds
    // (checked here) or two minutes have passed, then lets the rows go; true when the condition held. The work that
    // waits for a held row is killed there, and the test sees what such a run leaves.
    bool RunKilledWhileHolding(const std::string& holdingUpdate,
                               const std::function<void(const boost::shared_ptr<VIBDatabase>&)>& work,
                               const std::function<bool()>& reached);
    // True when one statement of another connection whose text contains the given text is at work (a statement that
    // waits for a held row counts as at work).
    bool AnotherConnectionRuns(const std::string& statementText);

    TempFolder root;
    std::filesystem::path folder;
    boost::shared_ptr<VIBDatabase> database;

private:
    // The test's connection; std::runtime_error when its set-up made none.
    VIBDatabase& Connected() const;
    // The check constraints ("name|table") and the triggers that the test added, and those of the database when it
    // began.
    std::vector<std::string> AddedChecks();
    std::vector<std::string> AddedTriggers();
    std::vector<std::string> checksBefore;
    std::vector<std::string> triggersBefore;
};

// The database tests of a fixture on both kinds of database, the kind their parameter: the fixture's SetUpOfKind,
// which its SetUp runs of the server kind.
template <class Fixture>
class VBothKindsDbTest : public Fixture, public ::testing::WithParamInterface<VDatabaseKind>
{
protected:
    void SetUp() override { Fixture::SetUpOfKind(this->GetParam()); }
};

// An SQL text literal, apostrophes doubled.
std::string Quoted(const std::string& text);

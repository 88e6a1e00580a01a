#pragma once

// The fixture of the backup, restore and repair tests on the real server: a database with the suite's schema and
// reference rows and its backup, made once for the whole suite in a Cyrillic folder of this process, and the helpers
// the tests share.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/progress/VProgressInterface.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

class TempFolder;

using VRowCounts = std::map<std::wstring, std::int64_t>;

// The number of rows of every table of a database of the server, or of the embedded engine.
VRowCounts RowCounts(const VTestDbSettings& settings, const std::string& path, bool embedded = false);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// The user the server runs as: its process's real user id.
uid_t ServerUser();

// Whether a record of a restore that has ended names the database.
bool RecordNames(const std::string& database);

// The backups here are Firebird 3's, restored as the administrator: the application account is never attached.
extern const VServiceAccount Application;
extern const std::string LocalServer;

// A database of another program, restored whole at a path of its own and moved to the target when the test says.
struct VOtherDatabase
{
    const char* name;
    std::string server;
    std::string target;
    std::string other;
};

// Where a test's database of a kind goes, by its name: the server's in the scratch folder, the embedded engine's in a
// folder of the test.
struct VDatabasePlace
{
    const char* name;
    std::string server;
    std::function<std::string(const std::string& name)> path;
};

class BackupRestoreRepair : public ::testing::Test
{
protected:
    // The suite's database and its backup, made once.
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A path in the scratch folder, removed after the test (and by a later run's sweep when this one is killed).
    std::string Made(const std::string& name);
    const std::string& Source() const;
    const std::string& Folder() const;
    const std::string& Backup() const;

    VProgressFactory Recording(const wchar_t* expectedTitle);

    // The places of the server's databases (removed after the test) and the embedded engine's, in the folder.
    std::vector<VDatabasePlace> PlacesOfBothKinds(const TempFolder& folder);

    // The test run for another program's database of the embedded engine (in the folder) and then of the server
    // (its names in the scratch folder end in serverSuffix), each restored whole before. The server's database is
    // its user's file: only the administrator moves it in the server's folder, so as another user the server's case
    // is skipped.
    void ForEachOtherDatabase(const TempFolder& folder, const std::string& serverSuffix,
                              const std::function<void(const VOtherDatabase&)>& test);

    VTestDbSettings settings;
    std::vector<std::string> made;
    int positions = 0;
    int closed = 0;
};

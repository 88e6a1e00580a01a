#pragma once

// The test database of the database-layer tests: a scratch database created on the real server for a test
// suite and dropped after it, a connection per test, and the program log captured in a temporary file.

#include "baselib/log/tests/VLogCapture.h"
#include "dblib/dblib/VIBDatabase.h"

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

// TG_DB_SERVER, TG_DB_USER, TG_DB_PASSWORD, TG_DB_SCRATCH; a missing one fails the test.
struct VTestDbSettings
{
    std::string server;
    std::string user;
    std::string password;
    std::string scratch;

    // Every test reads them before it reaches the test server, and so before the client's first call of any kind in
    // its process, which fixes the embedded engine's environment: the engine is prepared here first
    // (PrepareEmbeddedEngine), as a program prepares it at its start, so that an embedded database a test makes
    // after it has reached the server keeps its locks in the user's own lock folder, never in the engine's default
    // one, which only the server's account and root may write.
    static VTestDbSettings FromEnvironment();
};

// Writes the database description file of a program under test (".databases": the lines given, each ending in a new
// line) with the service account of the test server added, readable by its owner alone. A program reads that account
// from its descriptions before the installation's password file, which only root may read.
void WriteTestDescriptions(const std::filesystem::path& file, const std::string& lines);

// The default character set of a scratch database: the layer's own tests use WIN1251, suite databases UTF8.
enum class VScratchCharset
{
    Win1251,
    Utf8,
};

// A database file created through the client and dropped when the object goes away.
class VScratchDatabase
{
public:
    // An empty database.
    explicit VScratchDatabase(const std::string& name, VScratchCharset charset = VScratchCharset::Win1251);
    // A database with what the scripts make, each script run in a transaction of its own that stops at its first
    // error (std::runtime_error with the server's text). The first test process to ask for a set of scripts builds
    // a template database from them and keeps its physical copy (nbackup level 0) in the scratch folder, named
    // after the scripts' contents; every database asked for later is restored from that copy, which takes the
    // server a tenth of a second where the scripts take seconds. The copies are alike, down to what the scripts
    // drew at random. The scratch folder is the server's local folder that scripts/services makes.
    VScratchDatabase(const std::string& name, VScratchCharset charset, const std::vector<std::string>& scripts);
    VScratchDatabase(const VScratchDatabase&) = delete;
    VScratchDatabase& operator=(const VScratchDatabase&) = delete;
    ~VScratchDatabase();

    // The path on the server.
    const std::string& Path() const { return path; }

private:
    VTestDbSettings settings;
    std::string path;
};

// The part of a scratch database's name after its stem, "<process>-<16 hex digits>": the first 8 digits tell this
// host's boot and pid namespace, which a process id names a process in, the other 8 are drawn at random.
std::string ScratchSuffix(pid_t process);
// The process that made a scratch database or backup, by its file's name ("<name>-<ScratchSuffix>.fdb" or ".fbk"); 0
// for a name of another kind (a template's copy, its marker and lock file, which runs share) and for one of a run in
// another pid namespace or on another host, whose process id tells nothing here.
pid_t ProcessOfScratchName(std::string_view name);
// The path in the scratch folder of a file that a test makes and removes itself: the name's stem, the process's
// ScratchSuffix and the name's extension, so that a database or backup that a killed run left there is one that the
// next run's sweep knows as that run's (RemoveScratchOfEndedRuns), and a later process of the same id never meets it.
std::string ScratchFilePath(const VTestDbSettings& settings, const std::string& name);
// Removes the scratch databases that runs whose process has ended left in the folder (a run cancelled or killed
// before its databases were dropped), as the saves of ended processes are swept (RemoveLeftoversOfEndedProcesses):
// never one of a live run; one that the sweep cannot look into (the server's account's, to a user other than root)
// counts as held and stays, for the next sweep that can. So go the template files such runs left unfinished, by the
// same names: a copy that its template's marker never came to name, and a marker left half written; and every file
// of a template made before yesterday, which no run names again, unless a run holds the template's lock. The notes
// of what stayed. Each test process sweeps the scratch folder once, before its first scratch database.
std::wstring RemoveScratchOfEndedRuns(const std::string& folder);
// Drops the database file through the server; nothing when it cannot be attached.
void DropDatabaseFile(const VTestDbSettings& settings, const std::string& path);
// The integer of the first column of the query's first row, read in a transaction of its own.
std::int64_t QueryInteger(VIBDatabase& database, const std::string& sql);
// The same, read in a read-only transaction: no commit of a read-write one that a trigger of the test counts.
std::int64_t ReadOnlyInteger(VIBDatabase& database, const std::string& sql);
// Runs the statement in a committed transaction of its own.
void ExecuteCommitted(VIBDatabase& database, const std::string& sql);
// Connects the connection to the database of the given one as another program of its kind does, as the test
// server's user: over the server that the given one names, or to the embedded engine's file where it names none.
void ConnectLike(VIBDatabase& connection, const VIBDatabase& like);

// While it lives, the server refuses commits as it refuses one that a deferred check fails: a database trigger on
// transaction commit raises (exception TEST_COMMIT_REFUSED) for every transaction of the connection, or, with a
// table named, for every transaction that has written into that table. The refused transaction stays active, for
// its owner to roll back. The triggers and the exception are dropped at the end.
class VRefusedCommits
{
public:
    explicit VRefusedCommits(VIBDatabase& database, const std::string& writtenTable = {});
    VRefusedCommits(const VRefusedCommits&) = delete;
    VRefusedCommits& operator=(const VRefusedCommits&) = delete;
    ~VRefusedCommits();

private:
    VIBDatabase& database;
    std::string writtenTable;
};
// Whether a database is shut down, as the attributes of its header page tell it: 0 when online. The monitoring
// tables are not read: on a database just shut down and brought online, reading them can bring the server down
// (it logs "MONITOR: mutex mutexLock error" and ends).
std::int64_t DatabaseShutdownMode(const VTestDbSettings& settings, const std::string& path);

// A TCP connection to the port of a test server setting ("host" or "host/port", 3050 when no port is given; localhost
// is 127.0.0.1): its socket, or -1 when nothing listens there.
int ConnectToServerPort(const std::string& server);
// Waits until the server accepts an attachment of its service manager again (after a restart, which the server's
// guard makes after a crash); a server that does not within the deadline is the std::runtime_error of the last try.
// A server that is gone fails within seconds: the error of the last try, once nothing has listened on its port for
// the grace its guard takes to start it again.
void WaitForServer(const VTestDbSettings& settings, std::chrono::seconds deadline = std::chrono::seconds(180),
                   std::chrono::seconds grace = std::chrono::seconds(5));

class DbTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // Connects, then makes the suite's tables.
    void SetUp() override;
    void TearDown() override;
    // The suite's tables, made through Run before each test; none by default.
    virtual void CreateTables() {}

    static const VScratchDatabase& Scratch();
    void Connect(VIBDatabase& database, VConnectLogging logging = VConnectLogging::Quiet);
    // Runs each statement in a transaction of its own and commits it.
    void Run(std::initializer_list<const char*> statements);
    // Ends the connection as the server does when another program deletes its attachment: the connection's open
    // transaction, which names the attachment, stays as it was.
    void EndConnection(VIBDatabase& connection, VIBTransaction& open);

    VTestDbSettings settings;
    boost::shared_ptr<VIBDatabase> db;
};

// A suite whose tests each run in a transaction that is rolled back after them.
class DbTransactionTest : public DbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    VIBTransaction transaction;
};

// The details of the suite's refusal ("Ошибка!") that the action raises; "no refusal" when it raises none.
std::string Refusal(const std::function<void()>& action);

// Whether a text contains a part.
inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

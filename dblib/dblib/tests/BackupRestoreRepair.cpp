/*
 * Builds one scratch database and one backup of it for the whole suite, keeps both in a
 * function-local static, and hands each test paths, progress recorders and places to restore to.
 * An exception during the build is kept as text, and SetUp fails on that text before a test body
 * reaches the suite's state. Paths given out by Made collect in a list that TearDown walks. The
 * free helpers look at results from outside: row counts, raw bytes, the server's user and the
 * records of ended restores.
 */
#include "dblib/dblib/tests/BackupRestoreRepair.h"

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBServiceRestore.h"
#include "dblib/dblib/VRestoreRecord.h"
#include "dblib/dblib/tests/VRecordingProgress.h"

namespace fs = std::filesystem;

VRowCounts RowCounts(const VTestDbSettings& settings, const std::string& path, bool embedded)
{
    VIBDatabase database;
    if (embedded)
        database.ConnectEmbedded(path.c_str(), settings.user.c_str(), "", VConnectLogging::Quiet);
    else
        database.Connect(settings.server.c_str(), path.c_str(), settings.user.c_str(), settings.password.c_str(),
                         VConnectLogging::Quiet);
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    VIBDataHandlerParameter tables;
    // Views have a view_blr and are left out. The system flag may be null for a user's table,
    // hence the coalesce; trim takes off the padding of the name column, so the map's keys are
    // bare names.
    database.ExecuteQuery(transaction,
                          "select trim(rdb$relation_name) from rdb$relations "
                          "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null",
                          tables);
    VRowCounts counts;
    for (size_t row = 0; row < tables.GetRowCount(); ++row)
    {
        const std::wstring table = ReadText(tables, row, 0);
        VIBDataHandlerParameter count;
        // The quotes keep a name's case and its non-Latin letters as they are stored.
        database.ExecuteQuery(transaction, ("select count(*) from \"" + WStringToString(table) + "\"").c_str(), count);
        counts[table] = count.GetField(0, 0).GetInt();
    }
    database.Commit(transaction);
    return counts;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so a caller may read the file as
    // soon as the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Walks /proc for a process named exactly "firebird"; with none found, the answer is this
// process's own effective user.
uid_t ServerUser()
{
    for (const auto& entry : fs::directory_iterator("/proc"))
    {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        // Entries of /proc that are not processes have no comm file, so the read fails and they
        // are passed over.
        if (!std::getline(comm, name) || name != "firebird")
            continue;
        std::ifstream status(entry.path() / "status");
        // The first number after "Uid:" is the real id, and stoul stops at the tab behind it:
        // "Uid:\t107\t108" gives 107.
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Uid:", 0) == 0)
                return static_cast<uid_t>(std::stoul(line.substr(4)));
    }
    return ::geteuid();
}

// Goes by LeftRestores, so a restore still running in this process does not count even when its
// record names the path. Paths are compared as exact strings.
bool RecordNames(const std::string& database)
{
    const std::vector<VLeftRestore> left = LeftRestores();
    return std::any_of(left.begin(), left.end(),
                       [&database](const VLeftRestore& each) { return each.content.database == database; });
}

const VServiceAccount Application{"VELTA", "tg-never-attached"};
const std::string LocalServer = "127.0.0.1";

namespace
{
struct VSuite
{
    std::unique_ptr<VScratchDatabase> database;
    // A folder of this process's own, which the server's user cannot write into.
    std::string folder;
    std::string backup;
    // The error text of a failed suite set-up; SetUp compares it with the empty string before each
    // test.
    std::string failure;
};

VSuite& Suite()
{
    static VSuite suite;
    return suite;
}
} // namespace

void BackupRestoreRepair::SetUpTestSuite()
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    VSuite& suite = Suite();
    try
    {
        const auto settings = VTestDbSettings::FromEnvironment();
        WaitForServer(settings);
        SetServiceAdminAccount({settings.user, settings.password});
        suite.database = std::make_unique<VScratchDatabase>(
            "dblib-восстановление", VScratchCharset::Utf8,
            std::vector<std::string>{TG_SQL_DIR "/create.sql", TG_SQL_DIR "/insert.sql"});
        suite.folder = TemporaryScratchPath("резервные копии ").string();
        fs::create_directories(suite.folder);
        // Sets the mode to exactly 0700, whatever the umask gave the new folder.
        fs::permissions(suite.folder, fs::perms::owner_all, fs::perm_options::replace);
        suite.backup = suite.folder + "/копия базы.fbk";
        VIBService service;
        service.Attach(settings.server, settings.user, settings.password);
        ServiceBackupDatabase(service, suite.database->Path(), suite.backup, nullptr);
        service.Detach();
    }
    catch (...)
    {
        suite.failure = WStringToString(CurrentErrorText(VErrorText::FullText));
    }
}

void BackupRestoreRepair::TearDownTestSuite()
{
    std::error_code ignored;
    fs::remove_all(Suite().folder, ignored);
    // Destroyed here, not with the process's statics at exit.
    Suite().database.reset();
}

void BackupRestoreRepair::SetUp()
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    ASSERT_EQ(Suite().failure, "");
    settings = VTestDbSettings::FromEnvironment();
    // A test before may have brought the server down (see the serial tests' note): its guard starts it again.
    WaitForServer(settings);
    // The account outlives a single test, and a test may have set another one.
    SetServiceAdminAccount({settings.user, settings.password});
}

void BackupRestoreRepair::TearDown()
{
    SetServiceAdminAccount({settings.user, settings.password});
    for (const std::string& path : made)
    {
        DropDatabaseFile(settings, path);
        std::error_code ignored;
        // Takes what the drop left at the path; a file already gone is no error.
        fs::remove(path, ignored);
    }
    std::setlocale(LC_CTYPE, "C");
}

std::string BackupRestoreRepair::Made(const std::string& name)
{
    // Listed before anything exists at the path, so a test that fails halfway is still cleaned up
    // after.
    made.push_back(ScratchFilePath(settings, name));
    return made.back();
}

const std::string& BackupRestoreRepair::Source() const
{
    // The pointer is set only when the suite's set-up got that far; SetUp stops the test
    // otherwise.
    return Suite().database->Path();
}

const std::string& BackupRestoreRepair::Folder() const
{
    return Suite().folder;
}

const std::string& BackupRestoreRepair::Backup() const
{
    return Suite().backup;
}

VProgressFactory BackupRestoreRepair::Recording(const wchar_t* expectedTitle)
{
    // The factory holds this fixture and the title's pointer, so neither may go before its last
    // call. The counters are the fixture's fields, which lets a test read them after the progress
    // object is gone; they start at zero in each test.
    return [this, expectedTitle](int bars, const wchar_t* title, VProgressCancel cancel)
    {
        EXPECT_EQ(bars, 1);
        EXPECT_EQ(std::wstring(title), expectedTitle);
        EXPECT_EQ(cancel, VProgressCancel::Disabled);
        return std::make_unique<VRecordingProgress>(positions, closed);
    };
}

std::vector<VDatabasePlace> BackupRestoreRepair::PlacesOfBothKinds(const TempFolder& folder)
{
    return {
        {"server", LocalServer, [this](const std::string& name) { return Made(name + ".fdb"); }},
        {"embedded", "", [&folder](const std::string& name) { return (folder.Path() / (name + ".fdb")).string(); }},
    };
}

void BackupRestoreRepair::ForEachOtherDatabase(const TempFolder& folder, const std::string& serverSuffix,
                                               const std::function<void(const VOtherDatabase&)>& test)
{
    const std::vector<VOtherDatabase> cases = {
        {"embedded", "", (folder.Path() / "чужая встроенная.fdb").string(),
         (folder.Path() / "чужая встроенная до переноса.fdb").string()},
        {"server", LocalServer, Made("чужая" + serverSuffix + ".fdb"),
         Made("чужая до переноса" + serverSuffix + ".fdb")},
    };
    for (const VOtherDatabase& other : cases)
    {
        SCOPED_TRACE(other.name);
        // The skip returns from this function only, and the caller goes on after it. The embedded
        // case stands first in the list, so it has run by then.
        if (!other.server.empty() && ::geteuid() != 0)
            GTEST_SKIP() << "the server's database is moved into place only as root";
        // Restored beside the target, which stays free until the test moves the file there.
        RestoreDatabaseFromBackup(other.server, Backup(), other.other, Application, nullptr);
        test(other);
    }
}

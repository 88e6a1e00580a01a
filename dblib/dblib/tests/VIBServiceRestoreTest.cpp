// Backup files, restore and repair on the real server: a database with the suite's schema and reference rows is
// backed up into a Cyrillic folder of this process, described, restored and repaired, and the results are compared
// table by table. The server runs as its own user: the backup files travel through the client.

#include "dblib/dblib/VIBServiceRestore.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/platform/ProcessSpace.h"
#include "dblib/dblib/VBackupFileHeader.h"
#include "dblib/dblib/VIBServiceRepair.h"

#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VRestoreRecord.h"
#include "dblib/dblib/tests/ProgramEndPassed.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "dblib/dblib/tests/VRecordingProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

extern char** environ;

namespace
{
using VRowCounts = std::map<std::wstring, std::int64_t>;

// The number of rows of every table of a database of the server, or of the embedded engine.
VRowCounts RowCounts(const VTestDbSettings& settings, const std::string& path, bool embedded = false)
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
    database.ExecuteQuery(transaction,
                          "select trim(rdb$relation_name) from rdb$relations "
                          "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null",
                          tables);
    VRowCounts counts;
    for (size_t row = 0; row < tables.GetRowCount(); ++row)
    {
        const std::wstring table = ReadText(tables, row, 0);
        VIBDataHandlerParameter count;
        database.ExecuteQuery(transaction, ("select count(*) from \"" + WStringToString(table) + "\"").c_str(), count);
        counts[table] = count.GetField(0, 0).GetInt();
    }
    database.Commit(transaction);
    return counts;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The user the server runs as: its process's real user id.
uid_t ServerUser()
{
    for (const auto& entry : fs::directory_iterator("/proc"))
    {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name != "firebird")
            continue;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Uid:", 0) == 0)
                return static_cast<uid_t>(std::stoul(line.substr(4)));
    }
    return ::geteuid();
}

struct VSuite
{
    std::unique_ptr<VScratchDatabase> database;
    // A folder of this process's own, which the server's user cannot write into.
    std::string folder;
    std::string backup;
    std::string failure;
};

VSuite& Suite()
{
    static VSuite suite;
    return suite;
}

class BackupRestoreRepair : public ::testing::Test
{
protected:
    // The suite's database and its backup, made once.
    static void SetUpTestSuite()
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
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove_all(Suite().folder, ignored);
        Suite().database.reset();
    }

    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        ASSERT_EQ(Suite().failure, "");
        settings = VTestDbSettings::FromEnvironment();
        // A test before may have brought the server down (see the serial tests' note): its guard starts it again.
        WaitForServer(settings);
        SetServiceAdminAccount({settings.user, settings.password});
    }
    void TearDown() override
    {
        SetServiceAdminAccount({settings.user, settings.password});
        for (const std::string& path : made)
        {
            DropDatabaseFile(settings, path);
            std::error_code ignored;
            fs::remove(path, ignored);
        }
        std::setlocale(LC_CTYPE, "C");
    }

    // A path in the scratch folder, removed after the test (and by a later run's sweep when this one is killed).
    std::string Made(const std::string& name)
    {
        made.push_back(ScratchFilePath(settings, name));
        return made.back();
    }
    const std::string& Source() const { return Suite().database->Path(); }
    const std::string& Folder() const { return Suite().folder; }
    const std::string& Backup() const { return Suite().backup; }

    VProgressFactory Recording(const wchar_t* expectedTitle)
    {
        return [this, expectedTitle](int bars, const wchar_t* title, VProgressCancel cancel)
        {
            EXPECT_EQ(bars, 1);
            EXPECT_EQ(std::wstring(title), expectedTitle);
            EXPECT_EQ(cancel, VProgressCancel::Disabled);
            return std::make_unique<VRecordingProgress>(positions, closed);
        };
    }

    VTestDbSettings settings;
    std::vector<std::string> made;
    int positions = 0;
    int closed = 0;
};

// The backups here are Firebird 3's, restored as the administrator: the application account is never attached.
const VServiceAccount Application{"VELTA", "tg-never-attached"};
const std::string LocalServer = "127.0.0.1";
} // namespace

TEST_F(BackupRestoreRepair, BackupHeaderIsDescribedAndATruncatedHeaderIsAnError)
{
    const std::string text = DescribeBackupFile(Backup());
    EXPECT_EQ(text.rfind("Версия бэкапа: 10\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nДата резервного копирования: "), std::string::npos) << text;
    EXPECT_NE(text.find("\nФайл БД: " + Source() + "\n"), std::string::npos) << text;
    // The server's database file (mode 0640 of the server's account) is a database, no backup, to a process that may
    // read it, root's; to another user's it is a file that cannot be opened, an error.
    if (::access(Source().c_str(), R_OK) == 0)
    {
        EXPECT_EQ(DescribeBackupFile(Source()), "DB files are not supported.");
    }
    else
    {
        EXPECT_THROW(DescribeBackupFile(Source()), VException);
    }

    const std::string bytes = ReadBytes(Backup());
    const size_t name = bytes.find(Source());
    ASSERT_NE(name, std::string::npos);
    const std::string truncated = Made("обрезанная.fbk");
    WriteBytes(truncated, bytes.substr(0, name + 5));
    EXPECT_THROW(DescribeBackupFile(truncated), VException);
}

TEST_F(BackupRestoreRepair, RestoreMakesANewDatabaseWithEveryRow)
{
    const std::string restored = Made("восстановленная.fdb");
    VLogCapture log;
    RestoreDatabaseFromBackup(LocalServer, Backup(), restored, Application, Recording(L"Восстановление БД из файла"));
    EXPECT_EQ(closed, 1);
    EXPECT_GT(positions, 0);
    EXPECT_TRUE(log.Has(4, L"Завершение операции"));

    const VRowCounts source = RowCounts(settings, Source());
    EXPECT_GT(source.size(), 10u);
    EXPECT_GT(source.at(L"SRV_VERSION"), 0);
    EXPECT_EQ(RowCounts(settings, restored), source);
}

TEST_F(BackupRestoreRepair, RestoreOntoAnExistingFileIsRefusedBeforeAnythingIsAttached)
{
    const auto sizeBefore = fs::file_size(Source());
    // A wrong administrator password: any attachment would fail with the server's refusal instead.
    SetServiceAdminAccount({settings.user, settings.password + "-x"});
    const std::vector<std::function<void()>> restores = {
        [&] { RestoreDatabaseFromBackup(LocalServer, Backup(), Source(), Application, nullptr); },
        [&]
        {
            VIBService idle;
            ServiceRestoreDatabase(idle, Backup(), Source(), nullptr);
        },
    };
    for (const auto& restore : restores)
    {
        try
        {
            restore();
            ADD_FAILURE() << "restored onto an existing file";
        }
        catch (const VException& error)
        {
            EXPECT_EQ(error.what(), L"Ошибка Firebird.");
            EXPECT_EQ(error.GetDetails(), L"Файл базы данных " + StringToWString(Source()) + L" уже существует.");
        }
    }
    EXPECT_EQ(fs::file_size(Source()), sizeBefore);
}

TEST_F(BackupRestoreRepair, RestoreOfADamagedBackupFailsAndRefusalsComeFirst)
{
    const std::string bytes = ReadBytes(Backup());
    const std::string damaged = Made("повреждённая копия.fbk");
    WriteBytes(damaged, bytes.substr(0, bytes.size() / 2));
    const std::string restored = Made("не восстановится.fdb");
    EXPECT_THROW(RestoreDatabaseFromBackup(LocalServer, damaged, restored, Application, nullptr), std::runtime_error);

    struct Case
    {
        std::string bytes;
        std::wstring details;
    };
    const std::vector<Case> refused = {
        {ReadBytes(Source()).substr(0, 4096), L"Невозможно определить версию резервной копии."},
        {std::string("\0\2\1\x09\0", 5), L"Неизвестная версия резервной копии."},
    };
    for (const auto& c : refused)
    {
        const std::string backup = Made("отказ.fbk");
        WriteBytes(backup, c.bytes);
        try
        {
            RestoreDatabaseFromBackup(LocalServer, backup, Made("отказ.fdb"), Application, nullptr);
            ADD_FAILURE() << "restored";
        }
        catch (const VException& error)
        {
            EXPECT_EQ(error.GetDetails(), c.details);
        }
    }
    // A whole backup onto a server that is not there is told so, not taken for a server older than the backup.
    try
    {
        RestoreDatabaseFromBackup("127.0.0.1/1", Backup(), Made("нет сервера.fdb"), Application, nullptr);
        ADD_FAILURE() << "restored";
    }
    catch (const VException& error)
    {
        EXPECT_EQ(error.GetDetails(), L"Сервер Firebird не найден.\nВосстановление БД невозможно.");
    }
}

TEST_F(BackupRestoreRepair, BackupsLandInAFolderThatOnlyTheClientsUserCanWrite)
{
    ASSERT_NE(ServerUser(), ::geteuid()) << "the server runs as its own user";
    const auto mode = fs::status(Folder()).permissions();
    EXPECT_EQ(mode & (fs::perms::group_write | fs::perms::others_write), fs::perms::none);
    EXPECT_EQ(GetBackupFileVersion(Backup()), 3);
    EXPECT_FALSE(fs::exists(Backup() + ".part"));

    // A backup that breaks off leaves no file, and the one there before as it was.
    const std::string kept = Folder() + "/прежняя копия.fbk";
    WriteBytes(kept, "прежняя");
    VIBService service;
    service.Attach(LocalServer, settings.user, settings.password);
    EXPECT_THROW(ServiceBackupDatabase(service, settings.scratch + "/нет такой базы.fdb", kept, nullptr),
                 std::runtime_error);
    service.Close();
    EXPECT_EQ(ReadBytes(kept), "прежняя");
    EXPECT_FALSE(fs::exists(kept + ".part"));
}

namespace
{
// A progress window at whose step endAt (the first unless told) the bound of the program's end passes.
class VEndingProgress : public VRecordingProgress
{
public:
    explicit VEndingProgress(int& positions, int& closed, int endAt = 1)
        : VRecordingProgress(positions, closed), positions(positions), endAt(endAt)
    {
    }
    void SetPosition(unsigned bar, unsigned position) override
    {
        VRecordingProgress::SetPosition(bar, position);
        if (positions >= endAt)
            VOpenConnectionsTestAccess::SetEnded(true);
    }

private:
    const int& positions;
    int endAt;
};

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

namespace
{
// Whether a record of a restore that has ended names the database.
bool RecordNames(const std::string& database)
{
    const std::vector<VLeftRestore> left = LeftRestores();
    return std::any_of(left.begin(), left.end(),
                       [&database](const VLeftRestore& each) { return each.content.database == database; });
}

const char ChildServerVariable[] = "TG_KILLED_RESTORE_SERVER";
const char ChildBackupVariable[] = "TG_KILLED_RESTORE_BACKUP";
const char ChildTargetVariable[] = "TG_KILLED_RESTORE_TARGET";
const char ChildStopVariable[] = "TG_KILLED_RESTORE_STOP";
const char ChildBegunVariable[] = "TG_KILLED_RESTORE_BEGUN";

// The step of a restore at which it stops in RestoreKilled: the first once the restore's record tells that it has made
// its database file.
constexpr int OnceCreated = -1;

// Whether a record of this process's restores tells that the restore made its file.
bool RecordTellsCreated()
{
    std::error_code error;
    for (fs::directory_iterator entry(RestoreRecordFolder(), error), end; !error && entry != end;
         entry.increment(error))
        if (entry->path().filename().string().starts_with(std::to_string(::getpid()) + ".") &&
            Contains(ReadBytes(entry->path().string()), ":created "))
            return true;
    return false;
}

// In the child: a progress window that at its step stopAt (0: never; OnceCreated) says so with the file begun and then
// holds the restore where it is until the process is killed.
class VHoldingProgress : public VProgressInterface
{
public:
    VHoldingProgress(int stopAt, std::string begun) : stopAt(stopAt), begun(std::move(begun)) {}
    void SetPosition(unsigned, unsigned) override
    {
        ++positions;
        if (stopAt == 0 || (stopAt == OnceCreated ? !RecordTellsCreated() : positions != stopAt))
            return;
        std::ofstream(begun) << positions;
        for (;;)
            ::pause();
    }
    void SetRange(unsigned, unsigned) override {}
    void Step(unsigned) override {}
    void SetMessage(unsigned, const std::wstring&) override {}
    void SetTitle(const std::wstring&) override {}
    bool IsCancelled() override { return false; }
    void Update() override {}

private:
    int positions = 0;
    const int stopAt;
    const std::string begun;
};

// A restore in a process of its own (this test program again, running the child's test) that is killed (SIGKILL,
// which no handler sees, as a power cut ends it) once it has come to its step stopAt; 0 lets it restore whole, and
// it is killed once it has told so.
void RestoreKilled(const std::string& server, const std::string& backup, const std::string& target, int stopAt)
{
    const TempFolder folder;
    const std::string begun = (folder.Path() / "begun").string();
    const std::vector<std::pair<const char*, std::string>> values = {{ChildServerVariable, server},
                                                                     {ChildBackupVariable, backup},
                                                                     {ChildTargetVariable, target},
                                                                     {ChildStopVariable, std::to_string(stopAt)},
                                                                     {ChildBegunVariable, begun}};
    for (const auto& [name, value] : values)
        ::setenv(name, value.c_str(), 1);
    std::string filter = "--gtest_filter=KilledRestoreChild.*";
    char program[] = "/proc/self/exe";
    char* arguments[] = {program, filter.data(), nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, program, nullptr, nullptr, arguments, environ);
    for (const auto& [name, value] : values)
        ::unsetenv(name);
    ASSERT_EQ(spawned, 0) << std::strerror(spawned);
    int status = 0;
    EXPECT_TRUE(WaitFor([&] { return fs::exists(begun) || ::waitpid(child, &status, WNOHANG) == child; },
                        std::chrono::minutes(3)));
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(fs::exists(begun)) << "the child ended before it was killed";
}
} // namespace

// The child of RestoreKilled: skipped unless started by it.
TEST(KilledRestoreChild, RestoresUntilKilled)
{
    const char* target = std::getenv(ChildTargetVariable);
    if (target == nullptr)
        GTEST_SKIP() << "run as a child only";
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const auto settings = VTestDbSettings::FromEnvironment();
    SetServiceAdminAccount({settings.user, settings.password});
    const int stopAt = std::stoi(std::getenv(ChildStopVariable));
    const std::string begun = std::getenv(ChildBegunVariable);
    const VProgressFactory holding = [stopAt, begun](int, const wchar_t*, VProgressCancel)
    { return std::make_unique<VHoldingProgress>(stopAt, begun); };
    RestoreDatabaseFromBackup(std::getenv(ChildServerVariable), std::getenv(ChildBackupVariable), target,
                              {"VELTA", "tg-never-attached"}, holding);
    std::ofstream(begun) << "whole";
    for (;;)
        ::pause();
}

// The bound of the program's end passes while a backup or a restore runs (at its first piece or line): the action
// stops at its next query with what stopped it, no backup file is left in the user's place (the one there before kept
// as it was, nothing beside it) and no half-restored database at the target, on the server as through the embedded
// engine; a restore that fails by itself leaves none either.
TEST_F(BackupRestoreRepair, TheProgramsEndStopsABackupOrARestoreAndLeavesNothingHalfMade)
{
    const TempFolder folder;
    const std::string embedded = (folder.Path() / "встроенная база.fdb").string();
    // The embedded engine's database to back up, restored whole first.
    RestoreDatabaseFromBackup("", Backup(), embedded, Application, nullptr);
    ASSERT_TRUE(fs::exists(embedded));
    const VProgressFactory ending = [this](int, const wchar_t*, VProgressCancel)
    { return std::make_unique<VEndingProgress>(positions, closed); };
    const std::string kept = folder.Path().string() + "/прежняя копия.fbk";
    struct Case
    {
        const char* name;
        std::function<void()> action;
        // The database file that must not be there afterwards; none for a backup.
        std::string target;
    };
    const std::string damaged = Made("половина копии.fbk");
    WriteBytes(damaged, ReadBytes(Backup()).substr(0, ReadBytes(Backup()).size() / 2));
    const std::string onServer = Made("прерванная.fdb");
    const std::string failedOnServer = Made("не восстановится.fdb");
    const std::string inEngine = (folder.Path() / "прерванная встроенная.fdb").string();
    const std::string failedInEngine = (folder.Path() / "не восстановится встроенная.fdb").string();
    const std::vector<Case> cases = {
        {"server backup",
         [&]
         {
             VIBService service;
             service.Attach(LocalServer, settings.user, settings.password);
             ServiceBackupDatabase(service, Source(), kept, ending);
         },
         ""},
        {"embedded backup",
         [&]
         {
             VIBService service;
             service.Attach("", settings.user, "");
             ServiceBackupDatabase(service, embedded, kept, ending);
         },
         ""},
        {"server restore", [&] { RestoreDatabaseFromBackup(LocalServer, Backup(), onServer, Application, ending); },
         onServer},
        {"embedded restore", [&] { RestoreDatabaseFromBackup("", Backup(), inEngine, Application, ending); }, inEngine},
        {"server restore of half a backup",
         [&] { RestoreDatabaseFromBackup(LocalServer, damaged, failedOnServer, Application, nullptr); },
         failedOnServer},
        {"embedded restore of half a backup",
         [&] { RestoreDatabaseFromBackup("", damaged, failedInEngine, Application, nullptr); }, failedInEngine},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        WriteBytes(kept, "прежняя");
        const std::vector<std::string> before = FolderEntries(folder.Path().string());
        positions = 0;
        try
        {
            test.action();
            ADD_FAILURE() << "the action went through";
        }
        catch (const std::exception& error)
        {
            if (test.target != failedOnServer && test.target != failedInEngine)
            {
                EXPECT_TRUE(Contains(error.what(), "прервано: программа завершается")) << error.what();
            }
        }
        VOpenConnectionsTestAccess::SetEnded(false);
        EXPECT_EQ(ReadBytes(kept), "прежняя");
        EXPECT_EQ(FolderEntries(folder.Path().string()), before);
        if (!test.target.empty())
        {
            EXPECT_FALSE(fs::exists(test.target));
        }
    }
}

// The bound of the program's end passes deep in a restore, among its tables and indexes: the restore stops and its
// database file goes, on the server as through the embedded engine.
TEST_F(BackupRestoreRepair, TheProgramsEndDeepInARestoreLeavesNoDatabase)
{
    const TempFolder folder;
    struct Case
    {
        const char* name;
        std::string server;
        std::function<std::string(const std::string&)> path;
    };
    const std::vector<Case> cases = {
        {"server", LocalServer, [this](const std::string& name) { return Made(name + ".fdb"); }},
        {"embedded", "", [&folder](const std::string& name) { return (folder.Path() / (name + ".fdb")).string(); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        positions = 0;
        RestoreDatabaseFromBackup(test.server, Backup(), test.path("целиком"), Application,
                                  Recording(L"Восстановление БД из файла"));
        const int steps = positions;
        // Short of the whole: the number of steps varies a little from run to run.
        for (const int endAt : {steps / 2, steps * 9 / 10})
        {
            SCOPED_TRACE(endAt);
            const std::string restored = test.path("к концу " + std::to_string(endAt));
            positions = 0;
            const VProgressFactory ending = [this, endAt](int, const wchar_t*, VProgressCancel)
            { return std::make_unique<VEndingProgress>(positions, closed, endAt); };
            EXPECT_ANY_THROW(RestoreDatabaseFromBackup(test.server, Backup(), restored, Application, ending));
            VOpenConnectionsTestAccess::SetEnded(false);
            // A server under load may hold the file past the end's wind-down: the restore's record is left then, and
            // the next run drops the database by it.
            EXPECT_TRUE(WaitFor(
                [&]
                {
                    DropLeftRestores();
                    return !fs::exists(restored);
                }));
            EXPECT_FALSE(RecordNames(restored));
        }
    }
}

// The bound of the program's end passes at any step of a repair (the safety copy, the mend, the backup, the restore):
// the repair stops, the damaged database is online again with every row, and neither the temporary file nor a repaired
// database is left.
TEST_F(BackupRestoreRepair, TheProgramsEndAtAnyStepOfARepairLeavesTheDamagedDatabaseOnline)
{
    const VScratchDatabase damaged("dblib-исправление-конец", VScratchCharset::Utf8,
                                   {TG_SQL_DIR "/create.sql", TG_SQL_DIR "/insert.sql"});
    const VRowCounts before = RowCounts(settings, damaged.Path());
    const std::string temporary = Folder() + "/временная к концу.fbk";
    const std::string copy = Folder() + "/" + fs::path(damaged.Path()).stem().string() + ".до исправления.fbk";
    // The steps of a whole repair.
    RepairDatabase(LocalServer, damaged.Path(), temporary, Made("исправленная целиком.fdb"),
                   Recording(L"Исправление БД"));
    fs::remove(copy);
    const int steps = positions;
    ASSERT_GT(steps, 4);
    // Short of the whole: the number of steps varies a little from run to run.
    for (const int endAt : {1, steps / 2, steps * 9 / 10})
    {
        SCOPED_TRACE(endAt);
        const std::string repaired = Made("исправленная к концу " + std::to_string(endAt) + ".fdb");
        positions = 0;
        const VProgressFactory ending = [this, endAt](int, const wchar_t*, VProgressCancel)
        { return std::make_unique<VEndingProgress>(positions, closed, endAt); };
        EXPECT_ANY_THROW(RepairDatabase(LocalServer, damaged.Path(), temporary, repaired, ending));
        VOpenConnectionsTestAccess::SetEnded(false);
        EXPECT_EQ(DatabaseShutdownMode(settings, damaged.Path()), 0);
        EXPECT_EQ(RowCounts(settings, damaged.Path()), before);
        EXPECT_FALSE(fs::exists(temporary));
        EXPECT_FALSE(fs::exists(repaired));
        std::error_code ignored;
        fs::remove(copy, ignored);
    }
}

// A backup into a disk that runs full fails with the disk's reason and leaves the backup there before as it was,
// nothing beside it; a restore of the embedded engine into it fails and leaves no database file.
TEST_F(BackupRestoreRepair, ABackupOrARestoreOnAFullDiskLeavesNothingHalfMade)
{
    SmallFileSystem disk(512 << 10);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    const std::string kept = (disk.Path() / "прежняя копия.fbk").string();
    WriteBytes(kept, "прежняя");
    disk.Fill();
    disk.Leave(64 << 10);
    VIBService service;
    service.Attach(LocalServer, settings.user, settings.password);
    try
    {
        ServiceBackupDatabase(service, Source(), kept, nullptr);
        ADD_FAILURE() << "backed up onto a full disk";
    }
    catch (const std::exception& error)
    {
        EXPECT_TRUE(Contains(error.what(), std::strerror(ENOSPC))) << error.what();
    }
    service.Close();
    EXPECT_EQ(ReadBytes(kept), "прежняя");
    const std::string restored = (disk.Path() / "восстановленная.fdb").string();
    EXPECT_ANY_THROW(RestoreDatabaseFromBackup("", Backup(), restored, Application, nullptr));
    EXPECT_FALSE(fs::exists(restored));
    disk.Unfill();
    EXPECT_EQ(FolderEntries(disk.Path().string()), std::vector<std::string>{"прежняя копия.fbk"});
}

// A database that comes to the target after the restore looked there, as another program's does, is the user's:
// the restore that the server refuses for it, or any restore that did not make it, leaves it there whole, on the
// server as through the embedded engine. The backup is fed through a pipe, so that the database comes in between.
TEST_F(BackupRestoreRepair, ARestoreThatFailsNeverDropsADatabaseItDidNotMake)
{
    const TempFolder folder;
    const std::string pipe = (folder.Path() / "копия в трубе.fbk").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    // The first piece the server asks for: enough for it to come to the database, within what the pipe holds.
    const std::string head = ReadBytes(Backup()).substr(0, 32768);
    struct Case
    {
        const char* name;
        std::string server;
        std::string target;
        std::string user;
    };
    const std::vector<Case> cases = {
        {"embedded", "", (folder.Path() / "чужая встроенная.fdb").string(),
         (folder.Path() / "чужая встроенная до переноса.fdb").string()},
        {"server", LocalServer, Made("чужая.fdb"), Made("чужая до переноса.fdb")},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The server's database is its user's file: only the administrator moves it in the server's folder.
        if (!test.server.empty() && ::geteuid() != 0)
            GTEST_SKIP() << "the server's database is moved into place only as root";
        RestoreDatabaseFromBackup(test.server, Backup(), test.user, Application, nullptr);
        VIBService service;
        service.Attach(test.server, settings.user, test.server.empty() ? "" : settings.password);
        // The pipe opens for its writer once the restore, past its look at the target, opens it to read.
        std::error_code moved;
        std::thread writer(
            [&]
            {
                std::ofstream input(pipe, std::ios::binary);
                fs::rename(test.user, test.target, moved);
                input << head;
            });
        try
        {
            RunRestoreRequest(service, BuildRestoreRequest(test.target, VRestoreCharsetFix::None, isc_spb_res_create),
                              pipe, test.target, nullptr);
            ADD_FAILURE() << "restored onto a database there";
        }
        catch (const std::exception& error)
        {
            EXPECT_TRUE(Contains(error.what(), "already exists")) << error.what();
        }
        writer.join();
        service.Close();
        ASSERT_FALSE(moved) << moved.message();
        EXPECT_TRUE(fs::exists(test.target)) << "the user's database was dropped";
    }
}

TEST_F(BackupRestoreRepair, RepairKeepsASafetyCopyRestoresEveryRowAndLeavesTheDatabaseOnline)
{
    const VScratchDatabase damaged("dblib-исправление", VScratchCharset::Utf8,
                                   {TG_SQL_DIR "/create.sql", TG_SQL_DIR "/insert.sql"});
    const std::string temporary = Folder() + "/временная.fbk";
    const std::string repaired = Made("исправленная.fdb");
    const VRowCounts before = RowCounts(settings, damaged.Path());
    VLogCapture log;
    const std::string copy =
        RepairDatabase(LocalServer, damaged.Path(), temporary, repaired, Recording(L"Исправление БД"));
    const auto debug = log.Texts(4);

    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(DatabaseShutdownMode(settings, damaged.Path()), 0);
    EXPECT_EQ(RowCounts(settings, repaired), before);
    EXPECT_EQ(copy, Folder() + "/" + fs::path(damaged.Path()).stem().string() + ".до исправления.fbk");
    const std::string fromCopy = Made("из копии.fdb");
    RestoreDatabaseFromBackup(LocalServer, copy, fromCopy, Application, nullptr);
    EXPECT_EQ(RowCounts(settings, fromCopy), before);
    EXPECT_FALSE(log.HasStart(L"Restore: one_at_a_time"));
    EXPECT_EQ(std::count(debug.begin(), debug.end(), "Завершение операции"), 4)
        << "the safety copy, the mend, the backup and the restore";
    fs::remove(copy);
}

TEST_F(BackupRestoreRepair, RepairThatFailsStillBringsTheDatabaseOnlineAndRemovesTheTemporaryFile)
{
    const VScratchDatabase damaged("dblib-исправление-сбой", VScratchCharset::Win1251);
    const std::string temporary = Folder() + "/временная сбой.fbk";
    const std::string repaired = settings.scratch + "/нет такой папки/исправленная.fdb";
    VLogCapture log;
    EXPECT_THROW(RepairDatabase(LocalServer, damaged.Path(), temporary, repaired, Recording(L"Исправление БД")),
                 std::runtime_error);
    const std::string copy = Folder() + "/" + fs::path(damaged.Path()).stem().string() + ".до исправления.fbk";
    EXPECT_EQ(GetBackupFileVersion(copy), 3) << "backed up before it was mended";
    fs::remove(copy);

    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(log.Has(4, L"Restore: one_at_a_time"));
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(DatabaseShutdownMode(settings, damaged.Path()), 0);
}

// A database at the path of the repaired one (the user's, come there after the dialog looked, or named by another
// path) is never replaced, by the first restore nor by the one that retries it table by table: the repair fails and
// leaves it whole.
TEST_F(BackupRestoreRepair, RepairNeverReplacesADatabaseAtTheRepairedPath)
{
    const VScratchDatabase damaged("dblib-исправление-поверх", VScratchCharset::Utf8);
    const std::string temporary = Folder() + "/временная поверх.fbk";
    const std::string users = Made("чужая исправленная.fdb");
    RestoreDatabaseFromBackup(LocalServer, Backup(), users, Application, nullptr);
    const VRowCounts before = RowCounts(settings, users);
    EXPECT_THROW(RepairDatabase(LocalServer, damaged.Path(), temporary, users, nullptr), std::runtime_error);
    fs::remove(Folder() + "/" + fs::path(damaged.Path()).stem().string() + ".до исправления.fbk");
    EXPECT_EQ(RowCounts(settings, users), before);
    EXPECT_EQ(DatabaseShutdownMode(settings, damaged.Path()), 0);
}

TEST_F(BackupRestoreRepair, NoPasswordReachesAnErrorOrTheLog)
{
    const std::string password = "Секретный-пароль-7";
    SetServiceAdminAccount({settings.user, password});
    VLogCapture log;
    const std::vector<std::function<void()>> operations = {
        [&] { RepairDatabase(LocalServer, Source(), Made("временная.fbk"), Made("исправленная.fdb"), nullptr); },
        [&] {
            RestoreDatabaseFromBackup(LocalServer, Backup(), Made("восстановленная.fdb"), {"VELTA", password}, nullptr);
        },
    };
    for (const auto& operation : operations)
    {
        try
        {
            operation();
            ADD_FAILURE() << "ran with a wrong password";
        }
        catch (...)
        {
            EXPECT_FALSE(Contains(WStringToString(CurrentErrorText(VErrorText::FullText)), password));
        }
    }
    for (const std::string& line : log.Lines())
        EXPECT_FALSE(Contains(line, password)) << line;
}

// A restore killed just after it made its database file, in its middle and near its end, on the server as through the
// embedded engine, leaves its record, and the next start of the program drops the half-restored database by it, told in
// the log; a restore killed once it has finished leaves no record and its database whole.
TEST_F(BackupRestoreRepair, ARestoreKilledAnywhereLeavesARecordByWhichTheNextStartDropsItsDatabase)
{
    const TempFolder folder;
    struct Case
    {
        const char* name;
        std::string server;
        std::function<std::string(const std::string&)> path;
    };
    const std::vector<Case> cases = {
        {"server", LocalServer, [this](const std::string& name) { return Made(name + ".fdb"); }},
        {"embedded", "", [&folder](const std::string& name) { return (folder.Path() / (name + ".fdb")).string(); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::string whole = test.path("убита целой");
        RestoreKilled(test.server, Backup(), whole, 0);
        EXPECT_FALSE(RecordNames(whole));
        DropLeftRestores();
        EXPECT_EQ(RowCounts(settings, whole, test.server.empty()), RowCounts(settings, Source()));

        positions = 0;
        RestoreDatabaseFromBackup(test.server, Backup(), test.path("целиком"), Application,
                                  Recording(L"Восстановление БД из файла"));
        const int steps = positions;
        for (const int stopAt : {OnceCreated, steps / 2, steps * 9 / 10})
        {
            SCOPED_TRACE(stopAt);
            const std::string restored = test.path("убита на " + std::to_string(stopAt));
            RestoreKilled(test.server, Backup(), restored, stopAt);
            EXPECT_TRUE(RecordNames(restored));
            VLogCapture log;
            // The server lets the file go once it has seen the client gone.
            EXPECT_TRUE(WaitFor(
                [&]
                {
                    DropLeftRestores();
                    return !RecordNames(restored);
                }));
            EXPECT_FALSE(fs::exists(restored));
            EXPECT_TRUE(log.Has(3, L"Удаляется БД прерванного восстановления: " + StringToWString(restored)));
        }
    }
}

// A database that another program put at the path of a killed restore, after the restore's own went, is the user's:
// the next start keeps it, says so, and forgets the record. The other database is moved into place, on the server as
// through the embedded engine.
TEST_F(BackupRestoreRepair, TheNextStartKeepsADatabaseAnotherProgramPutWhereAKilledRestoreWasMaking)
{
    const TempFolder folder;
    struct Case
    {
        const char* name;
        std::string server;
        std::string target;
        std::string user;
    };
    const std::vector<Case> cases = {
        {"embedded", "", (folder.Path() / "чужая встроенная.fdb").string(),
         (folder.Path() / "чужая встроенная до переноса.fdb").string()},
        {"server", LocalServer, Made("чужая после убитой.fdb"), Made("чужая до переноса после убитой.fdb")},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The server's database is its user's file: only the administrator moves it in the server's folder.
        if (!test.server.empty() && ::geteuid() != 0)
            GTEST_SKIP() << "the server's database is moved into place only as root";
        RestoreDatabaseFromBackup(test.server, Backup(), test.user, Application, nullptr);
        RestoreKilled(test.server, Backup(), test.target, OnceCreated);
        ASSERT_TRUE(RecordNames(test.target));
        // The half-restored database goes by another hand (the server's, once it lets it go), the other comes.
        ASSERT_TRUE(WaitFor(
            [&]
            {
                try
                {
                    VIBDatabase database;
                    if (test.server.empty())
                        database.ConnectEmbedded(test.target.c_str(), settings.user.c_str(), "",
                                                 VConnectLogging::Quiet);
                    else
                        database.Connect(test.server.c_str(), test.target.c_str(), settings.user.c_str(),
                                         settings.password.c_str(), VConnectLogging::Quiet);
                    database.DropDatabase();
                }
                catch (...)
                {
                }
                return !fs::exists(test.target);
            }));
        fs::rename(test.user, test.target);
        VLogCapture log;
        DropLeftRestores();
        EXPECT_FALSE(RecordNames(test.target));
        EXPECT_TRUE(log.Has(3, L"БД " + StringToWString(test.target) +
                                   L" оставлена: не установлено, что её создало прерванное восстановление"));
        EXPECT_EQ(RowCounts(settings, test.target, test.server.empty()), RowCounts(settings, Source()));
    }
}

// A record's process id names a process only in the space it was written in: a record of another pid namespace (or
// host) sharing the folder is never taken for an ended restore, though no process here has its id, while one of an
// earlier boot of this machine (a power cut) is, whatever process has its id now.
TEST_F(BackupRestoreRepair, ARecordOfAnotherPidNamespaceIsNeverTakenForAnEndedRestoreOneOfAnEarlierBootIs)
{
    ASSERT_NE(ProcessSpace(), "");
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string& space = ProcessSpace();
    const std::string boot = space.substr(0, space.find(':'));
    const std::string machine = MachineIdentity() + "/";
    struct Case
    {
        const char* name;
        pid_t process;
        std::string mark;
        bool left;
    };
    const std::vector<Case> cases = {
        {"ended here", ended, ProcessSpaceMark(), true},
        {"running here", ::getppid(), ProcessSpaceMark(), false},
        {"another pid namespace", ended, machine + boot + ":1:1", false},
        {"another host", ended, "другая машина/" + space, false},
        {"an earlier boot", ::getppid(), machine + "00000000-0000-0000-0000-000000000000" + space.substr(boot.size()),
         true},
    };
    const auto field = [](const std::string& value) { return std::to_string(value.size()) + ":" + value + "\n"; };
    fs::create_directories(RestoreRecordFolder());
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::string database = Folder() + "/чужая " + test.name + ".fdb";
        const fs::path record = RestoreRecordFolder() / (std::to_string(test.process) + ".77" + ".restore");
        WriteBytes(record.string(), "restore 1\n" + field(test.mark) + field(LocalServer) + field(database) +
                                        field("created 1 2 3 4"));
        EXPECT_EQ(RecordNames(database), test.left);
        fs::remove(record);
    }
}

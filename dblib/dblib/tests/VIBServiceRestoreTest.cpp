// Backup files, restore and repair on the real server: a database with the suite's schema and reference rows is
// backed up into a Cyrillic folder of this process, described, restored and repaired, and the results are compared
// table by table. The server runs as its own user: the backup files travel through the client.

#include "dblib/dblib/VIBServiceRestore.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/threads/tests/VTestThread.h"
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
#include "dblib/dblib/tests/BackupRestoreRepair.h"
#include "dblib/dblib/tests/ProgramEndPassed.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "dblib/dblib/tests/VRecordingProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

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
    for (const VDatabasePlace& test : PlacesOfBothKinds(folder))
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
    ForEachOtherDatabase(folder, "",
                         [&](const VOtherDatabase& test)
                         {
                             VIBService service;
                             service.Attach(test.server, settings.user, test.server.empty() ? "" : settings.password);
                             // The pipe opens for its writer once the restore, past its look at the target, opens it to
                             // read.
                             std::error_code moved;
                             VTestThread writer(
                                 [&]
                                 {
                                     std::ofstream input(pipe, std::ios::binary);
                                     fs::rename(test.other, test.target, moved);
                                     input << head;
                                 });
                             try
                             {
                                 RunRestoreRequest(
                                     service,
                                     BuildRestoreRequest(test.target, VRestoreCharsetFix::None, isc_spb_res_create),
                                     pipe, test.target, nullptr);
                                 ADD_FAILURE() << "restored onto a database there";
                             }
                             catch (const std::exception& error)
                             {
                                 EXPECT_TRUE(Contains(error.what(), "already exists")) << error.what();
                             }
                             writer.Join();
                             service.Close();
                             ASSERT_FALSE(moved) << moved.message();
                             EXPECT_TRUE(fs::exists(test.target)) << "the user's database was dropped";
                         });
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

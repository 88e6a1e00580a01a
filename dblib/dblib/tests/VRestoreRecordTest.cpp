// Restore records on the real server and the embedded engine: a restore killed anywhere (SIGKILL, as a power cut)
// leaves the record of what it was making, by which the next start drops its half-restored database, and only that:
// another program's database at the path stays, and a record names its process only in the space it was written in.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/ProcessSpace.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBServiceRestore.h"
#include "dblib/dblib/VRestoreRecord.h"
#include "dblib/dblib/tests/BackupRestoreRepair.h"
#include "dblib/dblib/tests/VRecordingProgress.h"

namespace fs = std::filesystem;

extern char** environ;

namespace
{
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
class VHoldingProgress : public VRecordingProgress
{
public:
    VHoldingProgress(int& positions, int& closed, int stopAt, std::string begun)
        : VRecordingProgress(positions, closed), positions(positions), stopAt(stopAt), begun(std::move(begun))
    {
    }
    void SetPosition(unsigned bar, unsigned position) override
    {
        VRecordingProgress::SetPosition(bar, position);
        if (stopAt == 0 || (stopAt == OnceCreated ? !RecordTellsCreated() : positions != stopAt))
            return;
        std::ofstream(begun) << positions;
        for (;;)
            ::pause();
    }

private:
    const int& positions;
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
    int positions = 0;
    int closed = 0;
    const VProgressFactory holding = [&positions, &closed, stopAt, begun](int, const wchar_t*, VProgressCancel)
    { return std::make_unique<VHoldingProgress>(positions, closed, stopAt, begun); };
    RestoreDatabaseFromBackup(std::getenv(ChildServerVariable), std::getenv(ChildBackupVariable), target,
                              {"VELTA", "tg-never-attached"}, holding);
    std::ofstream(begun) << "whole";
    for (;;)
        ::pause();
}

// A restore killed just after it made its database file, in its middle and near its end, on the server as through the
// embedded engine, leaves its record, and the next start of the program drops the half-restored database by it, told in
// the log; a restore killed once it has finished leaves no record and its database whole.
TEST_F(BackupRestoreRepair, ARestoreKilledAnywhereLeavesARecordByWhichTheNextStartDropsItsDatabase)
{
    const TempFolder folder;
    for (const VDatabasePlace& test : PlacesOfBothKinds(folder))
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
    ForEachOtherDatabase(
        folder, " после убитой",
        [&](const VOtherDatabase& test)
        {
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
            fs::rename(test.other, test.target);
            VLogCapture log;
            DropLeftRestores();
            EXPECT_FALSE(RecordNames(test.target));
            EXPECT_TRUE(log.Has(3, L"БД " + StringToWString(test.target) +
                                       L" оставлена: не установлено, что её создало прерванное восстановление"));
            EXPECT_EQ(RowCounts(settings, test.target, test.server.empty()), RowCounts(settings, Source()));
        });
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
        WriteBytes(record.string(),
                   "restore 1\n" + field(test.mark) + field(LocalServer) + field(database) + field("created 1 2 3 4"));
        EXPECT_EQ(RecordNames(database), test.left);
        fs::remove(record);
    }
}

// A record that cannot be read, damaged or a folder in its place, is told in the log with its file at each sweep and
// stays: whose restore it was cannot be told, and the database it names is neither dropped nor kept silently.
TEST(RestoreRecords, ARecordThatCannotBeReadIsToldAndStays)
{
    fs::create_directories(RestoreRecordFolder());
    const fs::path damaged = RestoreRecordFolder() / "1.91.restore";
    const fs::path folder = RestoreRecordFolder() / "1.92.restore";
    std::ofstream(damaged) << "restore 1\n5:обры";
    fs::create_directories(folder);
    for (int sweep = 0; sweep < 2; ++sweep)
    {
        VLogCapture log;
        for (const VLeftRestore& left : LeftRestores())
            EXPECT_TRUE(left.file != damaged && left.file != folder) << left.file;
        for (const fs::path& record : {damaged, folder})
        {
            const std::vector<std::string> told = log.Texts(LogLevelError);
            EXPECT_EQ(std::count_if(told.begin(), told.end(),
                                    [&](const std::string& line) {
                                        return line.find("Запись о восстановлении " + record.string() +
                                                         " не прочитана") != std::string::npos;
                                    }),
                      1)
                << ::testing::PrintToString(told);
            EXPECT_TRUE(fs::exists(record));
        }
    }
    fs::remove(damaged);
    fs::remove(folder);
}

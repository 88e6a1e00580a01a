// Scratch databases built from scripts: the first of a set of scripts is built by running them, the later ones are
// restored from the template's copy, and each is a database of its own. The wait for a test server that restarts.

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/tests/LoopbackSockets.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
class ScratchFromScripts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings = VTestDbSettings::FromEnvironment();
        SetServiceAdminAccount({settings.user, settings.password});
    }

    std::string Script(const std::string& name, const std::string& text) const
    {
        return folder.Write(name, text).string();
    }

    // The rows of the table t, each value as text.
    std::vector<std::wstring> Rows(const VScratchDatabase& database) const
    {
        VIBDatabase connection;
        connection.Connect(settings.server.c_str(), database.Path().c_str(), settings.user.c_str(),
                           settings.password.c_str(), VConnectLogging::Quiet);
        VIBTransaction transaction;
        connection.StartTransaction(transaction);
        VIBDataHandlerParameter rows;
        connection.ExecuteQuery(transaction, "select a from t order by a", rows);
        connection.Rollback(transaction);
        std::vector<std::wstring> values;
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
            values.push_back(ReadText(rows, row, 0));
        return values;
    }

    void Insert(const VScratchDatabase& database, int value) const
    {
        VIBDatabase connection;
        connection.Connect(settings.server.c_str(), database.Path().c_str(), settings.user.c_str(),
                           settings.password.c_str(), VConnectLogging::Quiet);
        VIBTransaction transaction;
        connection.StartTransaction(transaction);
        connection.ExecuteImmediate(transaction, ("insert into t (a) values (" + std::to_string(value) + ")").c_str());
        connection.Commit(transaction);
    }

    VTestDbSettings settings;
    TempFolder folder;
};

TEST_F(ScratchFromScripts, EachDatabaseOfOneSetOfScriptsIsACopyOfItsOwn)
{
    const std::vector<std::string> scripts = {Script("create.sql", "create table t (a integer);\n"),
                                              Script("insert.sql", "insert into t (a) values (7);\n")};
    const VScratchDatabase first("scratch-first", VScratchCharset::Utf8, scripts);
    const VScratchDatabase second("scratch-second", VScratchCharset::Utf8, scripts);
    EXPECT_NE(first.Path(), second.Path());
    Insert(first, 8);
    EXPECT_EQ(Rows(first), (std::vector<std::wstring>{L"7", L"8"}));
    EXPECT_EQ(Rows(second), (std::vector<std::wstring>{L"7"})) << "a copy does not share the rows of another";
}

TEST_F(ScratchFromScripts, ChangedScriptsMakeANewTemplate)
{
    const std::string create = Script("create.sql", "create table t (a integer);\n");
    const VScratchDatabase before("scratch-before", VScratchCharset::Utf8,
                                  {create, Script("insert.sql", "insert into t (a) values (1);\n")});
    const VScratchDatabase after("scratch-after", VScratchCharset::Utf8,
                                 {create, Script("insert.sql", "insert into t (a) values (2);\n")});
    EXPECT_EQ(Rows(before), (std::vector<std::wstring>{L"1"}));
    EXPECT_EQ(Rows(after), (std::vector<std::wstring>{L"2"}));
}

TEST_F(ScratchFromScripts, AFailingScriptIsReportedWithTheServersText)
{
    const std::vector<std::string> scripts = {Script("create.sql", "create table t (a integer);\n"),
                                              Script("insert.sql", "insert into no_such_table (a) values (1);\n")};
    std::string thrown;
    try
    {
        VScratchDatabase database("scratch-failing", VScratchCharset::Utf8, scripts);
    }
    catch (const std::runtime_error& error)
    {
        thrown = error.what();
    }
    EXPECT_NE(thrown.find("NO_SUCH_TABLE"), std::string::npos) << thrown;
    EXPECT_THROW(VScratchDatabase("scratch-failing", VScratchCharset::Utf8, scripts), std::runtime_error)
        << "no template was kept from the failed run";
}
} // namespace

// A server whose port nobody listens on is gone: the wait fails within seconds, not at its deadline. One whose port
// still takes connections (a server its guard is starting again, which ends each one at once) is waited for up to
// the deadline.
TEST(TestServerWait, FailsWithinSecondsOnlyWhenNothingListensOnThePort)
{
    VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    for (const bool listening : {false, true})
    {
        SCOPED_TRACE(listening ? "a port that takes connections" : "a port nobody listens on");
        std::optional<VLoopbackListener> listener(std::in_place);
        settings.server = "127.0.0.1/" + std::to_string(listener->Port());
        std::atomic<bool> stopping{false};
        VTestThread ending;
        if (listening)
            ending = VTestThread(
                [&]
                {
                    while (!stopping)
                        if (const int client = listener->Accept(50); client >= 0)
                            ::close(client);
                });
        else
            listener.reset();
        const auto deadline = std::chrono::seconds(listening ? 3 : 120);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_ANY_THROW(WaitForServer(settings, deadline, std::chrono::seconds(1)));
        const auto waited = std::chrono::steady_clock::now() - start;
        stopping = true;
        if (ending.Joinable())
            ending.Join();
        if (listening)
            EXPECT_GE(waited, deadline);
        else
            EXPECT_LT(waited, std::chrono::seconds(30));
    }
}

namespace
{
// The process id of a process that has ended.
pid_t EndedProcess()
{
    char name[] = "true";
    char* argv[] = {name, nullptr};
    pid_t process = 0;
    if (::posix_spawnp(&process, "true", nullptr, nullptr, argv, environ) != 0)
        return 0;
    ::waitpid(process, nullptr, 0);
    return process;
}

// The 8 hex digits of this host's boot and pid namespace in a scratch name, and 8 that another one's may have.
std::string OwnTag()
{
    const std::string suffix = ScratchSuffix(1);
    return suffix.substr(suffix.find('-') + 1, 8);
}

std::string ForeignTag()
{
    std::string tag = OwnTag();
    tag[0] = tag[0] == '0' ? '1' : '0';
    return tag;
}

// A folder of the test's own in the server's scratch folder, in which the server may make databases: the sweep of
// another test process, which sweeps the scratch folder itself, never reaches what the test makes there.
class VSweptFolder
{
public:
    explicit VSweptFolder(const VTestDbSettings& settings)
        : path(settings.scratch + "/dblib-sweep-" + ScratchSuffix(::getpid()))
    {
        std::filesystem::create_directory(path);
        std::filesystem::permissions(path, std::filesystem::perms::all);
    }
    VSweptFolder(const VSweptFolder&) = delete;
    VSweptFolder& operator=(const VSweptFolder&) = delete;
    ~VSweptFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    // The file of the name, named as a scratch database of the process with the tag.
    std::string Named(const std::string& name, pid_t process, const std::string& tag = OwnTag()) const
    {
        return path + "/" + name + "-" + std::to_string(process) + "-" + tag + "01234567.fdb";
    }
    const std::string& Path() const { return path; }

private:
    const std::string path;
};
} // namespace

TEST(ScratchSweep, NamesTellTheProcessOfTheRunThatMadeThem)
{
    struct Case
    {
        std::string name;
        pid_t process;
    };
    const std::string own = OwnTag();
    const Case cases[] = {{"gors-" + ScratchSuffix(19654) + ".fdb", 19654},
                          {"виды подключений-" + ScratchSuffix(7) + ".fdb", 7},
                          {"dblib-a-b-" + ScratchSuffix(42) + ".fdb", 42},
                          {"копия базы-" + ScratchSuffix(42) + ".fbk", 42},
                          {"gors-19654-" + ForeignTag() + "9fb46094.fbk", 0},
                          // A run of another pid namespace or host.
                          {"gors-19654-" + ForeignTag() + "9fb46094.fdb", 0},
                          {"gors-19654-" + own + "9fb46094.nbk", 0},
                          {"gors-19654-" + own + "9fb4609.fdb", 0},
                          {"gors-19654-" + own + "9FB46094.fdb", 0},
                          {"gors-x19654-" + own + "9fb46094.fdb", 0},
                          {"-19654-" + own + "9fb46094.fdb", 0},
                          {"19654-" + own + "9fb46094.fdb", 0},
                          {"gors-0-" + own + "9fb46094.fdb", 0},
                          {"gors-99999999999-" + own + "9fb46094.fdb", 0},
                          {"template-20270101-ffea410e62f40feefce52b2c3194ad959b97584f.ready", 0},
                          {"template-20270101-ffea410e62f40feefce52b2c3194ad959b97584f-5-" + own + "01234567.nbk", 0}};
    for (const Case& test : cases)
        EXPECT_EQ(ProcessOfScratchName(test.name), test.process) << test.name;
}

// The files that a test names in the scratch folder itself (the restores and repairs of the service tests, whose
// targets the server may go on writing after the test is killed, and their backups) are named as this process's scratch
// databases, the name's own digits, spaces and dashes whatever they are, so that the sweep of a later run removes what
// a killed run left and a later process of the same id never meets it.
TEST(ScratchSweep, TheFilesATestNamesInTheScratchFolderAreKnownAsItsProcesss)
{
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    for (const std::string name :
         {"к концу 13841.fdb", "исправленная к концу 7.fdb", "копия-2 базы.fdb", "база.fdb", "копия 3-4.fbk"})
    {
        const std::filesystem::path path(ScratchFilePath(settings, name));
        EXPECT_EQ(path.parent_path().string(), settings.scratch) << name;
        EXPECT_EQ(path.extension(), std::filesystem::path(name).extension()) << name;
        EXPECT_EQ(ProcessOfScratchName(path.filename().string()), ::getpid()) << path;
    }
}

// The databases of ended runs go, those of live processes stay. One that the server made (its account's, which only it
// and root may read) goes when the sweep may look into it, and stays otherwise, as a file that cannot be told free.
TEST(ScratchSweep, RemovesTheDatabasesOfEndedRunsOnly)
{
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    SetServiceAdminAccount({settings.user, settings.password});
    const pid_t ended = EndedProcess();
    ASSERT_NE(ended, 0);
    const VSweptFolder folder(settings);
    const std::string endedFile = folder.Named("dblib-sweep-ended", ended);
    const std::string liveFile = folder.Named("dblib-sweep-live", ::getppid());
    const std::string ownFile = folder.Named("dblib-sweep-own", ::getpid());
    for (const std::string& file : {endedFile, liveFile, ownFile})
        std::ofstream(file) << "x";
    const std::string made = folder.Named("dblib-sweep-made", ended);
    VIBDatabase maker;
    maker.CreateDatabase(settings.server.c_str(), made.c_str(), settings.user.c_str(), settings.password.c_str());
    maker.Disconnect();
    const bool readable = std::ifstream(made).good();

    RemoveScratchOfEndedRuns(folder.Path());
    EXPECT_FALSE(std::filesystem::exists(endedFile));
    EXPECT_TRUE(std::filesystem::exists(liveFile));
    EXPECT_TRUE(std::filesystem::exists(ownFile));
    EXPECT_EQ(std::filesystem::exists(made), !readable);
    DropDatabaseFile(settings, made);
}

// Runs in other containers or on other hosts share the server's scratch folder, and a process id tells nothing of
// theirs here: a database of a live run there, left unattached between its tests, stays whatever runs here under its
// process id (nothing, in the case).
TEST(ScratchSweep, LeavesTheDatabasesOfRunsOfOtherPidNamespaces)
{
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    const pid_t ended = EndedProcess();
    ASSERT_NE(ended, 0);
    const VSweptFolder folder(settings);
    const std::string foreign = folder.Named("dblib-sweep-foreign", ended, ForeignTag());
    std::ofstream(foreign) << "x";
    ASSERT_TRUE(std::filesystem::exists(foreign));
    RemoveScratchOfEndedRuns(folder.Path());
    EXPECT_TRUE(std::filesystem::exists(foreign));
}

namespace
{
// The day the given number of days before today, as a template's name holds it.
std::string DaysAgo(int days)
{
    const std::time_t moment = std::time(nullptr) - static_cast<std::time_t>(days) * 24 * 60 * 60;
    std::tm local{};
    localtime_r(&moment, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// A file of a template named as the test's process names it, after the base: "-<process>-<tag>01234567.nbk".
std::string CopyName(const std::string& base, pid_t process, const std::string& tag = OwnTag(),
                     const std::string& random = "01234567")
{
    return base + "-" + std::to_string(process) + "-" + tag + random + ".nbk";
}
} // namespace

// The template files that runs which have ended left unfinished go: a copy that its template's marker never came to
// name and a marker left half made; and every file of a template of a day before yesterday, which no run names again.
// The copy a marker names stays whoever made it, and so do the files of live runs, of runs of other pid namespaces,
// of yesterday's and today's templates and of a template whose lock a run holds.
TEST(ScratchSweep, RemovesTheTemplateFilesOfEndedRunsAndOfPastDays)
{
    const pid_t ended = EndedProcess();
    ASSERT_NE(ended, 0);
    const pid_t live = ::getppid();
    TempFolder folder;
    const std::string today = "template-" + DaysAgo(0) + "-5785ef5966093cef";
    const std::string yesterday = "template-" + DaysAgo(1) + "-5785ef5966093cef";
    const std::string past = "template-" + DaysAgo(3) + "-7632a188d9df66cb";
    const std::string locked = "template-" + DaysAgo(3) + "-ffea410e62f40fee";
    struct Case
    {
        std::string name;
        bool stays;
    };
    const std::vector<Case> cases = {
        {CopyName(today, ended), true},
        {today + ".ready", true},
        {today + ".lock", true},
        {CopyName(today, ended, OwnTag(), "89abcdef"), false},
        {CopyName(today, live, OwnTag(), "89abcdef"), true},
        {CopyName(today, ended, ForeignTag(), "89abcdef"), true},
        {today + ".ready." + std::to_string(ended) + "-" + OwnTag() + "01234567", false},
        {today + ".ready." + std::to_string(live) + "-" + OwnTag() + "01234567", true},
        {CopyName(yesterday, live), true},
        {yesterday + ".ready", true},
        {CopyName(past, live), false},
        // A copy named before the names held their pid namespace.
        {past + "-28291-588f8a6819bfebbe.nbk", false},
        {past + ".ready", false},
        {past + ".lock", false},
        {CopyName(locked, live), true},
        {locked + ".lock", true},
        {"template-" + std::to_string(ended) + "-" + OwnTag() + "01234567.fdb", false},
        {"заметки " + DaysAgo(3) + ".txt", true},
    };
    for (const Case& c : cases)
        folder.Write(c.name, c.name.ends_with(".ready") ? (folder.Path() / CopyName(today, ended)).string() : "x");
    std::ofstream(folder.Path() / (yesterday + ".ready")) << (folder.Path() / CopyName(yesterday, live)).string();
    const int held = ::open((folder.Path() / (locked + ".lock")).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    RemoveScratchOfEndedRuns(folder.Path().string());
    ::close(held);
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(folder.Path() / c.name), c.stays) << c.name;
}

// A run that is not root cannot look into the server's files (a copy that the server wrote for a run that ended):
// they stay for the next run that can, which removes them.
TEST(ScratchSweep, WhatARunThatCannotLookIntoLeavesGoesWithTheNextThatCan)
{
    if (LacksRoot())
        GTEST_SKIP() << "only root can leave a file of another user";
    const pid_t ended = EndedProcess();
    ASSERT_NE(ended, 0);
    TempFolder folder;
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);
    const std::string today = "template-" + DaysAgo(0) + "-5785ef5966093cef";
    const std::filesystem::path copy = folder.Write(CopyName(today, ended), "x");
    std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const pid_t sweeper = ::fork();
    if (sweeper == 0)
    {
        constexpr uid_t Nobody = 65534;
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(100);
        RemoveScratchOfEndedRuns(folder.Path().string());
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(sweeper, &status, 0), sweeper);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(std::filesystem::exists(copy));
    RemoveScratchOfEndedRuns(folder.Path().string());
    EXPECT_FALSE(std::filesystem::exists(copy));
}

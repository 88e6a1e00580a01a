// Scratch databases built from scripts: the first of a set of scripts is built by running them, the later ones are
// restored from the template's copy, and each is a database of its own. The wait for a test server that restarts.

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/tests/LoopbackSockets.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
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
        std::thread ending;
        if (listening)
            ending = std::thread(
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
        if (ending.joinable())
            ending.join();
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

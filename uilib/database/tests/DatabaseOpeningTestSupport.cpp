/*
 * Runs database starts in child processes and reports each outcome as an exit code. HOME is set in
 * the child before the start runs, so the descriptions file is looked up only there, through
 * VDirectory. A check that fails prints to the error output and returns false, which StartAndExit
 * turns into exit code 1. Processes that overlap are ordered by single bytes or the closing of a
 * pipe.
 */
#include "uilib/database/tests/DatabaseOpeningTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

#include <wx/fileconf.h>

#include <ibase.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/database/DatabaseOpening.h"

namespace fs = std::filesystem;

std::string Unique(const std::string& stem)
{
    return stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device()());
}

bool Check(bool condition, const std::string& what)
{
    if (!condition)
        std::cerr << "failed: " << what << std::endl;
    return condition;
}

namespace
{
// The child's part: the start in the home, without FIREBIRD_LOCK; exit 0 when it returns true, without the
// toolkit's clean-up, which belongs to the parent's display connection.
[[noreturn]] void StartAndExit(const fs::path& home, const std::function<bool()>& start, VEngineEnd engineEnd)
{
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("FIREBIRD_LOCK");
    // Stays 1 when the start throws, so an exception fails the child just as a false result does.
    int code = 1;
    try
    {
        code = start() ? 0 : 1;
    }
    catch (...)
    {
        std::cerr << WStringToString(CurrentErrorText(VErrorText::FullText)) << std::endl;
    }
    // Runs after the start has returned, when the database objects local to it are already
    // destroyed.
    if (engineEnd == VEngineEnd::ShutDown)
        fb_shutdown(0, fb_shutrsn_app_stopped);
    std::cerr.flush();
    std::_Exit(code);
}
} // namespace

void StartInFreshProcess(const fs::path& home, const std::function<bool()>& start, VEngineEnd engineEnd)
{
    // The empty pattern matches any error output, so only the exit code decides. Variables the
    // start changes through references change in the child alone.
    EXPECT_EXIT(StartAndExit(home, start, engineEnd), ::testing::ExitedWithCode(0), "");
}

pid_t ForkStart(const fs::path& home, const std::function<bool()>& start)
{
    const pid_t pid = ::fork();
    // Only the child, where fork gives 0, goes on; StartAndExit never returns, so the child cannot
    // run on into the test's code.
    if (pid != 0)
        return pid;
    StartAndExit(home, start, VEngineEnd::ShutDown);
}

int ExitCode(pid_t pid)
{
    int status = 0;
    // A child that exits with 1 gives 1; one killed by SIGKILL gives -1.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool Tell(int pipe)
{
    return ::write(pipe, "x", 1) == 1;
}
bool Hear(int pipe)
{
    char byte = 0;
    // Blocks until a byte comes or every write end is closed, so each process must close its own
    // copy of the write end, or the wait never ends.
    return ::read(pipe, &byte, 1) == 1;
}

bool OpenFirstRunDatabase(const std::wstring& expectedText, int& version, std::vector<std::wstring>& roads,
                          const std::wstring& addRoad)
{
    wxFileConfig descriptions(wxString(), wxString(),
                              VFileName(VDirectory::Instance().GetConfigDir(), L".databases").GetFullName(), wxString(),
                              wxCONFIG_USE_LOCAL_FILE);
    const VApplicationDbAccount account = ReadApplicationAccount(descriptions);
    const std::wstring text =
        ReadOrCreateDatabaseDescription(descriptions, account, TG_SQL_DIR, VFirstRunTell{SetAsideBox(nullptr), {}});
    // Compared as a whole string before connecting; on a mismatch version and roads stay
    // untouched.
    if (!Check(text == expectedText, "registered " + WStringToString(text)))
        return false;
    VIBDatabase database;
    ConnectDescribedDatabase(nullptr, database, ParseDatabaseString(text), account);
    if (!Check(database.IsConnected() && database.GetServer().empty(), "connected through the engine"))
        return false;
    version = database.GetDbVersion();
    if (!addRoad.empty())
    {
        VIBTransaction transaction;
        VIBTransactionGuard scope(database, database.StartTransaction(transaction));
        database.ExecuteSqlWithParams(transaction, "insert into adm_road (code, name) values ('99', ?)",
                                      {MakeTextParam(addRoad)});
        // Committed before the roads are read below, so the result includes the added one.
        scope.Commit();
    }
    roads = ReadRoadNames(database);
    return true;
}

bool HoldDescribedDatabase(int told, int done)
{
    wxFileConfig descriptions(wxString(), wxString(),
                              VFileName(VDirectory::Instance().GetConfigDir(), L".databases").GetFullName(), wxString(),
                              wxCONFIG_USE_LOCAL_FILE);
    const VApplicationDbAccount account = ReadApplicationAccount(descriptions);
    VIBDatabase database;
    ConnectDescribedDatabase(nullptr, database,
                             ParseDatabaseString(descriptions.Read("Database", wxString()).ToStdWstring()), account);
    // The order matters: the peer is told only once connected, and the wait keeps the local
    // connection alive. The closing of the pipe counts as success, a byte as failure.
    return Check(database.IsConnected(), "the program holds the file") && Tell(told) && !Hear(done);
}

bool HasRoad(const std::vector<std::wstring>& roads, const std::wstring& road)
{
    return std::find(roads.begin(), roads.end(), road) != roads.end();
}

std::wstring FirstRunText(const fs::path& home)
{
    // Keeps the home as spelled, without resolving symbolic links: /tmp/h gives
    // /tmp/h/Vornek3/data.
    const fs::path data = home / "Vornek3" / "data";
    return L"Локальная база данных;;" + platform::ToWide(data / "vornek3.fdb") + L";" + platform::ToWide(data) +
           L";2147483647;2147483647";
}

/*
 * Runs the test program a second time as a child process and checks how it ends on SIGTERM. The
 * parent passes the database and other values through environment variables and picks the child's
 * test with a gtest filter. In the child, the static functions read the same variables; a missing
 * database variable means an ordinary run, and they return null or false. The parent then polls
 * until the work has begun, sends the signal and checks the time and manner of the end. The exit
 * status is collected once and kept for the destructor.
 */
#include "uilib/database/tests/VSigtermChild.h"

#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/EngineShutdown.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/program/VProgramTermination.h"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

extern char** environ;

namespace
{
const char DatabaseVariable[] = "TG_SIGTERM_CHILD_DATABASE";
const char EmbeddedVariable[] = "TG_SIGTERM_CHILD_EMBEDDED";
} // namespace

VSigtermChild::VSigtermChild(const std::string& filter, const std::string& databasePath, bool embedded,
                             const std::vector<VValue>& values)
{
    std::vector<VValue> all = values;
    all.emplace_back(DatabaseVariable, databasePath);
    if (embedded)
        all.emplace_back(EmbeddedVariable, "1");
    // The child inherits the parent's environment, so the values are set here just for the spawn.
    // They are removed right after, or the parent's own tests would take themselves for a child.
    for (const VValue& value : all)
        ::setenv(value.first.c_str(), value.second.c_str(), 1);
    std::string argument = "--gtest_filter=" + filter;
    char program[] = "/proc/self/exe";
    char* arguments[] = {program, argument.data(), nullptr};
    // On a failed spawn the pid is set to -1, which makes Started false and keeps the destructor
    // from signalling.
    if (::posix_spawn(&child, program, nullptr, nullptr, arguments, environ) != 0)
        child = -1;
    for (const VValue& value : all)
        ::unsetenv(value.first.c_str());
}

VSigtermChild::~VSigtermChild()
{
    if (Started() && !Ended())
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
}

bool VSigtermChild::Ended()
{
    // The end is remembered because a child can be waited for only once: a second waitpid would
    // fail and the end would go unseen.
    ended = ended || ::waitpid(child, &status, WNOHANG) == child;
    return ended;
}

void VSigtermChild::SignalOnceBegun(const std::function<bool()>& begun, VChildEnd end)
{
    ASSERT_TRUE(Started());
    // The wait also stops when the child ends early, so that failure is reported at once and not
    // after 120 seconds.
    const bool writing =
        WaitFor([&] { return Ended() || begun(); }, std::chrono::seconds(120), std::chrono::milliseconds(5));
    ASSERT_FALSE(ended) << "the child ended before the signal: " << status;
    ASSERT_TRUE(writing);
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    const auto signalled = std::chrono::steady_clock::now();
    const bool endedInTime =
        WaitFor([this] { return Ended(); }, std::chrono::seconds(60), std::chrono::milliseconds(5));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    std::cout << "from SIGTERM to the end of the program: " << seconds << " s" << std::endl;
    ASSERT_TRUE(endedInTime);
    // The wait allows 60 seconds though 5 is the limit, so a slow end is reported with its
    // measured time.
    EXPECT_LT(seconds, 5.0);
    if (end == VChildEnd::BySignal)
    {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    }
    else
    {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

boost::shared_ptr<VIBDatabase> VSigtermChild::ConnectInChild()
{
    const auto own = ConnectInChildAsATest();
    // The toolkit and the signal handling are set up only after the connection is made, and only
    // in a child.
    if (own)
        StartInChild();
    return own;
}

boost::shared_ptr<VIBDatabase> VSigtermChild::ConnectInChildAsATest()
{
    const char* path = std::getenv(DatabaseVariable);
    if (path == nullptr)
        return nullptr;
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    const auto own = boost::make_shared<VIBDatabase>();
    if (std::getenv(EmbeddedVariable) != nullptr)
    {
        ShutDownTheEngineAtExit();
        own->ConnectEmbedded(path, settings.user.c_str(), settings.password.c_str(), VConnectLogging::Quiet);
    }
    else
    {
        SetServiceAdminAccount({settings.user, settings.password});
        own->Connect(settings.server.c_str(), path, settings.user.c_str(), settings.password.c_str(),
                     VConnectLogging::Quiet);
    }
    SetApplicationDbAccount({settings.user, settings.password});
    return own;
}

bool VSigtermChild::StartInChild()
{
    if (std::getenv(DatabaseVariable) == nullptr)
        return false;
    EnsureWxStarted();
    VProgramTermination::Instance().Take([] {});
    return true;
}

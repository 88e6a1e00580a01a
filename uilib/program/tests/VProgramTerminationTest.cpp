// The end on SIGTERM of a program started as every program of the suite starts, run as a process of its own
// (TerminationProbe.cpp): the signal comes while an operation runs with its progress window, or while dialogs are
// open one inside another, the toolkit's own among them, or while a worker's request waits for a row that the test
// holds, and the program ends in order with exit code 0.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

extern char** environ;

using namespace std::chrono_literals;

namespace
{
// The probe started on the scenario, its output read a line at a time.
class VProbe
{
public:
    explicit VProbe(const std::string& scenario)
    {
        int output[2];
        int input[2];
        if (::pipe(output) != 0 || ::pipe(input) != 0)
            return;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        ::posix_spawn_file_actions_addclose(&actions, output[0]);
        ::posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        ::posix_spawn_file_actions_addclose(&actions, input[1]);
        std::string name = TERMINATION_PROBE;
        std::string argument = scenario;
        char* argv[] = {name.data(), argument.data(), nullptr};
        started = ::posix_spawn(&pid, TERMINATION_PROBE, &actions, nullptr, argv, environ) == 0;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        ::close(input[0]);
        reader = output[0];
        writer = input[1];
    }
    ~VProbe()
    {
        if (started && !ended)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (reader >= 0)
            ::close(reader);
        if (writer >= 0)
            ::close(writer);
    }
    bool Started() const { return started; }
    void Signal(int signal) const { ::kill(pid, signal); }
    // A probe that waits at its start goes on.
    void GoOn() const { EXPECT_EQ(::write(writer, "\n", 1), 1); }
    // Lines for every wait of a probe that a signal may have ended meanwhile: one that ended reads none.
    void GoOnIfItRuns() const
    {
        if (::write(writer, "\n\n", 2) < 0)
        {
            EXPECT_EQ(errno, EPIPE);
        }
    }

    // The lines said so far, after those that come within the limit until the one that starts with the text (or until
    // the output ends); whether it came.
    bool ReadUntil(const std::string& text, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            for (const std::string& line : lines)
                if (line.starts_with(text))
                    return true;
            pollfd ready{reader, POLLIN, 0};
            if (::poll(&ready, 1, 200) <= 0)
                continue;
            char buffer[512];
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            pending.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t newline; (newline = pending.find('\n')) != std::string::npos;)
            {
                lines.push_back(pending.substr(0, newline));
                pending.erase(0, newline + 1);
            }
        }
        return false;
    }
    const std::vector<std::string>& Lines() const { return lines; }
    std::string Said() const
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }

    // The wait status once the probe has ended within the limit, -1 otherwise.
    int Status(std::chrono::milliseconds limit)
    {
        int status = 0;
        WaitFor([&] { return ended = ::waitpid(pid, &status, WNOHANG) == pid; }, limit);
        return ended ? status : -1;
    }

private:
    pid_t pid = -1;
    int reader = -1;
    int writer = -1;
    bool started = false;
    bool ended = false;
    std::string pending;
    std::vector<std::string> lines;
};

bool EndedWithCodeZero(int status)
{
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

// A scenario of the probe: the line it says once it waits in the state the signal is to find, and every line it says
// from that one to its end, in order.
struct VEndCase
{
    const char* name;
    std::string scenario;
    std::vector<std::string> lines;
};

class ProgramTermination : public testing::TestWithParam<VEndCase>
{
};

// Whatever runs when the signal comes ends first, innermost first, each once what it runs inside has returned; the main
// window closes after the outermost, and the program ends with exit code 0.
TEST_P(ProgramTermination, EndsWhatRunsInnermostFirstThenTheWindowWithCodeZero)
{
    const VEndCase& end = GetParam();
    VProbe probe(end.scenario);
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(probe.ReadUntil(end.lines.front(), 60s)) << probe.Said();
    probe.Signal(SIGTERM);
    probe.ReadUntil("frame closed", 60s);
    const int status = probe.Status(30s);
    EXPECT_TRUE(EndedWithCodeZero(status)) << "wait status " << status;
    EXPECT_EQ(probe.Lines(), end.lines) << probe.Said();
}

INSTANTIATE_TEST_SUITE_P(
    States, ProgramTermination,
    testing::Values(
        // The request waits for the operation: the operation sees it as its cancel while the main window stays.
        VEndCase{"AnOperationWithItsProgressWindow",
                 "operation",
                 {"operation running", "operation cancelled, the main window stayed", "frame closed"}},
        // The same before the operation has lasted long enough to show its window: it processes no events, and
        // still sees the request at its next progress call.
        VEndCase{"AnOperationBeforeItsProgressWindowIsShown",
                 "operation before its window",
                 {"operation running", "operation cancelled, the main window stayed", "frame closed"}},
        // Two dialogs one inside another with a native message box on top.
        VEndCase{"DialogsOneInsideAnother",
                 "nested",
                 {"box shown", "box returned cancel, inner open", "inner returned 5101, outer open",
                  "outer returned 5101", "frame closed"}},
        // Within an operation the dialogs shown by it end, those it runs inside wait for it.
        VEndCase{"AnOperationInADialog",
                 "operation in a dialog",
                 {"box shown", "box returned cancel, outer open", "operation cancelled, outer open",
                  "outer returned 5101", "frame closed"}},
        // Events handled inside a yield have their caller below them.
        VEndCase{"AYield", "yield", {"yielding", "yields returned, the main window stayed", "frame closed"}},
        // The list of databases with the editor of a new one over it.
        VEndCase{"TheEditorOfANewDatabaseOverTheList",
                 "database list",
                 {"editor shown", "editor returned, list open", "list returned 5101", "frame closed"}},
        // A context menu runs the events inside the call that shows it.
        VEndCase{"AContextMenu", "context menu", {"menu shown", "menu returned", "frame closed"}},
        // The overwrite question of a save dialog is a dialog of the toolkit's own over the chooser.
        VEndCase{"TheOverwriteQuestionOfASaveDialog",
                 "overwrite question",
                 {"question shown", "chooser returned 5101", "frame closed"}},
        // The print dialog runs inside the print command's call.
        VEndCase{"ThePrintDialog", "print dialog", {"print dialog shown", "print returned cancelled", "frame closed"}},
        // Dialogs that a hook registered before the end answered, which the toolkit never showed, hold nothing up.
        VEndCase{
            "DialogsAnsweredBeforeTheyWereShown", "answered before shown", {"answered before shown", "frame closed"}},
        // A dialog answered so and shown afterwards without a loop of its own runs nothing that the end waits for.
        VEndCase{"ADialogAnsweredBeforeItWasShownThenShownWithoutItsLoop",
                 "answered, then shown",
                 {"answered, then shown", "frame closed"}},
        // The dialogs noted before an operation began that are forgotten meanwhile leave those shown by it to the end.
        VEndCase{"AnOperationThatOutlivesADialogNotedBeforeIt",
                 "operation over an answered dialog",
                 {"box shown", "box returned cancel", "operation cancelled", "frame closed"}},
        // A context menu of a dialog runs inside the dialog's loop: it ends first, then the dialog.
        VEndCase{"AContextMenuOfADialog",
                 "context menu in a dialog",
                 {"menu shown", "menu returned", "dialog returned 5101", "frame closed"}}),
    [](const testing::TestParamInfo<VEndCase>& info) { return std::string(info.param.name); });

// A signal at the start of the program, before the toolkit (and after the database client has set its own handlers),
// ends it as one that comes later, with exit code 0, never by the signal.
TEST(ProgramTerminationAtTheStart, EndsTheProgramWithCodeZeroOnceItsWindowIsBuilt)
{
    for (const std::string scenario : {"start", "start, after the database client"})
    {
        SCOPED_TRACE(scenario);
        VProbe probe(scenario);
        ASSERT_TRUE(probe.Started());
        ASSERT_TRUE(probe.ReadUntil("waiting at the start", 60s)) << probe.Said();
        probe.Signal(SIGTERM);
        probe.GoOn();
        probe.ReadUntil("frame closed", 60s);
        const int status = probe.Status(30s);
        EXPECT_TRUE(EndedWithCodeZero(status)) << "wait status " << status;
        EXPECT_EQ(probe.Lines(), (std::vector<std::string>{"waiting at the start", "frame closed"})) << probe.Said();
    }
}

// A signal after the database client has set its own handlers, at the start, leaves the program's connections to it:
// the client ends none of them.
TEST(ProgramTerminationAtTheStart, LeavesTheConnectionsOfTheProgramToIt)
{
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    const VScratchDatabase scratch("uilib-start-signal");
    ::setenv("TG_PROBE_DATABASE", scratch.Path().c_str(), 1);
    VProbe probe("start, the client's connection");
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(probe.ReadUntil("waiting at the start", 60s)) << probe.Said();
    probe.Signal(SIGTERM);
    probe.GoOn();
    probe.ReadUntil("the connection", 60s);
    const int status = probe.Status(30s);
    EXPECT_TRUE(EndedWithCodeZero(status)) << "wait status " << status;
    EXPECT_EQ(probe.Lines(),
              (std::vector<std::string>{"waiting at the start", "connected", "frame closed", "the connection serves"}))
        << probe.Said();
}

// A program without a window (a command of the command line) never takes the signals: SIGTERM and SIGINT end it as the
// system ends a program, whether they come at its start, before the database client has set its own handlers, or
// after them.
TEST(ProgramTerminationWithoutAWindow, EndsTheProgramByTheSignalAtItsStartAndAfterIt)
{
    // A write to the input of a probe that has ended fails instead of ending the test.
    struct VPipeSignalIgnored
    {
        VPipeSignalIgnored()
        {
            ignored.sa_handler = SIG_IGN;
            ::sigaction(SIGPIPE, &ignored, &before);
        }
        ~VPipeSignalIgnored() { ::sigaction(SIGPIPE, &before, nullptr); }
        struct sigaction ignored = {};
        struct sigaction before = {};
    };
    struct VCommandCase
    {
        int signal;
        const char* waiting;
    };
    const VPipeSignalIgnored pipeSignal;
    for (const VCommandCase& command :
         {VCommandCase{SIGTERM, "waiting at the start"}, VCommandCase{SIGINT, "waiting at the start"},
          VCommandCase{SIGTERM, "started without a window"}, VCommandCase{SIGINT, "started without a window"}})
    {
        SCOPED_TRACE(std::string(strsignal(command.signal)) + " when " + command.waiting);
        VProbe probe("command");
        ASSERT_TRUE(probe.Started());
        ASSERT_TRUE(probe.ReadUntil("waiting at the start", 60s)) << probe.Said();
        if (std::string(command.waiting) != "waiting at the start")
        {
            probe.GoOn();
            ASSERT_TRUE(probe.ReadUntil(command.waiting, 60s)) << probe.Said();
        }
        probe.Signal(command.signal);
        probe.GoOnIfItRuns();
        probe.ReadUntil("command done", 60s);
        const int status = probe.Status(30s);
        EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == command.signal)
            << "wait status " << status << "\n"
            << probe.Said();
    }
}

// A request that waits for a row another program holds keeps the program from its end, on a worker (its operation
// waits for it) or on the GUI thread (no event comes to the toolkit meanwhile, the signal neither): once the bound
// after the signal has passed, the program's connections are aborted, the request returns refused, and the program
// ends with exit code 0, nothing of the request written and its attachment gone; a connection asked for after that
// (a reconnect) is not made.
class ProgramTerminationOfAWaitingRequest : public testing::TestWithParam<VEndCase>
{
};

TEST_P(ProgramTerminationOfAWaitingRequest, EndsOnceTheBoundHasPassedAndWritesNothing)
{
    const VEndCase& end = GetParam();
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    SetServiceAdminAccount({settings.user, settings.password});
    const VScratchDatabase scratch("uilib-held-row");
    VIBDatabase holder;
    holder.Connect(settings.server.c_str(), scratch.Path().c_str(), settings.user.c_str(), settings.password.c_str(),
                   VConnectLogging::Quiet);
    for (const char* sql : {"create table t (id integer primary key, x integer)", "insert into t values (1, 0)"})
    {
        VIBTransaction transaction;
        holder.StartTransaction(transaction);
        holder.ExecuteImmediate(transaction, sql);
        holder.Commit(transaction);
    }
    VIBTransaction held;
    holder.StartTransaction(held);
    holder.ExecuteImmediate(held, "update t set x = 1 where id = 1");
    ::setenv("TG_PROBE_DATABASE", scratch.Path().c_str(), 1);
    VProbe probe(end.scenario);
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(probe.ReadUntil(end.lines.front(), 60s)) << probe.Said();
    EXPECT_TRUE(WaitFor(
        [&holder]
        {
            return QueryInteger(holder,
                                "select count(*) from mon$statements where mon$state = 1 and "
                                "mon$attachment_id <> current_connection and mon$sql_text containing 'x = 2'") == 1;
        }));
    probe.Signal(SIGTERM);
    // A second signal once the connections are aborted changes nothing of the end.
    probe.ReadUntil("request refused", 30s);
    probe.Signal(SIGTERM);
    probe.ReadUntil("frame closed", 30s);
    const int status = probe.Status(30s);
    EXPECT_TRUE(EndedWithCodeZero(status)) << "wait status " << status;
    EXPECT_EQ(probe.Lines(), end.lines) << probe.Said();
    holder.Rollback(held);
    EXPECT_EQ(QueryInteger(holder, "select x from t"), 0);
    EXPECT_EQ(QueryInteger(holder, "select count(*) from mon$attachments where mon$system_flag = 0"), 1);
    holder.Disconnect();
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ProgramTerminationOfAWaitingRequest,
    testing::Values(
        VEndCase{"OnAWorker", "held row", {"request sent", "request refused", "request returned", "frame closed"}},
        VEndCase{"OnTheGuiThread", "held row on the GUI thread", {"request sent", "request refused", "frame closed"}},
        // Made again once the end has passed, the connection would wait for the row the whole bound of a write.
        VEndCase{"AfterAReconnect",
                 "held row, reconnect",
                 {"request sent", "request refused", "reconnect refused", "request returned", "frame closed"}}),
    [](const testing::TestParamInfo<VEndCase>& info) { return std::string(info.param.name); });

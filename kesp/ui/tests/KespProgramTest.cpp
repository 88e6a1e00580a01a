// The program itself, started as the system starts it, on the test display: with a database setting that no server
// answers it waits in the box that says so, and with the test server's database it starts connected; a SIGTERM or a
// SIGINT then ends it as its exit command does, the box cancelled, the connection ended and the window's settings
// written. Every wait has a time limit.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "uilib/common/tests/ProcessWindows.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
// The program is another X client and process: its windows and its end are looked for gently.
constexpr auto Poll = 50ms;

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program with its profile in the folder: settings that name a database server nobody listens at.
class KespProgram
{
public:
    // databases: the lines of ".databases"; settings: lines added to ".realtime".
    KespProgram(const TempFolder& profile, const std::string& databases, const std::string& settings = "")
        : config(profile.Path() / "Vornek3" / "config")
    {
        fs::create_directories(config);
        std::ofstream(config / ".databases") << databases;
        std::ofstream(config / ".realtime")
            << "Maximized=0\nWindowWidth=1200\nWindowHeight=800\nControlMessages=0\nCoordServerAddress=127.0.0.1\n"
            << "CoordServerPort=0\nBroadcastAddress=127.0.0.1\nBroadcastPort=9\n"
            << settings;
        // With a start time the program says on its output when its window is up and its main loop runs.
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::vector<std::string> variables{
            "HOME=" + profile.Path().string(),
            "TG_RUN_STARTED=" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count())};
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (const std::string text(*variable); !text.starts_with("HOME=") && !text.starts_with("TG_RUN_STARTED="))
                variables.emplace_back(text);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char* argv[] = {const_cast<char*>(KESP_PROGRAM), nullptr};
        started = ::posix_spawn(&pid, KESP_PROGRAM, &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~KespProgram()
    {
        if (started && !ended)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    bool Started() const { return started; }
    pid_t Pid() const { return pid; }
    void Signal(int signal) const { ::kill(pid, signal); }
    // Whether the program ended within the limit; its wait status in status.
    bool Ended(std::chrono::milliseconds limit, int& status)
    {
        WaitFor([&] { return ended = ::waitpid(pid, &status, WNOHANG) == pid; }, limit, Poll);
        return ended;
    }
    const fs::path& Config() const { return config; }
    // Whether the program has said that its window is up: the window is built and the main loop runs.
    bool WindowUp() const { return Output().find(": первое окно открыто через ") != std::string::npos; }
    std::string Output() const { return ReadAll(output); }

private:
    fs::path config;
    fs::path output = config.parent_path() / "output.txt";
    pid_t pid = -1;
    bool started = false;
    bool ended = false;
};
} // namespace

TEST(KespProgramEnd, ASignalEndsTheProgramWaitingInTheBoxOfItsMissingDatabase)
{
    struct Case
    {
        int signal;
        const char* logged;
    };
    for (const Case& c :
         {Case{SIGTERM, "Завершение работы по сигналу 15"}, Case{SIGINT, "Завершение работы по сигналу 2"}})
    {
        SCOPED_TRACE(c.signal);
        TempFolder profile;
        KespProgram program(profile, "Database=Нет;127.0.0.1/1;/nowhere/tg.fdb;" + profile.Path().string() +
                                         ";2147483647;2147483647\n");
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(WaitFor([&] { return ShowsWindowTitled(program.Pid(), "Ошибка"); }, 60s, Poll))
            << "the box of the missing database";
        program.Signal(c.signal);
        int status = 0;
        ASSERT_TRUE(program.Ended(30s, status)) << "the program still runs";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(fs::exists(program.Config() / ".kespgeometry")) << "the window's end ran";
        std::string log;
        for (const auto& entry : fs::directory_iterator(profile.Path() / "Vornek3" / "log"))
            log += ReadAll(entry.path());
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_NE(log.find("Сервер Координат: обработано"), std::string::npos) << "the coordinate server stopped";
    }
}

TEST(KespProgramEnd, TheProgramStartsConnectedThroughItsOwnServiceAccountAndASignalEndsItCleanly)
{
    const VTestDbSettings server = VTestDbSettings::FromEnvironment();
    const VScratchDatabase database("kesp-program", VScratchCharset::Utf8,
                                    {std::string(TG_SQL_DIR) + "/create.sql", std::string(TG_SQL_DIR) + "/insert.sql"});
    TempFolder profile;
    // The server's administrator password comes from the settings alone, as an installation gives it.
    KespProgram program(profile,
                        "Database=Тест;" + server.server + ";" + database.Path() + ";" + profile.Path().string() +
                            ";2147483647;2147483647\nServiceUser=" + server.user +
                            "\nServicePassword=" + server.password + "\n",
                        "DatabaseUser=" + server.user + "\nDatabasePassword=" + server.password + "\n");
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitFor([&] { return ShowsWindowTitled(program.Pid(), "Zidezizi duzur [Тест]"); }, 60s, Poll))
        << "the main window";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(profile.Path() / "Vornek3" / "log"); }, 10s, Poll));
    ASSERT_TRUE(WaitFor([&] { return program.WindowUp(); }, 60s, Poll))
        << "the program's main loop: " << program.Output();
    program.Signal(SIGTERM);
    int status = 0;
    ASSERT_TRUE(program.Ended(30s, status)) << "the program still runs";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string log;
    for (const auto& entry : fs::directory_iterator(profile.Path() / "Vornek3" / "log"))
        log += ReadAll(entry.path());
    EXPECT_EQ(log.find("Сервер Firebird не найден"), std::string::npos) << log;
    EXPECT_EQ(log.find("Не удалось подключиться"), std::string::npos) << log;
    EXPECT_EQ(log.find("Не удалось отключиться от базы"), std::string::npos) << "the connection ended live: " << log;
    EXPECT_EQ(log.find("не удалось соединиться"), std::string::npos) << "the local server's version was asked";
    EXPECT_NE(log.find("Сервер Координат: обработано"), std::string::npos) << "the coordinate server stopped";
    EXPECT_EQ(log.find(server.password), std::string::npos) << "the password is never logged";
}

// A signal while the start asks about the sections that an ended run left is no answer of the operator: the program
// ends as a signal ends it, the sections stay as they were, the log says that they are kept for the next start, and
// the next start asks again.
TEST(KespProgramEnd, ASignalWhileTheStartAsksAboutALeftRideKeepsItForTheNextStart)
{
    const VTestDbSettings server = VTestDbSettings::FromEnvironment();
    const VScratchDatabase database("kesp-left-ride", VScratchCharset::Utf8,
                                    {std::string(TG_SQL_DIR) + "/create.sql", std::string(TG_SQL_DIR) + "/insert.sql"});
    TempFolder profile;
    // The section of a run that has ended, in the folder of ride sections of the profile.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const fs::path section = profile.Path() / "Vornek3" / "temp" / ("kesp." + std::to_string(ended) + ".0");
    fs::create_directories(section);
    const std::string coordinates(3 * sizeof(double), '\x01');
    std::ofstream(section / "absCoord.tmp", std::ios::binary) << coordinates;
    const std::string databases = "Database=Тест;" + server.server + ";" + database.Path() + ";" +
                                  profile.Path().string() + ";2147483647;2147483647\nServiceUser=" + server.user +
                                  "\nServicePassword=" + server.password + "\n";
    const std::string settings = "DatabaseUser=" + server.user + "\nDatabasePassword=" + server.password + "\n";
    const std::string kept = "Данные поездки сохранены до следующего запуска программы";
    std::size_t starts = 0;
    for (const int signal : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(signal);
        ++starts;
        KespProgram program(profile, databases, settings);
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(WaitFor([&] { return ShowsWindowTitled(program.Pid(), "ВОПРОС"); }, 60s, Poll))
            << "the question about the left ride";
        program.Signal(signal);
        int status = 0;
        ASSERT_TRUE(program.Ended(30s, status)) << "the program still runs";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(ReadAll(section / "absCoord.tmp"), coordinates) << "the section is kept";
        std::string log;
        for (const auto& entry : fs::directory_iterator(profile.Path() / "Vornek3" / "log"))
            log += ReadAll(entry.path());
        std::size_t said = 0;
        for (std::size_t at = log.find(kept); at != std::string::npos; at = log.find(kept, at + 1))
            ++said;
        EXPECT_EQ(said, starts) << log;
        EXPECT_EQ(log.find("удалены по выбору оператора"), std::string::npos) << log;
    }
}

// After a restart of the computer the id of a killed run may be another process's: the lock of its sections, which
// the kernel dropped with the run, tells them for a dead run's, and the start asks about them all the same.
TEST(KespProgramEnd, TheStartAsksAboutTheSectionsOfAKilledRunWhoseIdAnotherProcessHas)
{
    const VTestDbSettings server = VTestDbSettings::FromEnvironment();
    const VScratchDatabase database("kesp-reused-id", VScratchCharset::Utf8,
                                    {std::string(TG_SQL_DIR) + "/create.sql", std::string(TG_SQL_DIR) + "/insert.sql"});
    TempFolder profile;
    // The killed run's id is this test's, a process that runs; its lock file is there, held by no one.
    const fs::path temp = profile.Path() / "Vornek3" / "temp";
    const std::string run = "kesp." + std::to_string(::getpid());
    fs::create_directories(temp / (run + ".0"));
    const std::string coordinates(3 * sizeof(double), '\x01');
    std::ofstream(temp / (run + ".0") / "absCoord.tmp", std::ios::binary) << coordinates;
    std::ofstream(temp / (run + ".lock"));
    const std::string databases = "Database=Тест;" + server.server + ";" + database.Path() + ";" +
                                  profile.Path().string() + ";2147483647;2147483647\nServiceUser=" + server.user +
                                  "\nServicePassword=" + server.password + "\n";
    const std::string settings = "DatabaseUser=" + server.user + "\nDatabasePassword=" + server.password + "\n";
    KespProgram program(profile, databases, settings);
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(WaitFor([&] { return ShowsWindowTitled(program.Pid(), "ВОПРОС"); }, 60s, Poll))
        << "the question about the left ride";
    program.Signal(SIGTERM);
    int status = 0;
    ASSERT_TRUE(program.Ended(30s, status)) << "the program still runs";
    EXPECT_EQ(ReadAll(temp / (run + ".0") / "absCoord.tmp"), coordinates) << "the section is kept";
}

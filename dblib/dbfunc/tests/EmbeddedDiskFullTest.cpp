// The disk of the home filling while two programs of that home have the embedded database open: the engine's files
// that it maps into memory live in the home's lock folder, so a page of theirs without a block on the disk would end
// a program with SIGBUS and leave the other waiting for it inside the engine. Each program must get an error it can
// show, and what was committed before stays. Two engines that meet the full disk at the same moment can wait for
// each other inside the engine, or tell one of the programs only that its transaction was made invalid: a write that
// starts on a nearly full disk is refused before the engine tries.
//
// The small disk is a memory file system mounted in a mount namespace of the test's own: it goes with the last of
// its processes, however they end, and no other process ever sees it. Only root mounts it.

#include "dblib/dbfunc/EmbeddedDatabase.h"

#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
const char* const kUser = "VELTA";
const char* const kPassword = "TUVX7";
// Longer than any step of a program on a healthy machine: a program that has not answered by then hangs.
constexpr std::chrono::seconds kPatience{60};

bool Check(bool condition, const std::string& what)
{
    if (!condition)
        std::cerr << "failed: " << what << std::endl;
    return condition;
}

// A process of its own running the body; its exit code is the body's answer, 1 when the body throws.
pid_t Spawn(const std::function<bool()>& body)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    try
    {
        ::_exit(body() ? 0 : 1);
    }
    catch (...)
    {
        std::cerr << WStringToString(CurrentErrorText(VErrorText::FullText)) << std::endl;
    }
    ::_exit(1);
}

// How the process ended: "exit N", "signal N", or "hung" when it had not ended by the deadline (it is then killed).
std::string WaitForEnd(pid_t child, std::chrono::steady_clock::time_point deadline)
{
    int status = 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, std::max(left, decltype(left)::zero())))
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return "hung";
    }
    return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                               : "exit " + std::to_string(WEXITSTATUS(status));
}

// One byte from the descriptor before the deadline; 0 when none came.
char ReadByte(int descriptor, std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wait{.fd = descriptor, .events = POLLIN, .revents = 0};
    char byte = 0;
    return ::poll(&wait, 1, static_cast<int>(std::max<long long>(left.count(), 0))) == 1 &&
                   ::read(descriptor, &byte, 1) == 1
               ? byte
               : 0;
}

void Execute(VIBDatabase& database, const char* text)
{
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    VIBTransactionGuard guard(database, transaction);
    database.ExecuteSql(transaction, text);
    guard.Commit();
}

long long Count(VIBDatabase& database, const char* text)
{
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    VIBTransactionGuard guard(database, transaction);
    VIBDataHandlerParameter answer;
    database.ExecuteQuery(transaction, text, answer);
    guard.Commit();
    return ReadInt(answer, 0, 0);
}

// What a program is told when the disk has no room for its write: the engine's refused write of the file (the disk
// filled while the transaction wrote, 'w'), or the write refused before the engine tries ('m', the disk nearly full
// at the transaction's start).
std::string FullDiskMessage(char order, const std::string& path)
{
    return order == 'w' ? "Нет места на диске для файла " + path + "."
                        : "На диске файла базы данных " + path + " мало места.";
}

// Writes rows in one transaction until the disk refuses one, which must come as an error of the connection that
// names the database file and says what to do; the connection is then ended, so that its engine has let the file go
// before the other program writes.
bool WriteUntilTold(VIBDatabase& database, const std::string& path, int number, char order)
{
    try
    {
        VIBTransaction transaction;
        database.StartTransaction(transaction);
        VIBTransactionGuard guard(database, transaction);
        for (int round = 0; round < 20000; ++round)
            database.ExecuteSql(transaction, "insert into note values (0, rpad('', 4000, uuid_to_char(gen_uuid())))");
        guard.Commit();
    }
    catch (const VException& error)
    {
        const std::string told = WStringToString(error.what());
        const std::string details = WStringToString(error.GetDetails());
        database.Disconnect();
        return Check(told == FullDiskMessage(order, path),
                     "program " + std::to_string(number) + " told: " + told + "\n" + details) &&
               Check(details.find("Освободите место на этом диске") != std::string::npos, "what to do: " + details);
    }
    return Check(false, "program " + std::to_string(number) + " wrote 80 MB on a small disk");
}

// A program of the home, connected the way the programs connect: it commits its mark and says so ('r'). Once the
// disk is full, it reads on ('g'): the monitoring tables, which the engine fills in its mapped files, and the rows
// (done: 'd'); then ('w' or 'm', FullDiskMessage) it writes until it is told that the disk has no room ('t'). It
// connects no more after the fill: a connect is refused at once on a disk without room for the engine's files.
bool Program(const std::string& path, int number, int answers, int orders)
{
    VIBDatabase database;
    ConnectServerOrEmbedded(database, "", path, kUser, kPassword, VConnectLogging::Quiet);
    Execute(database, ("insert into mark values (" + std::to_string(number) + ")").c_str());
    if (::write(answers, "r", 1) != 1 || ReadByte(orders, std::chrono::steady_clock::now() + kPatience) == 0)
        return Check(false, "the disk filled");
    for (int round = 0; round < 300; ++round)
    {
        Count(database, "select count(*) from mon$statements");
        Count(database, "select count(*) from mon$attachments");
        Count(database, "select count(*) from note");
    }
    if (::write(answers, "d", 1) != 1)
        return false;
    const char order = ReadByte(orders, std::chrono::steady_clock::now() + kPatience);
    return Check(order != 0, "the order to write") && WriteUntilTold(database, path, number, order) &&
           ::write(answers, "t", 1) == 1;
}

// The machine of the test in its own mount namespace: the home on a small disk, the database made there, two
// programs of the home connected, the disk filled under them; both read on. Then, one after the other, the disk is
// given room for a part of a transaction of the first, whose write the engine finds refused, and the second is
// refused its write on the disk that the first left full; or, at once, both start to write on the full disk: two
// engines that meet a full disk at the same moment can wait for each other inside the engine for ever, so that
// their writes must be refused before the engine tries.
bool DiskFillsUnderTwoPrograms(bool atOnce)
{
    if (!Check(EnterOwnMountNamespace(), "a mount namespace of its own"))
        return false;
    constexpr std::size_t kSize = 48u << 20;
    SmallFileSystem disk(kSize);
    if (!Check(disk.Mounted(), disk.SkipReason()))
        return false;
    ::setenv("HOME", disk.Path().c_str(), 1);
    ::unsetenv("FIREBIRD_LOCK");
    const fs::path scripts = disk.Path() / "sql";
    fs::create_directories(scripts);
    std::ofstream(scripts / "create.sql") << "CREATE TABLE mark (program INTEGER);\n"
                                             "CREATE TABLE note (program INTEGER, text VARCHAR(4000));\n";
    std::ofstream(scripts / "insert.sql") << "INSERT INTO note VALUES (0, 'made');\n";
    const std::string path = (disk.Path() / "suite.fdb").string();
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    const std::string made = WaitForEnd(Spawn(
                                            [&]
                                            {
                                                CreateEmbeddedDatabase(path, kUser, kPassword, scripts.string());
                                                return true;
                                            }),
                                        deadline);
    if (!Check(made == "exit 0", "the database made: " + made))
        return false;
    // The programs' answers come on one pipe, the machine's orders on one pipe per program.
    std::array<int, 2> answers{};
    std::array<std::array<int, 2>, 2> orders{};
    if (!Check(::pipe(answers.data()) == 0 && ::pipe(orders[0].data()) == 0 && ::pipe(orders[1].data()) == 0, "pipes"))
        return false;
    std::array<pid_t, 2> programs{};
    for (int number = 1; number <= 2; ++number)
        programs[number - 1] = Spawn([&] { return Program(path, number, answers[1], orders[number - 1][0]); });
    const auto answered = [&](int count)
    {
        const auto until = std::chrono::steady_clock::now() + kPatience;
        bool all = true;
        for (int answer = 0; answer < count; ++answer)
            all = all && ReadByte(answers[0], until) != 0;
        return all;
    };
    // The order to the program, and its answer.
    const auto inTurn = [&](int number, const char* order)
    { return ::write(orders[number - 1][1], order, 1) == 1 && answered(1); };
    const bool connected = Check(answered(2), "both programs connected");
    if (connected)
        disk.Fill();
    const bool read = connected && Check(inTurn(1, "g") && inTurn(2, "g"), "both programs read on the full disk");
    const auto inTurnAfterRoom = [&]
    {
        return Check(disk.Resize(kSize + (24u << 20)), "room for a part of a transaction") &&
               Check(inTurn(1, "w"), "program 1 told") && Check(inTurn(2, "m"), "program 2 told");
    };
    const auto atOnceOnTheFullDisk = [&]
    {
        return Check(::write(orders[0][1], "m", 1) == 1 && ::write(orders[1][1], "m", 1) == 1 && answered(2),
                     "both programs told");
    };
    const bool steps = read && (atOnce ? atOnceOnTheFullDisk() : inTurnAfterRoom());
    bool ended = true;
    for (int number = 1; number <= 2; ++number)
    {
        const std::string end = WaitForEnd(programs[number - 1], std::chrono::steady_clock::now() + kPatience);
        ended = Check(end == "exit 0", "program " + std::to_string(number) + " ended: " + end) && ended;
    }
    disk.Unfill();
    // What was committed before the disk ran full stays, and the database opens.
    const std::string kept =
        WaitForEnd(Spawn(
                       [&]
                       {
                           VIBDatabase database;
                           ConnectServerOrEmbedded(database, "", path, kUser, kPassword, VConnectLogging::Quiet);
                           return Check(Count(database, "select count(*) from mark") == 2, "both marks kept");
                       }),
                   std::chrono::steady_clock::now() + kPatience);
    return steps && ended && Check(kept == "exit 0", "kept: " + kept);
}
} // namespace

TEST(EmbeddedDiskFull, ADiskFilledAfterTheAttachIsToldInBothProgramsOfOneHomeInTurn)
{
    if (LacksRoot())
        GTEST_SKIP() << "a small disk needs root";
    EXPECT_EXIT(std::exit(DiskFillsUnderTwoPrograms(false) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(EmbeddedDiskFull, TwoProgramsOfOneHomeThatStartToWriteAtOnceOnAFullDiskAreBothTold)
{
    if (LacksRoot())
        GTEST_SKIP() << "a small disk needs root";
    EXPECT_EXIT(std::exit(DiskFillsUnderTwoPrograms(true) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

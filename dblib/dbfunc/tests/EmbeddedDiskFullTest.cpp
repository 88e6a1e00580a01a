// The disk of the home filling while two programs of that home have the embedded database open: the engine's files
// that it maps into memory live in the home's lock folder, so a page of theirs without a block on the disk would end
// a program with SIGBUS and leave the other waiting for it inside the engine. Each program must get an error it can
// show, and what was committed before stays. Two engines that meet the full disk at the same moment can wait for
// each other inside the engine, or tell one of the programs only that its transaction was made invalid: a write that
// starts on a nearly full disk is refused before the engine tries.
//
// The engine's lock folder lies on a memory file system of the user's own, off the disk that fills, whatever that
// disk's file system: a memory one, ext4, or ext2, which has no fallocate. Where both programs start to write at once, their
// lock table is grown past its starting size first (a cache of 40,000 pages, read by both programs). A disk that fills during a long transaction
// of a database alone on it is told as well, and what was committed stays.
//
// The small disk is mounted in a mount namespace of the test's own: it goes with the last of its processes, however
// they end, and no other process ever sees it. Only root mounts it.

#include "dblib/dbfunc/EmbeddedDatabase.h"

#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/EmbeddedLockFolder.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <gtest/gtest.h>
#include <ibase.h>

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
// The embedded engine checks no password.
const char* const kPassword = "";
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

// The lock table's size now, the largest of the engine's lock tables of the lock folder, in bytes.
std::uintmax_t LockTableSize()
{
    std::uintmax_t largest = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(EmbeddedLockFolder(), error))
        if (entry.path().filename().string().starts_with("fb_lock_"))
            largest = std::max(largest, entry.file_size(error));
    return largest;
}

// The cache of the database's programs made so many pages (gfix -buffers), set in the database's header: each page
// a program's engine keeps there holds a lock of the lock table, which grows with them.
bool SetPageBuffers(const std::string& path, int pages)
{
    std::string block(1, static_cast<char>(isc_dpb_version1));
    const auto text = [&](char tag, const std::string& value)
    {
        block += tag;
        block += static_cast<char>(value.size());
        block += value;
    };
    text(isc_dpb_user_name, kUser);
    text(isc_dpb_config, EmbeddedProviderConfig());
    block += static_cast<char>(isc_dpb_set_page_buffers);
    block += static_cast<char>(4);
    for (int shift = 0; shift < 32; shift += 8)
        block += static_cast<char>((pages >> shift) & 0xFF);
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    PrepareEmbeddedEngine();
    isc_attach_database(status, static_cast<short>(path.size()), path.c_str(), &handle,
                        static_cast<short>(block.size()), block.data());
    const bool set = status[0] != 1 || status[1] == 0;
    if (set)
        isc_detach_database(status, &handle);
    return Check(set, "the page buffers set");
}

// Notes of about 100 MB, some 12,000 pages of the database.
const char* const kManyNotes = "execute block as declare n integer = 0; begin while (n < 12000) do begin "
                               "insert into note values (0, rpad('', 4000, uuid_to_char(gen_uuid()))); n = n + 1; "
                               "end end";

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
    // Every page of the notes in the cache, each with its lock.
    Count(database, "select sum(char_length(text)) from note");
    if (::write(answers, "r", 1) != 1 || ReadByte(orders, std::chrono::steady_clock::now() + kPatience) == 0)
        return Check(false, "the disk filled");
    for (int round = 0; round < 30; ++round)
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
bool DiskFillsUnderTwoPrograms(VSmallDisk kind, bool atOnce)
{
    if (!Check(EnterOwnMountNamespace(), "a mount namespace of its own"))
        return false;
    // Room for the many notes of the grown lock table.
    const std::size_t kSize = atOnce ? 192u << 20 : 48u << 20;
    SmallFileSystem disk(kSize, {}, kind);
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
                                                CreateEmbeddedDatabase(path, kUser, scripts.string());
                                                if (atOnce)
                                                {
                                                    VIBDatabase database;
                                                    database.ConnectEmbedded(path.c_str(), kUser, kPassword,
                                                                             VConnectLogging::Quiet);
                                                    Execute(database, kManyNotes);
                                                    database.Disconnect();
                                                }
                                                return !atOnce || SetPageBuffers(path, 40000);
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
    // Past the lock table's start of 1 MB and past twice that, which a reservation of its blocks at the attach
    // would have covered.
    const std::uintmax_t table = LockTableSize();
    const bool grown =
        connected && (!atOnce || Check(table > (2u << 20), "the lock table grown: " + std::to_string(table)));
    if (connected)
        disk.Fill();
    const bool read = grown && Check(inTurn(1, "g") && inTurn(2, "g"), "both programs read on the full disk");
    const auto inTurnAfterRoom = [&]
    {
        return Check(disk.Leave(24u << 20), "room for a part of a transaction beside " +
                                                std::to_string(fs::file_size(path)) + " bytes of the database") &&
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

// A program that commits its mark ('r'), then writes rows in one long transaction; once it has begun ('s'), another
// process fills the disk under it. It must be told that the disk has no room ('t'), its transaction rolled back.
bool LongWriter(const std::string& path, int answers)
{
    VIBDatabase database;
    ConnectServerOrEmbedded(database, "", path, kUser, kPassword, VConnectLogging::Quiet);
    Execute(database, "insert into mark values (1)");
    if (::write(answers, "r", 1) != 1)
        return false;
    try
    {
        VIBTransaction transaction;
        database.StartTransaction(transaction);
        VIBTransactionGuard guard(database, transaction);
        for (int round = 0; round < 40000; ++round)
        {
            database.ExecuteSql(transaction, "insert into note values (1, rpad('', 4000, uuid_to_char(gen_uuid())))");
            if (round == 100 && ::write(answers, "s", 1) != 1)
                return false;
        }
        guard.Commit();
    }
    catch (const VException& error)
    {
        const std::string told = WStringToString(error.what());
        const std::string details = WStringToString(error.GetDetails());
        database.Disconnect();
        return Check(told == FullDiskMessage('w', path), "told: " + told + "\n" + details) &&
               Check(details.find("Освободите место на этом диске") != std::string::npos, "what to do: " + details) &&
               ::write(answers, "t", 1) == 1;
    }
    return Check(false, "wrote 160 MB on a small disk");
}

// The home with the lock folder's settings on a roomy disk, the database alone on the small one; another process
// fills the small disk while the program's long transaction writes.
bool DiskFillsDuringALongTransaction(VSmallDisk kind)
{
    if (!Check(EnterOwnMountNamespace(), "a mount namespace of its own"))
        return false;
    SmallFileSystem roomy(256u << 20);
    SmallFileSystem disk(64u << 20, {}, kind);
    if (!Check(roomy.Mounted() && disk.Mounted(), disk.SkipReason()))
        return false;
    ::setenv("HOME", roomy.Path().c_str(), 1);
    ::unsetenv("FIREBIRD_LOCK");
    const fs::path scripts = roomy.Path() / "sql";
    fs::create_directories(scripts);
    std::ofstream(scripts / "create.sql") << "CREATE TABLE mark (program INTEGER);\n"
                                             "CREATE TABLE note (program INTEGER, text VARCHAR(4000));\n";
    std::ofstream(scripts / "insert.sql") << "INSERT INTO note VALUES (0, 'made');\n";
    const std::string path = (disk.Path() / "suite.fdb").string();
    const std::string made = WaitForEnd(Spawn(
                                            [&]
                                            {
                                                CreateEmbeddedDatabase(path, kUser, scripts.string());
                                                return true;
                                            }),
                                        std::chrono::steady_clock::now() + kPatience);
    std::array<int, 2> answers{};
    if (!Check(made == "exit 0", "the database made: " + made) || !Check(::pipe(answers.data()) == 0, "a pipe"))
        return false;
    const pid_t program = Spawn([&] { return LongWriter(path, answers[1]); });
    const auto answer = [&] { return ReadByte(answers[0], std::chrono::steady_clock::now() + kPatience); };
    const bool begun = Check(answer() == 'r', "the mark committed") && Check(answer() == 's', "the transaction begun");
    if (begun)
    {
        const std::string filled = WaitForEnd(Spawn(
                                                  [&]
                                                  {
                                                      disk.Fill();
                                                      return true;
                                                  }),
                                              std::chrono::steady_clock::now() + kPatience);
        Check(filled == "exit 0", "the disk filled: " + filled);
    }
    const bool told = begun && Check(answer() == 't', "the program told");
    const std::string end = WaitForEnd(program, std::chrono::steady_clock::now() + kPatience);
    disk.Unfill();
    const std::string kept = WaitForEnd(
        Spawn(
            [&]
            {
                VIBDatabase database;
                ConnectServerOrEmbedded(database, "", path, kUser, kPassword, VConnectLogging::Quiet);
                return Check(Count(database, "select count(*) from mark") == 1, "the mark kept") &&
                       Check(Count(database, "select count(*) from note") == 1, "the long transaction rolled back");
            }),
        std::chrono::steady_clock::now() + kPatience);
    return told && Check(end == "exit 0", "the program ended: " + end) && Check(kept == "exit 0", "kept: " + kept);
}
} // namespace

class EmbeddedDiskFull : public ::testing::TestWithParam<VSmallDisk>
{
};

TEST_P(EmbeddedDiskFull, ADiskFilledAfterTheAttachIsToldInBothProgramsOfOneHomeInTurn)
{
    if (LacksRoot())
        GTEST_SKIP() << "a small disk needs root";
    EXPECT_EXIT(std::exit(DiskFillsUnderTwoPrograms(GetParam(), false) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_P(EmbeddedDiskFull, TwoProgramsOfOneHomeThatStartToWriteAtOnceOnAFullDiskAreBothTold)
{
    if (LacksRoot())
        GTEST_SKIP() << "a small disk needs root";
    EXPECT_EXIT(std::exit(DiskFillsUnderTwoPrograms(GetParam(), true) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_P(EmbeddedDiskFull, ADiskFilledByAnotherProcessDuringALongTransactionOfADatabaseAloneOnItIsTold)
{
    if (LacksRoot())
        GTEST_SKIP() << "a small disk needs root";
    EXPECT_EXIT(std::exit(DiskFillsDuringALongTransaction(GetParam()) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Disks, EmbeddedDiskFull,
                         ::testing::Values(VSmallDisk::Memory, VSmallDisk::Ext4, VSmallDisk::Ext2),
                         [](const ::testing::TestParamInfo<VSmallDisk>& info)
                         { return std::string(SmallDiskName(info.param)); });

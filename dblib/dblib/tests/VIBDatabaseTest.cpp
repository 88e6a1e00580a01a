#include "dblib/dblib/tests/VIBTestDatabase.h"

#include "baselib/platform/tests/LoopbackSockets.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/threads/tests/VTestThread.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBStatusText.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "dblib/dblib/tests/VLockedRow.h"

#include <boost/make_shared.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

namespace
{
class Database : public DbTest
{
};

std::string WhatOf(const VException& error)
{
    return WStringToString(error.what());
}

// The server's own words of a refused service attach with the account, as the client gives them.
std::wstring RefusalOfServiceAttach(const std::string& server, const VServiceAccount& account)
{
    try
    {
        VIBService service;
        service.Attach(server, account.user, account.password);
    }
    catch (const VIBException& error)
    {
        return error.what();
    }
    ADD_FAILURE() << "the service attach was taken";
    return {};
}

// The client's text of a status vector of the one error, as the suite's status texts give it.
std::wstring StatusText(ISC_STATUS code)
{
    const ISC_STATUS status[] = {isc_arg_gds, code, isc_arg_end};
    try
    {
        STATUS_ERROR(status);
    }
    catch (const VIBException& error)
    {
        return error.what();
    }
}

// A server on loopback that refuses each connection it is offered at the protocol's first step, as a server that
// takes no more connections does.
class VRefusingServer
{
public:
    VRefusingServer()
        : thread(
              [this]
              {
                  for (int connection; (connection = listener.Accept(10000)) >= 0;)
                  {
                      loopback::ReadExactly(connection, 4);
                      loopback::Send(connection, std::string("\0\0\0\4", 4)); // the protocol's "reject"
                      ::close(connection);
                      if (stop)
                          return;
                  }
              })
    {
    }
    ~VRefusingServer()
    {
        stop = true;
        if (const int last = ConnectToServerPort(Server()); last >= 0)
            ::close(last);
        thread.Join();
    }
    std::string Server() const { return "127.0.0.1/" + std::to_string(listener.Port()); }

private:
    VLoopbackListener listener;
    std::atomic<bool> stop = false;
    VTestThread thread;
};
} // namespace

TEST_F(Database, ConnectsAndSelectsOne)
{
    VIBTransaction transaction;
    db->StartTransaction(transaction);
    VIBDataHandlerParameter result;
    db->ExecuteQuery(transaction, "select 1 from rdb$database", result);
    db->Commit(transaction);
    ASSERT_EQ(result.GetRowCount(), 1u);
    EXPECT_EQ(result.GetField(0, 0).GetInt(), 1);
    EXPECT_EQ(db->GetServerClass(), SV_FIREBIRD_3);
}

TEST_F(Database, ConnectionStringMapsOnlyExactLocalhost)
{
    struct Case
    {
        const char* server;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"localhost", "127.0.0.1:/no/such.fdb"},
        {"LOCALHOST", "LOCALHOST:/no/such.fdb"},
        {"localhost ", "localhost :/no/such.fdb"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.server);
        VIBDatabase other;
        try
        {
            other.Connect(c.server, "/no/such.fdb", settings.user.c_str(), settings.password.c_str(),
                          VConnectLogging::Quiet);
        }
        catch (const VException&)
        {
        }
        EXPECT_FALSE(other.IsConnected());
        EXPECT_EQ(other.GetConnectionString(), c.expected);
    }
    VIBDatabase local;
    local.Connect("", "/only/path.fdb", "u", "p", VConnectLogging::Quiet);
    EXPECT_EQ(local.GetConnectionString(), "/only/path.fdb");
}

TEST_F(Database, LongUserOrPasswordIsRefusedBeforeAnythingChanges)
{
    const std::string user128(128, 'u');
    const std::string password32(32, 'p');
    try
    {
        db->Connect(settings.server.c_str(), "", std::string(129, 'u').c_str(), "p");
        FAIL();
    }
    catch (const VException& error)
    {
        EXPECT_EQ(WhatOf(error), "Длина имени пользователя превышает 128 символов.");
        EXPECT_TRUE(error.GetDetails().empty()) << "the user name must not reach the error text";
    }
    try
    {
        db->Connect(settings.server.c_str(), "", "u", std::string(33, 'p').c_str());
        FAIL();
    }
    catch (const VException& error)
    {
        EXPECT_EQ(WhatOf(error), "Длина пароля превышает 32 символов.");
    }
    EXPECT_TRUE(db->IsConnected());
    EXPECT_EQ(db->GetPath(), Scratch().Path());

    VIBDatabase other;
    EXPECT_NO_THROW(other.Connect("", "", user128.c_str(), password32.c_str(), VConnectLogging::Quiet));
    EXPECT_THROW(other.Connect(nullptr, "", "", ""), std::runtime_error);
}

TEST_F(Database, IncompleteDescriptionLogsUnlessQuiet)
{
    VLogCapture log;
    VIBDatabase other;
    other.Connect(settings.server.c_str(), "", settings.user.c_str(), settings.password.c_str());
    EXPECT_FALSE(other.IsConnected());
    EXPECT_EQ(log.Texts(1), std::vector<std::string>{"Отсутствует конфигурационный файл с описаниями баз данных"});
    log.Reset();
    other.Connect(settings.server.c_str(), "", settings.user.c_str(), settings.password.c_str(),
                  VConnectLogging::Quiet);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(Database, UnreachableServerAndRefusedAttachAreReported)
{
    VIBDatabase other;
    try
    {
        other.Connect("127.0.0.1/1", "/x.fdb", "u", "p", VConnectLogging::Quiet);
        FAIL();
    }
    catch (const VException& error)
    {
        EXPECT_EQ(WhatOf(error), "Сервер Firebird не найден.");
        EXPECT_EQ(WStringToString(error.GetDetails()), "\nПодключение к БД невозможно.");
    }
    try
    {
        other.Connect(settings.server.c_str(), Scratch().Path().c_str(), settings.user.c_str(), "wrong",
                      VConnectLogging::Quiet);
        FAIL();
    }
    catch (const VException& error)
    {
        EXPECT_EQ(WhatOf(error), "Не удалось соединиться с базой.");
        EXPECT_FALSE(error.GetDetails().empty());
    }
    // A server that answers and refuses is told in its own words, not taken for a missing one, when connecting and
    // when creating a database on it.
    {
        const VRefusingServer refusing;
        const std::wstring refusal = RefusalOfServiceAttach(refusing.Server(), GetServiceAdminAccount());
        EXPECT_FALSE(refusal.empty());
        const std::function<void()> refused[] = {
            [&] { other.Connect(refusing.Server().c_str(), "/x.fdb", "u", "p", VConnectLogging::Quiet); },
            [&] { other.CreateDatabase(refusing.Server().c_str(), "/x.fdb", "u", "p"); }};
        for (const std::function<void()>& ask : refused)
        {
            try
            {
                ask();
                ADD_FAILURE() << "connected to a refusing server";
            }
            catch (const VException& error)
            {
                EXPECT_EQ(WhatOf(error), "Сервер Firebird отказал в подключении.");
                EXPECT_NE(error.GetDetails().find(refusal), std::wstring::npos) << WStringToString(error.GetDetails());
            }
        }
    }
    // A service account the server refuses, a wrong password or none configured (the programs carry none), is named
    // as such with the server's words, not taken for a missing server.
    // The server's words are the client's text of its login refusal, not asked once more: the server delays a login
    // refused a fourth time in a row by 8 s.
    const VServiceAccount account = GetServiceAdminAccount();
    const std::wstring refusal = StatusText(isc_login);
    for (const VServiceAccount& refused :
         {VServiceAccount{account.user, account.password + "-wrong"}, VServiceAccount{}})
    {
        SCOPED_TRACE(refused.password.empty() ? "no password" : "a wrong password");
        SetServiceAdminAccount(refused);
        try
        {
            other.Connect(settings.server.c_str(), Scratch().Path().c_str(), settings.user.c_str(),
                          settings.password.c_str(), VConnectLogging::Quiet);
            ADD_FAILURE() << "connected with a refused service account";
        }
        catch (const VException& error)
        {
            EXPECT_EQ(WhatOf(error), "Сервер Firebird отклонил служебную учётную запись.");
            EXPECT_NE(error.GetDetails().find(refusal), std::wstring::npos) << WStringToString(error.GetDetails());
        }
    }
    SetServiceAdminAccount(account);
    EXPECT_FALSE(other.IsConnected());
}

// A peer that takes the connection and never speaks (the listener's queue accepts it; nothing reads it) ends every
// way the suite reaches a server within seconds, told as a server that does not answer: the version question, a
// connection, a creation and the service manager's attach, all at once.
TEST_F(Database, ASilentServerIsToldWithinSeconds)
{
    std::optional<VLoopbackListener> silent(std::in_place);
    const std::string server = "127.0.0.1/" + std::to_string(silent->Port());
    const std::string told = "Сервер " + server + " принял соединение, но не ответил за 10 с.";
    // Each way gives what it told: its message, a line feed and its details.
    const std::vector<std::function<std::string()>> ways = {
        [&]
        {
            const VServerVersionAnswer answer = AskServerVersion(server);
            return std::string(answer.silent ? "silent" : "not silent") + "\n" + WStringToString(answer.refusal);
        },
        [&]
        {
            VIBDatabase other;
            other.Connect(server.c_str(), "/x.fdb", "u", "p", VConnectLogging::Quiet);
            return std::string("connected");
        },
        [&]
        {
            VIBDatabase other;
            other.CreateDatabase(server.c_str(), "/x.fdb", "u", "p");
            return std::string("created");
        },
        [&]
        {
            VIBService service;
            service.Attach(server, "u", "p");
            return std::string("attached");
        }};
    std::vector<std::future<std::string>> answers;
    for (const auto& way : ways)
        answers.push_back(std::async(std::launch::async,
                                     [&way]
                                     {
                                         try
                                         {
                                             return way();
                                         }
                                         catch (const VException& error)
                                         {
                                             return WhatOf(error) + "\n" + WStringToString(error.GetDetails());
                                         }
                                     }));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    for (auto& answer : answers)
        if (answer.wait_until(deadline) != std::future_status::ready)
        {
            ADD_FAILURE() << "a way to the silent server still waits";
            // The listener's end resets the connections it queued: the waits end.
            silent.reset();
        }
    const std::vector<std::string> expected = {
        "silent\n" + told,
        "Сервер Firebird не отвечает.\n\n" + told + "\nПодключение к БД невозможно.",
        "Сервер Firebird не отвечает.\n\n" + told + "\nСоздание БД невозможно.",
        "Сервер Firebird не отвечает.\n" + told};
    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i].get(), expected[i]) << "way " << i;
}

// A file of Firebird 2.5's on-disk structure (11) on the server: the version word of its header page, after the page's
// header of 16 bytes and the page size, made 11 with the flag of a Firebird structure while nothing holds the file.
// The refusal names the file, both structures and the way over by gbak; the header is put back for the file's drop.
TEST_F(Database, AFileOfAnOlderOnDiskStructureIsToldWithTheWayOverThroughTheServer)
{
    if (LacksRoot())
        GTEST_SKIP() << "only root may write the server's file";
    const VScratchDatabase older("dblib-прежняя-структура");
    std::fstream header(older.Path(), std::ios::in | std::ios::out | std::ios::binary);
    if (!header)
        GTEST_SKIP() << "the server's file may not be written by this user";
    char version[2] = {};
    header.seekg(18);
    header.read(version, 2);
    header.seekp(18);
    header.write("\x0B\x80", 2);
    header.flush();
    ASSERT_TRUE(header.good());
    VIBDatabase other;
    try
    {
        other.Connect(settings.server.c_str(), older.Path().c_str(), settings.user.c_str(), settings.password.c_str(),
                      VConnectLogging::Quiet);
        ADD_FAILURE() << "connected to a file of an older structure";
    }
    catch (const VIBException& error)
    {
        EXPECT_EQ(WhatOf(error), "Файл базы данных " + older.Path() + " создан другой версией Firebird.");
        const std::string details = WStringToString(error.GetDetails());
        EXPECT_NE(details.find("(структура файла 11.0, а этот Firebird работает со структурой 12."), std::string::npos)
            << details;
        EXPECT_NE(details.find("gbak -b"), std::string::npos) << details;
        EXPECT_TRUE(error.HasCode(isc_wrong_ods));
    }
    header.seekp(18);
    header.write(version, 2);
    header.flush();
    EXPECT_TRUE(header.good());
}

// The wait for a row another transaction holds, as the server keeps it for each way to start a transaction: a bound for
// every one that may write, the default one too; a read-only one locks no row and keeps the server's wait.
TEST_F(Database, EveryTransactionThatMayWriteWaitsForAHeldRowAtMostItsBound)
{
    struct Case
    {
        const char* name;
        std::function<void(VIBTransaction&)> start;
        std::int64_t timeout;
    };
    const std::vector<Case> cases = {
        {"write", [this](VIBTransaction& transaction) { db->StartTransaction(transaction); }, kRowWaitSeconds},
        {"write waiting at most 3 s",
         [this](VIBTransaction& transaction) { db->StartTransactionWaitingAtMost(transaction, 3); }, 3},
        {"read-only", [this](VIBTransaction& transaction) { db->StartReadOnlyTransaction(transaction); }, -1}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        VIBTransaction transaction;
        test.start(transaction);
        VIBDataHandlerParameter result;
        db->ExecuteQuery(transaction,
                         "select mon$lock_timeout from mon$transactions where mon$transaction_id = current_transaction",
                         result);
        db->Rollback(transaction);
        ASSERT_EQ(result.GetRowCount(), 1u);
        EXPECT_EQ(result.GetField(0, 0).GetInt(), test.timeout);
    }
}

TEST_F(Database, TransactionsAreCountedAndThePeakReported)
{
    VLogCapture log;
    VIBTransaction a;
    VIBTransaction b;
    db->StartTransaction(a);
    db->StartTransaction(b);
    EXPECT_NE(a.handle, 0u);
    db->Commit(a);
    db->Commit(b);
    EXPECT_EQ(a.handle, 0u);
    db->Disconnect();
    const auto lines = log.Texts(4);
    std::vector<std::string> counts;
    for (const auto& line : lines)
    {
        const auto pos = line.find(". Текущих транзакций: ");
        if (pos != std::string::npos)
            counts.push_back(line.substr(line.rfind(' ') + 1));
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"1", "2", "1", "0"}));
    EXPECT_EQ(lines.back(), "Максимальное число открытых транзакций: 2");
    EXPECT_EQ(db->GetPeakOpenTransactions(), 2u);
}

// Two threads of one connection start, use and end transactions of their own at once, as an import's sender commits
// and starts its transaction beside the reader's: the connection's tables of open transactions and of their statement
// caches stay whole, every transaction is ended and none is left counted.
TEST_F(Database, TransactionsOfTwoThreadsOfOneConnectionAreEachEnded)
{
    Run({"create table of_two_threads (a integer)"});
    const auto run = [this]
    {
        for (int i = 0; i < 300; ++i)
        {
            VIBTransaction transaction;
            db->StartTransaction(transaction);
            db->ExecuteCachedWithParams(transaction, "insert into of_two_threads (a) values (?)", {MakeInt32Param(i)});
            if (i % 3 == 0)
                db->CommitRetaining(transaction);
            if (i % 2 == 0)
                db->Commit(transaction);
            else
                db->Rollback(transaction);
        }
    };
    VTestThread other(run);
    run();
    other.Join();
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    EXPECT_LE(db->GetPeakOpenTransactions(), 2u);
}

// One thread's statements are refused (a table that is not there) while another thread of the same connection starts,
// writes and commits transactions of its own, as an import's reader asks beside its sender's commits: each call's
// outcome is its own, so that every refusal is told to the thread that was refused and no success is told as one.
TEST_F(Database, ARefusalOfOneThreadIsToldToItAloneBesideAnotherThreadsCommits)
{
    Run({"create table beside_refusals (a integer)"});
    constexpr int rounds = 300;
    int refusalsTold = 0;
    VTestThread refused(
        [&]
        {
            for (int i = 0; i < rounds; ++i)
            {
                VIBTransaction transaction;
                db->StartTransaction(transaction);
                try
                {
                    db->ExecuteCachedWithParams(transaction, "insert into no_such_table (a) values (?)",
                                                {MakeInt32Param(i)});
                }
                catch (const VException&)
                {
                    ++refusalsTold;
                }
                db->Rollback(transaction);
            }
        });
    int successesRefused = 0;
    for (int i = 0; i < rounds; ++i)
    {
        try
        {
            VIBTransaction transaction;
            db->StartTransaction(transaction);
            db->ExecuteCachedWithParams(transaction, "insert into beside_refusals (a) values (?)", {MakeInt32Param(i)});
            db->Commit(transaction);
        }
        catch (const VException&)
        {
            ++successesRefused;
        }
    }
    refused.Join();
    EXPECT_EQ(refusalsTold, rounds);
    EXPECT_EQ(successesRefused, 0);
}

// The log names a transaction by its number at its start, at each commit that retains it and at its end, and asks
// the server for the number only where a commit that retained it gave it a new one: an end right after the start
// costs its own request alone, one after retaining commits a question more (the number was asked before every
// retaining commit and every end). The numbers are those that the transaction reads as its own. On both kinds.
TEST(DatabaseTransactions, TheLogNamesEachByItsNumberAskingForItOnlyAfterARetainingCommit)
{
    struct Case
    {
        int retains;
        bool rollback;
    };
    const auto own = [](VIBDatabase& database, VIBTransaction& transaction)
    {
        VIBDataHandlerParameter rows;
        database.QueryWithParams(transaction, "select current_transaction from rdb$database", {}, rows);
        return std::to_string(rows.GetField(0, 0).GetInt());
    };
    for (const VKind kind : {VKind::Server, VKind::Embedded})
    {
        SCOPED_TRACE(kind == VKind::Server ? "server" : "embedded");
        const VLockedRow row(kind);
        if (testing::Test::HasFatalFailure())
            return;
        VIBDatabase database;
        row.Connect(database);
        for (const Case& test : {Case{0, false}, Case{0, true}, Case{1, true}, Case{3, false}})
        {
            SCOPED_TRACE(std::to_string(test.retains) + (test.rollback ? " retained, rolled back" : " retained"));
            const VLogCapture log;
            VIBTransaction transaction;
            database.StartTransaction(transaction);
            std::string number = own(database, transaction);
            std::vector<std::string> expected{"Старт транзакции: " + number + ". Текущих транзакций: 1"};
            std::uint64_t asked = 0;
            for (int retained = 0; retained < test.retains; ++retained)
            {
                const std::uint64_t before = database.Requests();
                database.CommitRetaining(transaction);
                asked += database.Requests() - before - 1;
                expected.push_back("Подтверждение транзакции без закрытия: " + number);
                number = own(database, transaction);
            }
            const std::uint64_t before = database.Requests();
            if (test.rollback)
                database.Rollback(transaction);
            else
                database.Commit(transaction);
            asked += database.Requests() - before - 1;
            expected.push_back((test.rollback ? "Откат транзакции: " : "Подтверждение транзакции: ") + number +
                               ". Текущих транзакций: 0");
            EXPECT_EQ(log.Texts(4), expected);
            EXPECT_EQ(asked, static_cast<std::uint64_t>(test.retains));
        }
        database.Disconnect();
    }
}

TEST_F(Database, DisconnectRollsBackWhatIsLeftOpen)
{
    VIBTransaction left;
    VIBTransaction other;
    db->StartTransaction(left);
    db->StartTransaction(other);
    db->ExecuteImmediate(left, "create table left_open (a integer)");
    VLogCapture log;
    db->Disconnect();
    EXPECT_FALSE(db->IsConnected());
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    const auto lines = log.Texts(4);
    ASSERT_GE(lines.size(), 3u);
    const auto [low, high] = std::minmax(left.handle, other.handle);
    EXPECT_EQ(lines[0], "Откат транзакции: " + std::to_string(low));
    EXPECT_EQ(lines[1], "Откат транзакции: " + std::to_string(high));
    EXPECT_EQ(lines.back(), "Максимальное число открытых транзакций: 2");

    Connect(*db);
    VIBTransaction check;
    db->StartTransaction(check);
    VIBDataHandlerParameter result;
    db->ExecuteQuery(check, "select count(*) from rdb$relations where rdb$relation_name = 'LEFT_OPEN'", result);
    db->Commit(check);
    EXPECT_EQ(result.GetField(0, 0).GetInt(), 0);

    VLogCapture quiet;
    VIBDatabase never;
    never.Disconnect();
    EXPECT_TRUE(quiet.Lines().empty());
}

TEST_F(Database, ConnectOnAConnectedObjectEndsTheOldConnectionFirst)
{
    VIBTransaction open;
    db->StartTransaction(open);
    Connect(*db);
    EXPECT_TRUE(db->IsConnected());
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
}

// The server ends a connection (another deletes its attachment) while it holds a transaction with a write: it no
// longer responds, its disconnect gives it up without an error, and its connect with what it stored makes it again,
// without the write.
TEST_F(Database, AConnectionTheServerEndedIsGivenUpAndMadeAgain)
{
    VIBDatabase lost;
    Connect(lost);
    VIBTransaction open;
    lost.StartTransaction(open);
    lost.ExecuteImmediate(open, "create table ended_open (a integer)");
    EXPECT_TRUE(lost.Responds());
    EndConnection(lost, open);
    EXPECT_FALSE(lost.Responds());
    EXPECT_NO_THROW(lost.Disconnect());
    EXPECT_FALSE(lost.IsConnected());
    EXPECT_EQ(lost.GetOpenTransactionCount(), 0u);
    EXPECT_FALSE(lost.Responds());

    lost.Connect(VConnectLogging::Quiet);
    EXPECT_TRUE(lost.Responds());
    VIBTransaction check;
    lost.StartTransaction(check);
    VIBDataHandlerParameter result;
    lost.ExecuteQuery(check, "select count(*) from rdb$relations where rdb$relation_name = 'ENDED_OPEN'", result);
    lost.Commit(check);
    EXPECT_EQ(result.GetField(0, 0).GetInt(), 0);
    lost.Disconnect();
}

// A statement of a connection that the server ended outlives its disconnect, a second
// disconnect and its connect again: it goes without an error, and what the new connection prepares works.
TEST_F(Database, WhatALostConnectionPreparedGoesQuietlyAfterItIsMadeAgain)
{
    Run({"create table lost_statement (a integer)"});
    const auto lost = boost::make_shared<VIBDatabase>();
    Connect(*lost);
    VIBTransaction open;
    lost->StartTransaction(open);
    auto before = std::make_unique<VIBStatement>(lost, open, "lost_statement");
    before->AddInt32("a", IB_PARAM_REQUIRED);
    before->Init();
    before->SetParamInt32("a", 1);
    before->Exec();
    EndConnection(*lost, open);
    EXPECT_NO_THROW(lost->Disconnect());
    EXPECT_NO_THROW(lost->Disconnect());
    lost->Connect(VConnectLogging::Quiet);
    VIBTransaction again;
    lost->StartTransaction(again);
    VIBStatement after(lost, again, "lost_statement");
    after.AddInt32("a", IB_PARAM_REQUIRED);
    after.Init();
    before.reset();
    after.SetParamInt32("a", 2);
    after.Exec();
    VIBDataHandlerParameter rows;
    lost->ExecuteQuery(again, "select count(*), min(a) from lost_statement", rows);
    lost->Commit(again);
    EXPECT_EQ(rows.GetField(0, 0).GetInt(), 1);
    EXPECT_EQ(rows.GetField(0, 1).GetInt(), 2);
    lost->Disconnect();
    Run({"drop table lost_statement"});
}

TEST_F(Database, EndingAnUnstartedTransactionIsRefused)
{
    VIBTransaction none;
    EXPECT_THROW(db->Commit(none), std::runtime_error);
    try
    {
        db->Rollback(none);
        FAIL();
    }
    catch (const VException& error)
    {
        EXPECT_EQ(WhatOf(error), "Неверный дескриптор транзакции.");
    }
    VLogCapture log;
    try
    {
        db->CommitOrRollback(none);
        FAIL();
    }
    catch (const VException& error)
    {
        EXPECT_EQ(WhatOf(error), "Неверный дескриптор транзакции.");
    }
    const auto errors = log.Texts(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Неверный дескриптор транзакции. VIBDatabase.cpp:", 0), 0u);

    VIBDatabase disconnected;
    VIBTransaction any;
    EXPECT_THROW(disconnected.StartTransaction(any), VException);
    EXPECT_THROW(disconnected.Commit(any), std::runtime_error);
}

TEST_F(Database, ACommittedRecordCanBeStartedAgain)
{
    VIBTransaction transaction;
    db->StartTransaction(transaction);
    db->ExecuteImmediate(transaction, "create table again (a integer)");
    EXPECT_TRUE(transaction.executed);
    db->CommitOrRollback(transaction);
    EXPECT_EQ(transaction.handle, 0u);
    EXPECT_FALSE(transaction.executed);
    db->StartTransaction(transaction);
    EXPECT_FALSE(db->GetTransactionInfo(transaction).empty());
    db->Rollback(transaction);
    EXPECT_EQ(transaction.handle, 0u);
}

TEST_F(Database, GuardLeavesADisarmedTransactionAndLogsAFailedRollback)
{
    VIBTransaction transaction;
    db->StartTransaction(transaction);
    {
        VIBTransactionGuard guard(*db, transaction);
        guard.Disarm();
    }
    EXPECT_NE(transaction.handle, 0u);
    db->Rollback(transaction);

    // A handle the server has already ended: its rollback fails in the destructor.
    VIBTransaction stale;
    db->StartTransaction(stale);
    const VIBTransaction copy = stale;
    db->Commit(stale);
    stale = copy;
    VLogCapture log;
    EXPECT_NO_THROW({ VIBTransactionGuard guard(*db, stale); });
    EXPECT_FALSE(log.Texts(1).empty());
}

// Attaches as the connection does to a server whose version this layer does not support.
class VIBDatabaseTestAccess
{
public:
    static void AttachAsTo(VIBDatabase& database, const VTestDbSettings& settings, const std::string& path,
                           const std::wstring& version)
    {
        database.StoreTexts(settings.server.c_str(), path.c_str(), settings.user.c_str(), settings.password.c_str());
        database.AttachUnsupported(version, VConnectLogging::Quiet);
    }
};

namespace
{
class Transactions : public DbTest
{
protected:
    void CreateTables() override { Run({"recreate table kept (a integer)"}); }

    std::int64_t Rows()
    {
        VIBTransaction check;
        db->StartTransaction(check);
        VIBDataHandlerParameter result;
        db->ExecuteQuery(check, "select count(*) from kept", result);
        db->Commit(check);
        return result.GetField(0, 0).GetInt();
    }
};

// Every commit of a transaction that set REFUSE_COMMIT is refused by the server, and the transaction stays active.
class RefusedCommits : public Transactions
{
protected:
    void CreateTables() override
    {
        Transactions::CreateTables();
        Run({"create or alter exception commit_refused 'commit refused'",
             "create or alter trigger refuse_commit on transaction commit as begin "
             "if (rdb$get_context('USER_TRANSACTION', 'REFUSE_COMMIT') = '1') then exception commit_refused; end"});
    }
    void TearDown() override
    {
        if (db && !db->IsConnected())
            Connect(*db);
        if (db && db->IsConnected())
            Run({"drop trigger refuse_commit", "drop exception commit_refused"});
        Transactions::TearDown();
    }

    void StartRefused(VIBTransaction& transaction)
    {
        db->StartTransaction(transaction);
        db->ExecuteImmediate(transaction, "insert into kept (a) values (1)");
        db->ExecuteImmediate(transaction, "execute block as declare x integer; begin "
                                          "x = rdb$set_context('USER_TRANSACTION', 'REFUSE_COMMIT', '1'); end");
    }
};
} // namespace

TEST_F(Transactions, GuardCommitsOnlyWhenToldTo)
{
    enum class Exit
    {
        Commit,
        NoCommit,
        EarlyReturn,
        Exception
    };
    const struct
    {
        Exit exit;
        std::int64_t rowsAdded;
    } cases[] = {{Exit::Commit, 1}, {Exit::NoCommit, 0}, {Exit::EarlyReturn, 0}, {Exit::Exception, 0}};
    std::int64_t rows = 0;
    for (const auto& c : cases)
    {
        VIBTransaction transaction;
        const auto insert = [&]
        {
            db->StartTransaction(transaction);
            VIBTransactionGuard guard(*db, transaction);
            db->ExecuteImmediate(transaction, "insert into kept (a) values (1)");
            if (c.exit == Exit::EarlyReturn)
                return;
            if (c.exit == Exit::Exception)
                throw std::runtime_error("the operation failed");
            if (c.exit == Exit::Commit)
                guard.Commit();
        };
        if (c.exit == Exit::Exception)
            EXPECT_THROW(insert(), std::runtime_error);
        else
            insert();
        EXPECT_EQ(transaction.handle, 0u) << static_cast<int>(c.exit);
        EXPECT_EQ(db->GetOpenTransactionCount(), 0u) << static_cast<int>(c.exit);
        rows += c.rowsAdded;
        EXPECT_EQ(Rows(), rows) << static_cast<int>(c.exit);
    }
}

TEST_F(RefusedCommits, ARefusedCommitOfTheGuardThrowsAndItsScopeRollsBack)
{
    VIBTransaction transaction;
    {
        StartRefused(transaction);
        VIBTransactionGuard guard(*db, transaction);
        EXPECT_THROW(guard.Commit(), std::runtime_error);
    }
    EXPECT_EQ(transaction.handle, 0u);
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    EXPECT_EQ(Rows(), 0);
}

TEST_F(RefusedCommits, CommitOrRollbackOfTheGuardLogsARefusedCommitAndItsScopeRollsBack)
{
    VIBTransaction transaction;
    VLogCapture log;
    {
        StartRefused(transaction);
        VIBTransactionGuard guard(*db, transaction);
        EXPECT_NO_THROW(guard.CommitOrRollback());
        EXPECT_EQ(log.Texts(1).size(), 1u);
    }
    EXPECT_EQ(transaction.handle, 0u);
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    EXPECT_EQ(Rows(), 0);

    // Committed, the scope leaves the rows; a closed connection has ended the transaction, and the scope leaves
    // it with no error.
    db->StartTransaction(transaction);
    {
        VIBTransactionGuard guard(*db, transaction);
        db->ExecuteImmediate(transaction, "insert into kept (a) values (1)");
        guard.CommitOrRollback();
    }
    EXPECT_EQ(Rows(), 1);
    log.Reset();
    {
        db->StartTransaction(transaction);
        VIBTransactionGuard guard(*db, transaction);
        db->ExecuteImmediate(transaction, "insert into kept (a) values (1)");
        db->Disconnect();
    }
    EXPECT_TRUE(log.Texts(1).empty());
    Connect(*db);
    EXPECT_EQ(Rows(), 1);
}

TEST_F(RefusedCommits, ARefusedCommitLeavesTheTransactionOpenUntilItIsEnded)
{
    VIBTransaction transaction;
    StartRefused(transaction);
    EXPECT_THROW(db->Commit(transaction), std::runtime_error);
    EXPECT_NE(transaction.handle, 0u);
    EXPECT_EQ(db->GetOpenTransactionCount(), 1u);
    db->Rollback(transaction);
    EXPECT_EQ(transaction.handle, 0u);
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);

    StartRefused(transaction);
    VLogCapture log;
    db->CommitOrRollback(transaction);
    EXPECT_EQ(log.Texts(1).size(), 1u);
    EXPECT_EQ(transaction.handle, 0u);
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);

    StartRefused(transaction);
    const isc_tr_handle refused = transaction.handle;
    EXPECT_THROW(db->Commit(transaction), std::runtime_error);
    log.Reset();
    db->Disconnect();
    const auto lines = log.Texts(4);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Откат транзакции: " + std::to_string(refused));
    Connect(*db);
    EXPECT_EQ(Rows(), 0);
}

TEST_F(Database, ADatabaseThatCannotDescribeItselfIsLeftDetached)
{
    // This suite's database has none of the service tables, so the information line of a normal connect fails.
    VIBDatabase other;
    EXPECT_THROW(Connect(other, VConnectLogging::Normal), VException);
    EXPECT_FALSE(other.IsConnected());
    EXPECT_EQ(other.GetOpenTransactionCount(), 0u);

    VIBTransaction transaction;
    db->StartTransaction(transaction);
    VIBDataHandlerParameter others;
    db->ExecuteQuery(transaction,
                     "select count(*) from mon$attachments where mon$attachment_id <> current_connection and "
                     "mon$system_flag = 0",
                     others);
    db->Commit(transaction);
    EXPECT_EQ(others.GetField(0, 0).GetInt(), 0);
}

TEST_F(Database, UnsupportedServerIsDetachedBeforeTheError)
{
    VIBDatabase other;
    try
    {
        VIBDatabaseTestAccess::AttachAsTo(other, settings, Scratch().Path(), L"LI-V2.5.9.27139 Firebird 2.5");
        FAIL();
    }
    catch (const VException& error)
    {
        EXPECT_EQ(WhatOf(error), "Firebird 2.5 не поддерживается. Требуется версия 2.1");
    }
    EXPECT_FALSE(other.IsConnected());
}

// A database held by a static object ends with the process, after the function-local statics made after it: its
// disconnect still reports the query statistics, which are first used after it here. The process runs alone, so
// that nothing before it has used the statistics.
TEST(StaticDatabase, ADatabaseHeldByAStaticEndsCleanlyWithTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto child = []
    {
        try
        {
            const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
            SetServiceAdminAccount({settings.user, settings.password});
            struct VHeld
            {
                VScratchDatabase scratch{"static-database"};
                VIBDatabase database;
            };
            static VHeld held;
            held.database.Connect(settings.server.c_str(), held.scratch.Path().c_str(), settings.user.c_str(),
                                  settings.password.c_str(), VConnectLogging::Quiet);
            if (QueryInteger(held.database, "select 1 from rdb$database") != 1)
                std::_Exit(2);
        }
        catch (...)
        {
            std::cerr << WStringToString(CurrentErrorText(VErrorText::FullText)) << std::endl;
            std::_Exit(3);
        }
        std::exit(0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

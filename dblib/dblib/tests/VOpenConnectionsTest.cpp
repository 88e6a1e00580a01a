// A request that waits for a row another transaction holds, on the server and through the embedded engine, also one
// whose attachment a third connection ended meanwhile: the abort of every connection, at once or from the watchdog
// once its bound has passed, makes it return as on a lost connection; its owner gives the connection up, and
// nothing of the aborted work stays. A request whose wait for the row passes its transaction's bound is refused with
// what it means to the user.

#include "dblib/dblib/VOpenConnections.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/ProgramEndPassed.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "dblib/dblib/tests/VLockedRow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

TEST(OpenConnections, ARequestWaitingForAHeldRowReturnsOnceEveryConnectionIsAborted)
{
    struct Case
    {
        const char* name;
        VKind kind;
        // The waiting request's attachment is ended by a third connection first.
        bool ended;
        // The watchdog aborts them, after its bound, instead of a direct call.
        bool watchdog;
    };
    // A watchdog's request returns only through its abort: none of a case fires in a later one.
    const Case cases[] = {{"server", VKind::Server, false, false},
                          {"server, attachment ended", VKind::Server, true, false},
                          {"server, watchdog", VKind::Server, false, true},
                          {"embedded", VKind::Embedded, false, false},
                          {"embedded, attachment ended", VKind::Embedded, true, false},
                          {"embedded, watchdog", VKind::Embedded, false, true}};
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        try
        {
            const VLockedRow row(test.kind);
            if (HasFatalFailure())
                return;
            VIBDatabase holder;
            VIBTransaction held;
            row.Hold(holder, held);
            VIBDatabase waiting;
            row.Connect(waiting);
            const std::string id = std::to_string(QueryInteger(waiting, "select current_connection from rdb$database"));
            std::atomic<bool> returned{false};
            VTestThread request(
                [&waiting, &returned]
                {
                    VIBTransaction transaction;
                    try
                    {
                        waiting.StartTransaction(transaction);
                        waiting.ExecuteImmediate(transaction, "update t set x = 2 where id = 1");
                    }
                    catch (const std::exception&)
                    {
                    }
                    returned = true;
                });
            const bool waits = WaitFor(
                [&]
                {
                    return QueryInteger(holder, "select count(*) from mon$statements where mon$state = 1 and "
                                                "mon$sql_text containing 'x = 2' and mon$attachment_id = " +
                                                    id) == 1;
                });
            if (test.ended)
            {
                VIBDatabase ender;
                row.Connect(ender);
                VIBTransaction ending;
                ender.StartTransaction(ending);
                ender.ExecuteImmediate(ending, ("delete from mon$attachments where mon$attachment_id = " + id).c_str());
                ender.Commit(ending);
                ender.Disconnect();
            }
            if (test.watchdog)
                VOpenConnections::Instance().AbortAllAfter(std::chrono::milliseconds(200));
            else
                VOpenConnections::Instance().AbortAll();
            const bool ended = WaitFor([&returned] { return returned.load(); }, std::chrono::seconds(20));
            if (!ended)
            {
                // The request that never returns keeps the test from going on: the process ends here.
                ADD_FAILURE() << "the waiting request did not return";
                std::_Exit(1);
            }
            request.Join();
            // The watchdog's bound is the program's end: the next case comes as to a program before it.
            if (test.watchdog)
            {
                EXPECT_TRUE(VOpenConnections::Instance().Ended());
                VOpenConnectionsTestAccess::SetEnded(false);
            }
            EXPECT_TRUE(waits);
            EXPECT_FALSE(waiting.Responds());
            EXPECT_NO_THROW(waiting.Disconnect());
            EXPECT_NO_THROW(holder.Disconnect());
            VIBDatabase reader;
            row.Connect(reader);
            EXPECT_EQ(QueryInteger(reader, "select x from t"), 0);
            // Only the reader's attachment is left.
            EXPECT_EQ(QueryInteger(reader, "select count(*) from mon$attachments where mon$system_flag = 0"), 1);
            reader.Disconnect();
        }
        catch (const VException& error)
        {
            FAIL() << WStringToString(error.GetFullText());
        }
    }
}

// Once the bound of the program's end has passed, no new connection holds the end: one asked for (a reconnect after a
// lost connection, a service attachment) is not made and the work is told why, one whose attach was under way as the
// bound passed is aborted as it is listed, and a drop of a database the program's own work leaves half-built still
// connects and removes it; on the server as through the embedded engine.
TEST(OpenConnections, NoConnectionIsMadeOrKeptOnceTheProgramsEndHasPassed)
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    for (const VKind kind : {VKind::Server, VKind::Embedded})
    {
        SCOPED_TRACE(kind == VKind::Server ? "server" : "embedded");
        const VLockedRow row(kind);
        if (HasFatalFailure())
            return;
        VIBDatabase lost;
        row.Connect(lost);
        isc_db_handle underWay = row.AttachRaw();
        {
            const VProgramEndPassed end;
            lost.Disconnect();
            try
            {
                row.Connect(lost);
                ADD_FAILURE() << "connected after the end";
            }
            catch (const VException& error)
            {
                EXPECT_EQ(error.what(), std::wstring(L"Не удалось соединиться с базой."));
                EXPECT_NE(error.GetDetails().find(L"Программа завершается"), std::wstring::npos)
                    << WStringToString(error.GetFullText());
            }
            EXPECT_FALSE(lost.IsConnected());
            VIBService service;
            EXPECT_THROW(service.Attach(kind == VKind::Server ? settings.server : "", settings.user, settings.password),
                         VException);
            VOpenConnections::Instance().Add(underWay);
            VIBStatusVector status{};
            const char items[] = {isc_info_attachment_id, isc_info_end};
            char answer[32];
            isc_database_info(status, &underWay, sizeof(items), items, sizeof(answer), answer);
            EXPECT_TRUE(StatusFailed(status)) << "the attach under way was kept";
            VOpenConnections::Instance().Remove(underWay);
            isc_detach_database(status, &underWay);
        }
        // The database this work made is dropped whatever came meanwhile.
        VIBDatabase dropped;
        row.Connect(dropped);
        {
            const VProgramEndPassed end;
            VOpenConnections::Instance().AbortAll();
            EXPECT_NO_THROW(dropped.DropDatabase());
        }
        EXPECT_FALSE(dropped.IsConnected());
        VIBDatabase reader;
        EXPECT_ANY_THROW(row.Connect(reader)) << "the dropped database is still there";
    }
}

// The wait's end is told as the user's matter, whatever way the change was sent: the data are busy in other work, the
// change is not written, the action may be repeated. The engine's code stays for the callers that tell it apart, and
// the transaction that waited goes on: the holder's change is the one that stays.
TEST(HeldRow, AWaitPastItsBoundIsRefusedWithWhatItMeansToTheUser)
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const std::vector<std::pair<const char*, std::function<void(VIBDatabase&, VIBTransaction&)>>> ways = {
        {"immediate", [](VIBDatabase& database, VIBTransaction& transaction)
         { database.ExecuteImmediate(transaction, "update t set x = 2 where id = 1"); }},
        {"prepared", [](VIBDatabase& database, VIBTransaction& transaction)
         { database.ExecuteSqlWithParams(transaction, "update t set x = ? where id = 1", {MakeInt64Param(2)}); }}};
    for (const VKind kind : {VKind::Server, VKind::Embedded})
    {
        const VLockedRow row(kind);
        if (HasFatalFailure())
            return;
        for (const auto& [name, change] : ways)
        {
            SCOPED_TRACE(std::string(kind == VKind::Server ? "server, " : "embedded, ") + name);
            VIBDatabase holder;
            VIBTransaction held;
            row.Hold(holder, held);
            VIBDatabase waiting;
            row.Connect(waiting);
            VIBTransaction transaction;
            waiting.StartTransactionWaitingAtMost(transaction, 1);
            try
            {
                change(waiting, transaction);
                ADD_FAILURE() << "the change did not wait for the held row";
            }
            catch (const VIBException& error)
            {
                const std::string text = WStringToString(error.GetFullText());
                EXPECT_TRUE(error.HasCode(isc_update_conflict)) << text;
                EXPECT_NE(text.find("изменены или заняты другой программой или другим пользователем"), std::string::npos) << text;
                EXPECT_NE(text.find("изменение не записано"), std::string::npos) << text;
                const std::string runtime = error.std::runtime_error::what();
                EXPECT_NE(runtime.find("заняты другой программой"), std::string::npos) << runtime;
                EXPECT_NE(runtime.find(".cpp:"), std::string::npos) << runtime;
            }
            EXPECT_NO_THROW(waiting.Rollback(transaction));
            holder.Commit(held);
            EXPECT_EQ(QueryInteger(waiting, "select x from t"), 1);
            holder.ExecuteImmediate(holder.StartTransaction(held), "update t set x = 0 where id = 1");
            holder.Commit(held);
            waiting.Disconnect();
            holder.Disconnect();
        }
    }
}

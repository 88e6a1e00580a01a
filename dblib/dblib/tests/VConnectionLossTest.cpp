// A connection that the server ended (its attachment deleted by another connection), on the server and through the
// embedded engine: once a call on it told it lost, every kind of request fails at once with the codes of that loss
// and the message that the connection is lost, without the client (whose own failure would carry its own message);
// the rollback and the disconnect give it up without an error, and the connection made again is not lost.

#include "dblib/dblib/VConnectionLoss.h"

#include "baselib/threads/tests/VTestThread.h"
#include "dblib/dblib/StatusArguments.h"
#include "dblib/dblib/VIBBlobData.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBSqlda.h"
#include "dblib/dblib/VIBStatementBatch.h"
#include "dblib/dblib/tests/VLockedRow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
const std::wstring kLost = L"Соединение с базой потеряно.";

// The codes of the error that the request raised, and its message; a request that did not fail with a VIBException
// fails the test.
std::vector<ISC_STATUS> CodesOf(const std::function<void()>& request, std::wstring* message = nullptr)
{
    try
    {
        request();
    }
    catch (const VIBException& error)
    {
        if (message != nullptr)
            *message = error.what();
        return error.GetCodes();
    }
    ADD_FAILURE() << "the request did not fail with the database's error";
    return {};
}

bool TellsLost(const std::vector<ISC_STATUS>& codes)
{
    std::vector<ISC_STATUS> status;
    for (const ISC_STATUS code : codes)
        status.insert(status.end(), {isc_arg_gds, code});
    status.resize(ISC_STATUS_LENGTH, isc_arg_end);
    return !codes.empty() && StatusTellsConnectionLost(status.data());
}
} // namespace

// The sender and the reader of one connection told its loss at once, each by a status of its own, while a third
// thread's request looks whether it is lost: the loss is kept whole as one of the two told it, and every request
// after it is refused with those codes.
TEST(ConnectionLoss, ALossToldToTwoThreadsAtOnceIsKeptWholeAsOneOfThemToldIt)
{
    const auto lossOf = [](ISC_STATUS code)
    {
        std::vector<ISC_STATUS> status{isc_arg_gds, code, isc_arg_gds, isc_random, isc_arg_end};
        status.resize(ISC_STATUS_LENGTH, isc_arg_end);
        return status;
    };
    const std::vector<ISC_STATUS> byNetwork = lossOf(isc_network_error);
    const std::vector<ISC_STATUS> byShutdown = lossOf(isc_att_shutdown);
    for (int round = 0; round < 2000; ++round)
    {
        VConnectionLoss loss;
        std::atomic<int> ready{0};
        const auto tell = [&](const std::vector<ISC_STATUS>& status)
        {
            ++ready;
            while (ready.load() < 3)
                std::this_thread::yield();
            loss.Note(status.data());
        };
        VTestThread sender(tell, std::cref(byNetwork));
        VTestThread reader(tell, std::cref(byShutdown));
        ++ready;
        std::vector<ISC_STATUS> refusedWith;
        while (refusedWith.empty())
        {
            try
            {
                loss.RefuseWhenLost(__FILE__, __LINE__);
            }
            catch (const VIBException& error)
            {
                refusedWith = error.GetCodes();
            }
        }
        sender.Join();
        reader.Join();
        ASSERT_TRUE(refusedWith == std::vector<ISC_STATUS>({isc_network_error, isc_random}) ||
                    refusedWith == std::vector<ISC_STATUS>({isc_att_shutdown, isc_random}));
    }
}

TEST(ConnectionLoss, EveryRequestOfALostConnectionFailsAtOnceWithTheCodesOfTheLoss)
{
    for (const VKind kind : {VKind::Server, VKind::Embedded})
    {
        SCOPED_TRACE(kind == VKind::Server ? "server" : "embedded");
        const VLockedRow row(kind);
        VIBDatabase lost;
        row.Connect(lost);
        VIBTransaction open;
        lost.StartTransaction(open);
        VIBTransaction second;
        lost.StartTransaction(second);
        // What the requests after the loss use, made while the connection lives: a prepared statement and a BLOB.
        isc_stmt_handle prepared = 0;
        lost.AllocStatement(&prepared);
        VIBSqlda output(1);
        lost.Prepare(open, &prepared, "update t set x = x + 1 where id = 1", output.Get());
        const char bytes[] = "BLOB";
        ISC_QUAD blob{};
        lost.WriteBlob(blob, open, VIBBlobData(bytes, sizeof(bytes)));
        const std::int64_t id = QueryInteger(lost, "select current_connection from rdb$database");

        VIBDatabase ender;
        row.Connect(ender);
        VIBTransaction ending;
        ender.StartTransaction(ending);
        ender.ExecuteImmediate(ending,
                               ("delete from mon$attachments where mon$attachment_id = " + std::to_string(id)).c_str());
        ender.Commit(ending);

        // The first request meets the loss through the client, and is told as the loss.
        EXPECT_FALSE(lost.IsLost());
        std::wstring first;
        const std::vector<ISC_STATUS> loss =
            CodesOf([&] { lost.ExecuteImmediate(open, "update t set x = 2 where id = 1"); }, &first);
        ASSERT_TRUE(TellsLost(loss));
        EXPECT_EQ(first, kLost);
        EXPECT_TRUE(lost.IsLost());

        VIBDataHandlerParameter rows;
        VIBBlobData read;
        VIBTransaction started;
        const std::vector<std::pair<const char*, std::function<void()>>> requests = {
            {"execute immediate", [&] { lost.ExecuteImmediate(open, "update t set x = 3 where id = 1"); }},
            {"execute with values",
             [&] { lost.ExecuteImmediateWithParams(open, "update t set x = ? where id = 1", {MakeInt32Param(4)}); }},
            {"prepare and execute", [&] { lost.ExecuteSql(open, "update t set x = 5 where id = 1"); }},
            {"query", [&] { lost.ExecuteQuery(open, "select x from t", rows); }},
            {"query with values",
             [&] { lost.QueryWithParams(open, "select x from t where id = ?", {MakeInt32Param(1)}, rows); }},
            {"cached execution",
             [&]
             {
                 lost.ExecuteCachedWithParams(open, "update t set x = ? where id = 1", {MakeInt32Param(6)},
                                              VFirstExecution::Prepared);
             }},
            {"cached query",
             [&] { lost.QueryCachedWithParams(open, "select x from t where id = ?", {MakeInt32Param(1)}, rows); }},
            {"read-only select", [&] { lost.SelectReadOnly(open, L"select x from t", {}, rows); }},
            {"allocate",
             [&]
             {
                 isc_stmt_handle more = 0;
                 lost.AllocStatement(&more);
             }},
            {"prepare", [&] { lost.Prepare(open, &prepared, "select x from t", output.Get()); }},
            {"describe", [&] { lost.DescribeOutput(&prepared, output.Get()); }},
            {"prepared execution",
             [&]
             {
                 VIBSqlda input(0);
                 lost.ExecutePrepared(open, &prepared, input.Get());
             }},
            {"statement batch",
             [&]
             {
                 VIBStatementBatch batch(lost, open, [](std::size_t, const std::exception_ptr&) {});
                 for (int i = 0; i < 3; ++i)
                     batch.Add("update t set x = ? where id = 1", {MakeInt32Param(i)});
                 batch.Flush();
             }},
            {"BLOB write",
             [&]
             {
                 ISC_QUAD more{};
                 lost.WriteBlob(more, open, VIBBlobData(bytes, sizeof(bytes)));
             }},
            {"BLOB read", [&] { lost.ReadBlob(open, blob, read); }},
            {"transaction start", [&] { lost.StartTransaction(started); }},
            {"read-only start", [&] { lost.StartReadOnlyTransaction(started); }},
            {"transaction number", [&] { lost.GetTransactionInfo(open); }},
            {"commit retaining", [&] { lost.CommitRetaining(open); }},
            {"commit", [&] { lost.Commit(second); }},
            {"database information", [&] { lost.RelationCounts(isc_info_insert_count); }},
            {"database version", [&] { lost.GetDbVersion(); }},
            {"script", [&] { lost.RunSqlScript(open, L"update t set x = 7 where id = 1;", VScriptErrors::Stop); }},
        };
        for (const auto& [name, request] : requests)
        {
            SCOPED_TRACE(name);
            try
            {
                request();
                ADD_FAILURE() << "the request did not fail";
            }
            catch (const VIBException& error)
            {
                EXPECT_EQ(error.what(), kLost);
                EXPECT_EQ(error.GetCodes(), loss);
            }
        }
        EXPECT_FALSE(lost.Responds());
        EXPECT_NO_THROW(lost.Rollback(open));
        EXPECT_EQ(open.handle, 0);
        EXPECT_NO_THROW(lost.Disconnect());
        EXPECT_FALSE(lost.IsConnected());
        EXPECT_FALSE(lost.IsLost());

        row.Connect(lost);
        EXPECT_TRUE(lost.Responds());
        EXPECT_EQ(QueryInteger(lost, "select x from t where id = 1"), 0);
        lost.Disconnect();
        ender.Disconnect();
    }
}

// The server ends a batch's connection while rows of one text are queued: a full block (told by the add that would
// send it), a shorter one, and a text that runs alone (no markers). The batch ends with the loss once; the rows queued
// run nowhere, neither by a later flush nor over the connection made anew, their indexes passed over; the rows added
// then run as any others.
TEST(ConnectionLoss, ABatchGivesUpItsQueuedRowsWithTheLossAndTellsItOnce)
{
    struct Case
    {
        const char* name;
        int queued;
        bool alone;
        // The indexes told done and the rows of the table at the end (its own one and those stored).
        std::vector<std::size_t> told;
        std::int64_t stored;
    };
    const std::size_t full = VIBStatementBatch::kRows;
    for (const VKind kind : {VKind::Server, VKind::Embedded})
        for (const Case& test : {Case{"a full block", VIBStatementBatch::kRows, false, {full + 1}, 2},
                                 Case{"a shorter block", 3, false, {3}, 2}, Case{"alone", 3, true, {0, 1, 3}, 2}})
        {
            SCOPED_TRACE(std::string(kind == VKind::Server ? "server, " : "embedded, ") + test.name);
            const VLockedRow row(kind);
            VIBDatabase lost;
            row.Connect(lost);
            VIBTransaction open;
            lost.StartTransaction(open);
            const std::int64_t id = QueryInteger(lost, "select current_connection from rdb$database");
            std::vector<std::size_t> told;
            VIBStatementBatch batch(lost, open,
                                    [&told](std::size_t index, const std::exception_ptr&) { told.push_back(index); });
            int key = 10;
            const auto add = [&]
            {
                if (test.alone)
                    batch.Add("insert into t (id, x) select max(id) + 1, 7 from t", {});
                else
                    batch.Add("insert into t (id, x) values (?, 7)", {MakeInt32Param(key++)});
            };
            for (int added = 0; added < test.queued; ++added)
                add();
            {
                VIBDatabase ender;
                row.Connect(ender);
                VIBTransaction ending;
                ender.StartTransaction(ending);
                ender.ExecuteImmediate(
                    ending, ("delete from mon$attachments where mon$attachment_id = " + std::to_string(id)).c_str());
                ender.Commit(ending);
                ender.Disconnect();
            }
            if (test.queued == VIBStatementBatch::kRows)
                EXPECT_THROW(add(), VIBException);
            else
                EXPECT_THROW(batch.Flush(), VIBException);
            EXPECT_NO_THROW(batch.Flush());
            lost.Disconnect();
            row.Connect(lost);
            lost.StartTransaction(open);
            EXPECT_NO_THROW(batch.Flush());
            add();
            batch.Flush();
            lost.Commit(open);
            EXPECT_EQ(told, test.told);
            EXPECT_EQ(QueryInteger(lost, "select count(*) from t"), test.stored);
            EXPECT_EQ(QueryInteger(lost, "select count(*) from t where x is distinct from 7 and id <> 1"), 0);
            lost.Disconnect();
        }
}

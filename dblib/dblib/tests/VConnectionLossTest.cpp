// A connection that the server ended (its attachment deleted by another connection), on the server and through the
// embedded engine: once a call on it told it lost, every kind of request fails at once with the codes of that loss
// and the message that the connection is lost, without the client (whose own failure would carry its own message);
// the rollback and the disconnect give it up without an error, and the connection made again is not lost.

#include "dblib/dblib/VConnectionLoss.h"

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

#include <functional>
#include <string>
#include <vector>

namespace
{
const std::wstring kLost = L"Соединение с базой потеряно.";

// The codes of the error that the request raised; a request that did not fail with a VIBException fails the test.
std::vector<ISC_STATUS> CodesOf(const std::function<void()>& request)
{
    try
    {
        request();
    }
    catch (const VIBException& error)
    {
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

        // The first request meets the loss through the client.
        EXPECT_FALSE(lost.IsLost());
        const std::vector<ISC_STATUS> loss =
            CodesOf([&] { lost.ExecuteImmediate(open, "update t set x = 2 where id = 1"); });
        ASSERT_TRUE(TellsLost(loss));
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

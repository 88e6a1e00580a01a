// The bound of a statement's wait: a statement held past it is refused as cancelled and its transaction goes on.

#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "dblib/dblib/tests/VLockedRow.h"

#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBNotedBatch.h"
#include "dblib/dblib/VIBStatementBound.h"

#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <system_error>
#include <string>
#include <thread>
#include <tuple>

namespace
{
class StatementBound : public DbTransactionTest
{
protected:
    void CreateTables() override { Run({"recreate table held (id integer)", "insert into held values (1)"}); }
};

TEST_F(StatementBound, AStatementHeldPastItsBoundIsRefusedAsCancelledAndItsTransactionGoesOn)
{
    VIBDatabase other;
    Connect(other);
    VIBTransaction holding;
    other.StartTransaction(holding);
    other.ExecuteSql(holding, "update held set id = 2");
    VIBDataHandlerParameter rows;
    bool cancelled = false;
    try
    {
        VIBStatementBound bound(*db, transaction, std::chrono::milliseconds(200));
        db->ExecuteQuery(transaction, "select id from held with lock", rows);
    }
    catch (const VIBException& error)
    {
        cancelled = error.HasCode(isc_cancelled);
    }
    other.Rollback(holding);
    other.Disconnect();
    EXPECT_TRUE(cancelled);
    db->ExecuteQuery(transaction, "select id from held with lock", rows);
    EXPECT_EQ(rows.GetRowCount(), 1u);
}

// A block of the transaction on its way when the bound is made (the import's rows sent on the batch's thread while its
// caller takes the next way) is waited for first: the cancel concerns the connection, and one that came while the
// block waited for a row held by another program would refuse the block, not the bounded statement.
TEST_F(StatementBound, ABlockOnItsWayIsWaitedForBeforeTheBoundBeginsAndNoCancelMeetsIt)
{
    VIBDatabase other;
    Connect(other);
    VIBTransaction holding;
    other.StartTransaction(holding);
    other.ExecuteSql(holding, "update held set id = 2");
    std::exception_ptr blockRefusal;
    bool blockTold = false;
    VIBNotedBatch<int> batch(
        *db, transaction,
        [&](int&, const std::exception_ptr& refusal)
        {
            blockTold = true;
            blockRefusal = refusal;
        },
        1);
    batch.Add("update held set id = 3", {}, 0);
    constexpr std::chrono::milliseconds Bound(200);
    bool cancelled = false;
    std::atomic<bool> ran = false;
    VTestThread bounded(
        [&]
        {
            try
            {
                VIBStatementBound bound(*db, transaction, Bound);
                VIBDataHandlerParameter rows;
                db->ExecuteQuery(transaction, "select id from held", rows);
            }
            catch (const VIBException& error)
            {
                cancelled = error.HasCode(isc_cancelled);
            }
            ran = true;
        });
    // A bound begun with the block waiting would cancel the block, and its statement would run while the other
    // program still holds the row: waited for, with a deadline of many bounds.
    EXPECT_FALSE(WaitFor([&] { return ran.load(); }, Bound * 10)) << "the bound's cancel ended the block on its way";
    other.Rollback(holding);
    other.Disconnect();
    bounded.Join();
    batch.Settle();
    EXPECT_TRUE(blockTold);
    EXPECT_FALSE(blockRefusal) << "the block on its way was refused";
    EXPECT_FALSE(cancelled);
    VIBDataHandlerParameter rows;
    db->ExecuteQuery(transaction, "select id from held", rows);
    EXPECT_EQ(rows.GetField(0, 0).GetInt(), 3);
}

// A process that may start no more threads (its user's limit reached, as the editor's may be) still runs the statement:
// the bound that cannot watch it lets it wait as its transaction waits, instead of refusing it for want of a thread.
// With no cancel to come, the calls of the process's other threads on the connection go on meanwhile, as they would
// without the bound, instead of waiting as long as the statement waits.
TEST_F(StatementBound, ABoundWhereNoThreadCanBeHadLeavesTheStatementTheTransactionsWait)
{
    const pid_t child = fork();
    if (child == 0)
    {
        // Made before the limit: a thread of the process that makes a call on the connection once told to (a call
        // that reaches no server, since the connection is the parent's).
        std::atomic<bool> go = false;
        std::atomic<bool> called = false;
        std::thread caller(
            [&]
            {
                while (!go.load())
                    std::this_thread::yield();
                VIBStatusVector status{};
                db->Send(status, [] { return ISC_STATUS(0); });
                called = true;
            });
        // The user's count of processes and threads, held below the one it has. Root's count is not held: as root
        // the child becomes another user first.
        constexpr uid_t Nobody = 65534;
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_NPROC, &none) != 0 || (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)))
            _exit(2);
        try
        {
            std::thread([] {}).join();
            _exit(3);
        }
        catch (const std::system_error&)
        {
        }
        try
        {
            // Its statement would be the connection's next; the child sends none (the connection is the parent's).
            const VIBStatementBound bound(*db, transaction, std::chrono::minutes(1));
            go = true;
            if (!WaitFor([&] { return called.load(); }, std::chrono::seconds(10)))
                _exit(4);
        }
        catch (...)
        {
            _exit(1);
        }
        go = true;
        caller.join();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
// The block of another transaction of the same connection, sent on its batch's thread and waiting for a row that
// another program holds while a bound passes (an import's rows beside the take of a way, on a connection that an
// import borrows): the cancel at the bound concerns the connection, and must meet the bounded statement alone, whether
// the block was in the server when the bound began or went once the bounded statement had returned.
class StatementBoundBesideAnotherThread : public ::testing::TestWithParam<std::tuple<VKind, bool>>
{
};

TEST_P(StatementBoundBesideAnotherThread, ABlockOfAnotherTransactionOnTheConnectionIsNotCancelled)
{
    const auto [kind, blockFirst] = GetParam();
    VLockedRow table(kind);
    VIBDatabase database;
    table.Connect(database);
    VIBTransaction adding;
    database.StartTransaction(adding);
    database.ExecuteImmediate(adding, "insert into t values (2, 0)");
    database.Commit(adding);
    VIBDatabase holder;
    VIBTransaction held;
    table.Hold(holder, held);
    holder.ExecuteImmediate(held, "update t set x = 1 where id = 2");
    const std::string attachment =
        std::to_string(QueryInteger(database, "select current_connection from rdb$database"));
    VIBTransaction writing;
    database.StartTransaction(writing);
    bool blockTold = false;
    std::exception_ptr blockRefusal;
    VIBNotedBatch<int> batch(
        database, writing,
        [&](int&, const std::exception_ptr& refusal)
        {
            blockRefusal = refusal;
            blockTold = true;
        },
        1);
    const auto sendBlock = [&] { batch.Add("update t set x = 2 where id = 2", {}, 0); };
    // Whether the block waits in the server for the held row.
    const auto blockWaits = [&]
    {
        return QueryInteger(holder, "select count(*) from mon$statements where mon$state = 1 and "
                                    "mon$sql_text containing 'x = 2' and mon$attachment_id = " +
                                        attachment) == 1;
    };
    constexpr std::chrono::milliseconds Bound(200);
    VIBTransaction bounded;
    database.StartTransaction(bounded);
    if (blockFirst)
    {
        sendBlock();
        ASSERT_TRUE(WaitFor(blockWaits)) << "the block did not come to wait for the held row";
    }
    // A block ended by the cancel leaves the server's statements once it has come to wait there; a deadline of
    // many bounds.
    const auto blockNotCancelled = [&]
    {
        bool seen = false;
        EXPECT_FALSE(WaitFor(
            [&]
            {
                const bool waits = blockWaits();
                seen = seen || waits;
                return seen && !waits;
            },
            Bound * 10))
            << "the bound's cancel ended another transaction's block";
    };
    if (blockFirst)
    {
        // Held, the bounded statement waits beside the block; the bound passes while the block waits on.
        VTestThread boundedThread(
            [&]
            {
                try
                {
                    const VIBStatementBound bound(database, bounded, Bound);
                    VIBDataHandlerParameter locked;
                    database.ExecuteQuery(bounded, "select id from t where id = 1 with lock", locked);
                }
                catch (const VIBException& error)
                {
                    EXPECT_TRUE(error.HasCode(isc_cancelled)) << error.what();
                }
            });
        blockNotCancelled();
        holder.Rollback(held);
        boundedThread.Join();
    }
    else
    {
        {
            // Returned at once (the held row's last version read); the block goes before the bound has passed.
            const VIBStatementBound bound(database, bounded, Bound);
            VIBDataHandlerParameter rows;
            database.ExecuteQuery(bounded, "select id from t where id = 1", rows);
            sendBlock();
            blockNotCancelled();
        }
        holder.Rollback(held);
    }
    holder.Disconnect();
    batch.Settle();
    EXPECT_TRUE(blockTold);
    EXPECT_FALSE(blockRefusal) << "the block of another transaction was refused";
    database.Commit(writing);
    // Whatever the bounded statement met, the connection's next statements are not refused by a cancel left over.
    database.Rollback(bounded);
    EXPECT_EQ(QueryInteger(database, "select x from t where id = 2"), 2);
    database.Disconnect();
}

INSTANTIATE_TEST_SUITE_P(BothKinds, StatementBoundBesideAnotherThread,
                         ::testing::Combine(::testing::Values(VKind::Server, VKind::Embedded), ::testing::Bool()),
                         [](const auto& info)
                         {
                             return std::string(std::get<0>(info.param) == VKind::Server ? "Server" : "Embedded") +
                                    (std::get<1>(info.param) ? "BlockInTheServerFirst" : "BlockAfterTheStatement");
                         });
} // namespace

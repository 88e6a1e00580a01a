// The bound of a statement's wait: a statement held past it is refused as cancelled and its transaction goes on.

#include "dblib/dblib/tests/VIBTestDatabase.h"

#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBNotedBatch.h"
#include "dblib/dblib/VIBStatementBound.h"

#include "baselib/time/tests/WaitFor.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <system_error>
#include <thread>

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
    std::thread bounded(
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
    bounded.join();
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
TEST_F(StatementBound, ABoundWhereNoThreadCanBeHadLeavesTheStatementTheTransactionsWait)
{
    const pid_t child = fork();
    if (child == 0)
    {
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
        }
        catch (...)
        {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
} // namespace

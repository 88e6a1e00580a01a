#pragma once

// What the transactions of an import cost the server's disk at their ends. A read-write transaction that the server
// commits writes its state into the transaction inventory page, one wait for a database with forced writes, whether
// or not it wrote a row; a read-only one writes nothing. While a VIdleCommits lives, a trigger on every commit records
// the connection of each read-write transaction that wrote no row (none inserted, updated, deleted or locked, as the
// monitoring tables count them) in a table of the test; the trigger and the table go at its end. A connection made
// before the trigger sees it once the trigger's own commit is through that connection.

#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// The pages that the server wrote for the attachment so far, as another connection (observer) reads them.
inline std::int64_t AttachmentPageWrites(VIBDatabase& observer, std::int64_t attachment)
{
    return ReadOnlyInteger(observer, "select s.mon$page_writes from mon$attachments a join mon$io_stats s on "
                                     "s.mon$stat_id = a.mon$stat_id where a.mon$attachment_id = " +
                                         std::to_string(attachment));
}

class VIdleCommits
{
public:
    // Made and committed through the connection, which sees the trigger from then on.
    explicit VIdleCommits(VIBDatabase& connection) : connection(connection)
    {
        Run("recreate table tg_idle_commits (attachment bigint)");
        Run("create or alter trigger tg_count_idle_commits on transaction commit as begin if (exists (select 1 from "
            "mon$transactions t where t.mon$transaction_id = current_transaction and t.mon$read_only = 0) and not "
            "exists (select 1 from mon$transactions t join mon$record_stats r on r.mon$stat_id = t.mon$stat_id where "
            "t.mon$transaction_id = current_transaction and r.mon$record_inserts + r.mon$record_updates + "
            "r.mon$record_deletes + r.mon$record_locks > 0)) then insert into tg_idle_commits values "
            "(current_connection); end");
    }
    VIdleCommits(const VIdleCommits&) = delete;
    VIdleCommits& operator=(const VIdleCommits&) = delete;
    // A trigger left would count the commits of every later test of the database, and skew its cost: a drop that
    // fails fails the test.
    ~VIdleCommits()
    {
        try
        {
            Run("drop trigger tg_count_idle_commits");
            Run("drop table tg_idle_commits");
        }
        catch (...)
        {
            ADD_FAILURE() << "the commit trigger of the test stays: "
                          << WStringToUtf8(CurrentErrorText(VErrorText::FullText));
        }
    }

    // The counted commits of the attachment's transactions.
    std::int64_t Of(std::int64_t attachment) const
    {
        return ReadOnlyInteger(connection,
                               "select count(*) from tg_idle_commits where attachment = " + std::to_string(attachment));
    }

private:
    void Run(const std::string& sql) { ExecuteCommitted(connection, sql); }

    VIBDatabase& connection;
};

// The bound of a statement's wait: a statement held past it is refused as cancelled and its transaction goes on.

#include "dblib/dblib/tests/VIBTestDatabase.h"

#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBStatementBound.h"

#include <chrono>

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
        VIBStatementBound bound(*db, std::chrono::milliseconds(200));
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
} // namespace

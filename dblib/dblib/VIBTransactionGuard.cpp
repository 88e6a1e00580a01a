#include "dblib/dblib/VIBTransactionGuard.h"

#include "baselib/strlib/CurrentError.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTrace.h"

namespace
{
// Runs the action; its failure goes to the program log and no further.
template <typename Action> void LoggingFailure(Action action) noexcept
{
    try
    {
        action();
    }
    catch (...)
    {
        DbLog(VDbLogLevel::Error, CurrentExceptionText(VErrorText::Text));
    }
}
} // namespace

VIBTransactionGuard::VIBTransactionGuard(VIBDatabase& database, VIBTransaction& transaction)
    : database(database), transaction(transaction)
{
}

void VIBTransactionGuard::Commit()
{
    database.Commit(transaction);
    armed = false;
}

void VIBTransactionGuard::CommitOrRollback()
{
    LoggingFailure([this] { Commit(); });
}

VIBTransactionGuard::~VIBTransactionGuard()
{
    // A closed connection has ended its transactions.
    if (!armed || transaction.handle == 0 || !database.IsConnected())
        return;
    // Nothing may leave a destructor that runs while an exception passes.
    LoggingFailure([this] { database.Rollback(transaction); });
}

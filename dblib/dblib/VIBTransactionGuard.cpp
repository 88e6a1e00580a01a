#include "dblib/dblib/VIBTransactionGuard.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTrace.h"

#include <exception>

namespace
{
// Runs the action; its failure goes to the program log and no further.
template <typename Action> void LoggingFailure(Action action) noexcept
{
    try
    {
        action();
    }
    catch (const VException& error)
    {
        DbLog(VDbLogLevel::Error, error.GetText());
    }
    catch (const std::exception& error)
    {
        DbLog(VDbLogLevel::Error, StringToWString(error.what()));
    }
    catch (...)
    {
        DbLog(VDbLogLevel::Error, L"Неизвестное исключение");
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

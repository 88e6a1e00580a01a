/*
 * Ends a transaction at scope exit, choosing between commit and rollback by whether an exception
 * is leaving the scope.
 */
#include "dblib/dblib/VIBTransactionExit.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTrace.h"

#include <exception>

VIBTransactionExit::VIBTransactionExit(VIBDatabase& database, VIBTransaction& transaction)
    : database(database), transaction(transaction), exceptionsAtStart(std::uncaught_exceptions())
{
}

VIBTransactionExit::~VIBTransactionExit()
{
    if (!armed || transaction.handle == 0)
        return;
    try
    {
        // Compared with the count at the start, not with 0: a scope opened while another exception
        // unwinds starts at 1, and ending at 1 still counts as normal.
        if (std::uncaught_exceptions() > exceptionsAtStart)
            database.Rollback(transaction);
        else
            database.CommitOrRollback(transaction);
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
        // Nothing may leave a destructor that runs while an exception passes.
    }
}

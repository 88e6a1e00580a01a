#include "brenk/gors/GorsLentTransaction.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"

#include <exception>

bool RunInLentTransaction(VIBDatabase& database, VIBTransaction& transaction,
                          const std::function<bool()>& confirmPendingChanges, const std::function<void()>& conversion)
{
    if (transaction.handle != 0 && transaction.executed && !confirmPendingChanges())
        return false;
    if (transaction.handle == 0)
        database.StartTransaction(transaction);
    try
    {
        conversion();
    }
    catch (...)
    {
        // The error on its way out is the one the user must see; a failed rollback only goes to the log.
        try
        {
            database.Rollback(transaction);
        }
        catch (const VException& error)
        {
            VLogStream(LogLevelError) << error.GetFullText();
        }
        catch (const std::exception& error)
        {
            VLogStream(LogLevelError) << StringToWString(error.what());
        }
        throw;
    }
    return true;
}

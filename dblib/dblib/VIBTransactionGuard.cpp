#include "dblib/dblib/VIBTransactionGuard.h"

#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTrace.h"

#include <exception>

VIBTransactionGuard::VIBTransactionGuard(VIBDatabase& database, VIBTransaction& transaction)
    : database(database), transaction(transaction)
{
}

void VIBTransactionGuard::Commit()
{
    database.Commit(transaction);
    armed = false;
}

VIBTransactionGuard::~VIBTransactionGuard()
{
    if (!armed || transaction.handle == 0)
        return;
    try
    {
        database.Rollback(transaction);
    }
    catch (...)
    {
        // Nothing may leave a destructor that runs while an exception passes.
        DbLog(VDbLogLevel::Error, CurrentExceptionText(VErrorText::Text));
    }
}

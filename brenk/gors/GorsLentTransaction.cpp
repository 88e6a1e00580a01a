#include "brenk/gors/GorsLentTransaction.h"

#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"

bool RunInLentTransaction(VIBDatabase& database, VIBTransaction& transaction,
                          const std::function<bool()>& confirmPendingChanges, const std::function<void()>& conversion)
{
    if (transaction.handle != 0 && transaction.executed && !confirmPendingChanges())
        return false;
    if (transaction.handle == 0)
        database.StartTransaction(transaction);
    // An error of the conversion rolls the transaction back on its way out; a failed rollback only goes to the log.
    VIBTransactionGuard guard(database, transaction);
    conversion();
    // Left open: what the conversion did is the main window's to save or discard.
    guard.Disarm();
    return true;
}

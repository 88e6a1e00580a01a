/*
 * Deletes a repair's estimate in a transaction of its own and turns the outcome into text: empty
 * after the commit, the writer's error when a statement fails, or the exception's message with the
 * database's error text when something throws.
 */
#include "repair/ui/RepairEstimateDeletion.h"

#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "repair/estimate/VRepairResultWriter.h"

namespace
{
std::wstring Failure(VIBDatabase& database, const std::wstring& message)
{
    return message + L": " + StringToWString(database.GetErrorText());
}
} // namespace

std::wstring DeleteRepairEstimate(VIBDatabase& database, std::int32_t repairId)
{
    try
    {
        VIBTransaction transaction;
        database.StartTransaction(transaction);
        // Rolled back unless committed: a refused commit leaves the transaction open for the scope to end.
        VIBTransactionGuard exit(database, transaction);
        VRepairResultWriter writer(database, transaction, repairId);
        // Returning here skips the commit, so the guard undoes whatever was already deleted.
        if (!writer.DeleteEstimate())
            return writer.GetError();
        exit.Commit();
        return std::wstring();
    }
    catch (...)
    {
        return Failure(database, CurrentErrorText(VErrorText::Message));
    }
}

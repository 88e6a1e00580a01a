#include "repair/ui/RepairEstimateDeletion.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionExit.h"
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
        // A commit the server refuses leaves the transaction open: the scope rolls it back.
        VIBTransactionExit exit(database, transaction);
        VRepairResultWriter writer(database, transaction, repairId);
        if (!writer.DeleteEstimate())
            return writer.GetError();
        database.Commit(transaction);
        return std::wstring();
    }
    catch (const VException& error)
    {
        return Failure(database, error.what());
    }
    catch (const std::exception& error)
    {
        return Failure(database, StringToWString(error.what()));
    }
}

#include "calclib/dbwriter/RideDataStatus.h"

#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/time/VDateTime.h"
#include "calclib/dbwriter/VDbRowWriter.h"
#include "dblib/dblib/VIBDataHandler.h"

bool CheckRideRegistered(boost::shared_ptr<VIBDatabase> database, const VFileName& file)
{
    GetProgramLog().Write(VLogRecord(L"Проверка занесенности в базу проезда " + file.GetName(), LogLevelDebug));
    VIBTransaction transaction;
    try
    {
        database->StartTransaction(transaction);
        VDbRowWriter key;
        key.Assign("msr_trail");
        key.AddWideString("filename", file.GetName());
        VIBDataHandlerParameter found;
        database->QueryWithParams(transaction, "select filename from msr_trail where filename = ?;", key.GetValues(),
                                  found);
        database->Commit(transaction);
        return found.GetRowCount() > 0;
    }
    catch (...)
    {
        if (transaction.handle != 0)
        {
            try
            {
                database->Rollback(transaction);
            }
            catch (...)
            {
            }
        }
        return false;
    }
}

bool IsDateNewer(const VDateTime& fileDate, const VDateTime& databaseDate)
{
    if (fileDate.IsNull())
        return false;
    return databaseDate.IsNull() || databaseDate.CompareLess(fileDate);
}

std::set<int> AllDataKinds()
{
    std::set<int> kinds;
    for (int kind = 0; kind <= 21; ++kind)
        kinds.insert(kind);
    return kinds;
}

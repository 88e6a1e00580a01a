#include "admin/htmlexport/AprinfoFromDatabase.h"

#include <exception>

#include "admin/htmlexport/VHtmlExport.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/time/VDateTime.h"
#include "calclib/dataset/VDataSet.h"
#include "dblib/dblib/VIBDatabase.h"

void LoadAprinfoFromDatabaseOrLog(VHtmlExport& page, const boost::shared_ptr<VIBDatabase>& database)
{
    page.SetMessage(L"Формирование априорной информации");
    // Without a database the load fails as with a closed one, and is logged the same way.
    static VIBDatabase closed;
    VDataSet& data = page.GetData();
    try
    {
        if (!data.LoadAprinfoFromDB(database ? *database : closed, VDateTime()))
            VProgramLog::Instance().Write(VLogRecord(data.GetAprinfo().message, LogLevelError));
    }
    catch (const std::exception& error)
    {
        VProgramLog::Instance().Write(VLogRecord(ExceptionText(error), LogLevelError));
    }
}

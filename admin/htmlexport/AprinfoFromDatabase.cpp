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
    try
    {
        page.GetData().LoadAprinfoOrUseFile(DatabaseOrClosed(database), VDateTime());
    }
    catch (const std::exception& error)
    {
        VProgramLog::Instance().Write(VLogRecord(ExceptionText(error), LogLevelError));
    }
}

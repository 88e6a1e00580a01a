/*
 * Loads the passport into the page's data set and turns a standard exception into a log entry, so
 * callers can go on.
 */
#include "uilib/htmlexport/AprinfoFromDatabase.h"

#include <exception>

#include "baselib/log/VProgramLog.h"
#include "baselib/time/VDateTime.h"
#include "calclib/dataset/VDataSet.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/htmlexport/VHtmlExport.h"

void LoadAprinfoFromDatabaseOrLog(VHtmlExport& page, const boost::shared_ptr<VIBDatabase>& database)
{
    page.SetMessage(L"Формирование априорной информации");
    try
    {
        page.GetData().LoadAprinfoOrUseFile(DatabaseOrClosed(database), VDateTime());
    }
    catch (const std::exception& error)
    {
        // Exceptions not derived from std::exception still reach the caller.
        VProgramLog::Instance().Write(VLogRecord(ExceptionText(error), LogLevelError));
    }
}

#include "brenk/passport/RowMadeMeanwhile.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "dblib/dblib/VIBException.h"

bool InsertUnlessMadeMeanwhile(const std::function<void()>& insert, const std::wstring& what)
{
    try
    {
        insert();
        return true;
    }
    catch (const VIBException& error)
    {
        // -803: a duplicate of a unique key; -913: a lock or update conflict.
        if (error.GetSqlCode() != -803 && error.GetSqlCode() != -913)
            throw;
        VLogStream(LogLevelWarn) << what << L" создан другой программой во время импорта: " << error.GetFullText();
    }
    return false;
}

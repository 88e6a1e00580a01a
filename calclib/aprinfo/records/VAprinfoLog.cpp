/*
 * Passes the readers' messages to the program log under their numeric level and fetches the trace
 * setting.
 */
#include "calclib/aprinfo/records/VAprinfoLog.h"

#include "baselib/log/VLogStream.h"
#include "baselib/settings/DeveloperSettings.h"

void LogAprinfo(VAprinfoLogLevel level, const std::wstring& text)
{
    VLogStream(static_cast<int>(level)) << text;
}

int AprinfoReadDebugLevel()
{
    return DEBUG_APRINFO_READ::Instance().GetValue();
}

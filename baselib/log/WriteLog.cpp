/*
 * Wraps the text and its level in one record and hands it to the process-wide log.
 */
#include "baselib/log/WriteLog.h"

#include "baselib/log/VProgramLog.h"

void WriteLog(int level, const std::wstring& text)
{
    VProgramLog::Instance().Write(VLogRecord(text, level));
}

#pragma once

// The one call that writes a message to the program log: WriteLog(LogLevelWarn, L"Нет файла " + name).

#include <string>

// The levels.
#include "baselib/log/VProgramLog.h"

// Writes the text to the program log as one message at the level (LogLevelError ... LogLevelSql of VProgramLog.h).
void WriteLog(int level, const std::wstring& text);

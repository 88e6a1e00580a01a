#pragma once

// The program-log lines of the a-priori data readers.

#include <string>

enum class VAprinfoLogLevel : int
{
    Error = 1,
    Warning = 2,
    Info = 3,
    Debug = 4
};

void LogAprinfo(VAprinfoLogLevel level, const std::wstring& text);
// The developer setting DEBUG_APRINFO_READ: above 0 the block reader traces every section.
int AprinfoReadDebugLevel();

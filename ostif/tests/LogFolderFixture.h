#pragma once

// Log folders for the log manager's tests, written by the suite's own program log, so that the reader is
// tested on the bytes the programs really write.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"

struct LogMessage
{
    std::wstring text;
    int level;
    VDateTime time;
};

inline void WriteProgramLog(const std::filesystem::path& file, const std::vector<LogMessage>& messages)
{
    std::filesystem::create_directories(file.parent_path());
    VProgramLog log;
    log.Open(StringToWString(file.string()), LogLevelSql);
    for (const LogMessage& message : messages)
        log.Write(VLogRecord(message.text, message.level, message.time, false));
}

// The effective user becomes "nobody" while it lives, so that permission bits also bind a test run as root.
class AsNobody
{
public:
    AsNobody() : wasRoot(::geteuid() == 0)
    {
        if (wasRoot)
        {
            EXPECT_EQ(::seteuid(65534), 0);
        }
    }
    ~AsNobody()
    {
        if (wasRoot)
        {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;

private:
    bool wasRoot;
};

/*
 * Notes how many records the program log shows at construction and reads the log again from that
 * index at each query, so with a start of 5 the records 0 to 4 are left out.
 */
#pragma once

// The program-log messages written while a capture lives, for tests that expect a line.

#include <algorithm>
#include <string>
#include <vector>

#include "baselib/log/VProgramLog.h"

class LogCapture
{
public:
    LogCapture() : start(VProgramLog::Instance().GetVisibleCount()) {}

    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        const VProgramLog& log = VProgramLog::Instance();
        for (std::size_t i = start; i < log.GetVisibleCount(); ++i)
            texts.push_back(log.GetVisibleRecord(i).GetText());
        return texts;
    }

    bool Has(const std::wstring& text) const
    {
        const std::vector<std::wstring> texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    bool HasStart(const std::wstring& prefix) const
    {
        // rfind from position 0 can match only at index 0, so this is a prefix test; an empty
        // prefix matches any record.
        for (const std::wstring& text : Texts())
            if (text.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

private:
    std::size_t start;
};

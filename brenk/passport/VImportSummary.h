#pragma once

// The summary of an import run: one line per importer, " • " and its line, with lines beneath one indented. The
// importers' threads append to it under its mutex; the driver reads it after the last join.

#include <mutex>
#include <string>

class VImportSummary
{
public:
    void Append(const std::wstring& line);
    // "     • " and the line: beneath the line before it.
    void AppendDetail(const std::wstring& line);
    std::wstring Text() const;

private:
    mutable std::mutex mutex;
    std::wstring text;
};

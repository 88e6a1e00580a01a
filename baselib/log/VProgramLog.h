#pragma once

// The process-wide program log. A message becomes one record per line, appended to the program's log file
// in the fixed column layout that the log manager reads back, and kept in memory for the log pane:
//
//   2024-02-03 04:05:06.007 [  2| warn]  first line of a message
//   2024-02-03 04:05:06.007 [  2| warn>  a continuation line of the same message
//
// Columns 0-22 time, 23-24 " [", 25-27 level right-aligned, 28 "|", 29-33 level name right-aligned,
// 34 "]" or ">", 35-36 two spaces, then the UTF-8 text; every line ends with CR LF and a new file starts
// with the UTF-8 byte-order mark.

#include <atomic>
#include <cstddef>
#include <deque>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

#include "baselib/time/VDateTime.h"

inline constexpr int LogLevelError = 1;
inline constexpr int LogLevelWarn = 2;
inline constexpr int LogLevelInfo = 3;
inline constexpr int LogLevelDebug = 4;
// SQL trace lines: no name, file only, since the pane's threshold is at most debug.
inline constexpr int LogLevelSql = 100;

// "error", "warn", "info", "debug"; empty for any other level.
std::wstring LogLevelName(int level);

class VLogRecord
{
public:
    // Stamped with the current time, as the first line of a message.
    VLogRecord(std::wstring text, int level);
    // A narrow text in the local code page.
    VLogRecord(const std::string& text, int level);
    VLogRecord(const wchar_t* text, int level);
    VLogRecord(std::wstring text, int level, const VDateTime& time, bool continuation);

    const std::wstring& GetText() const { return text; }
    int GetLevel() const { return level; }
    const VDateTime& GetTime() const { return time; }
    bool IsContinuation() const { return continuation; }

private:
    std::wstring text;
    int level;
    VDateTime time;
    bool continuation;
};

// Writes the record as one line of the log file, CR LF included.
std::ostream& WriteLogLine(std::ostream& out, const VLogRecord& record);

class VProgramLog
{
public:
    // The log of the process, made on first use.
    static VProgramLog& Instance();

    VProgramLog() = default;
    VProgramLog(const VProgramLog&) = delete;
    VProgramLog& operator=(const VProgramLog&) = delete;

    // Sets the file and the threshold; a new file is created holding the byte-order mark, an existing one is
    // left to be appended to. Throws std::filesystem::filesystem_error "exists" when the file system cannot
    // tell whether the path exists.
    void Open(const std::wstring& path, int threshold);
    // Appends the message line by line to the file and the lists; empty lines are dropped. Never throws
    // because of the file: what cannot be written stays in the lists.
    void Write(const VLogRecord& record);
    // Sets the threshold and rebuilds the visible list from every record written so far.
    void SetLevel(int threshold);
    int GetLevel() const { return threshold.load(); }
    std::size_t GetVisibleCount() const;
    // A copy of a visible record; "Log request error" at level 1 for an index outside the list.
    VLogRecord GetVisibleRecord(std::size_t index) const;

private:
    mutable std::mutex mutex;
    std::wstring path;
    std::deque<VLogRecord> visible;
    std::deque<VLogRecord> full;
    std::atomic<int> threshold{LogLevelInfo};
};

VProgramLog& GetProgramLog();

// Opens the log of a program run in the log folder under a name stamped with the start time and the process
// id, after removing the program's logs last written more than 30 days ago. Returns the removed paths, for
// the program to report with WriteRemovedLogs after its start lines.
std::vector<std::wstring> OpenProgramLog(const std::wstring& programName, int threshold);
// One info line "Удален устаревший журнал: <path>" per removed log.
void WriteRemovedLogs(const std::vector<std::wstring>& removedPaths);

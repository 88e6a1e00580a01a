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
//
// The file is held open for appending from the first message after Open, and each message reaches it in one
// write, so that what the program has logged is in the file even if it dies the next moment; a file removed
// meanwhile is made anew at its path. Memory holds only the last records (what the log pane shows); the file keeps
// everything. A message that repeats
// the one before it (same level and text) is written a few times in full, then only counted: the count goes to the
// file as one line when the run ends.

#include <atomic>
#include <cstddef>
#include <deque>
#include <iosfwd>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <span>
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

// Appends lines as WriteLogLine writes them, the text of a time made once for the lines of its millisecond.
class VLogLineWriter
{
public:
    void Add(std::string& out, std::wstring_view text, int level, const VDateTime& time, bool continuation);

private:
    VDateTime timeOfText;
    std::string timeText;
    bool timeKnown = false;
};

// The visible records held in memory: indices from first up to count, count being the number of visible records
// written since the process started (or since the last SetLevel, counting every record at or below the threshold).
struct VLogVisibleRange
{
    std::size_t first = 0;
    std::size_t count = 0;
};

class VProgramLog
{
public:
    // The log of the process, made on first use.
    static VProgramLog& Instance();

    // Records held in memory for the pane, and for the rebuild of its list when the threshold changes.
    static constexpr std::size_t HeldRecords = 10000;
    // Copies of a repeated message written in full before the rest of the run is only counted; a run that
    // never ends still reports its count after this many more copies.
    static constexpr std::size_t RepeatsWritten = 10;
    static constexpr std::size_t RepeatsCounted = 10000;

    VProgramLog() = default;
    ~VProgramLog();
    VProgramLog(const VProgramLog&) = delete;
    VProgramLog& operator=(const VProgramLog&) = delete;

    // Sets the file and the threshold; a new file is created holding the byte-order mark, an existing one is
    // left to be appended to. Throws std::filesystem::filesystem_error "exists" when the file system cannot
    // tell whether the path exists.
    void Open(const std::wstring& path, int threshold);
    // Appends the message line by line to the file and the lists; empty lines are dropped. Never throws
    // because of the file: what cannot be written stays in the lists.
    void Write(const VLogRecord& record);
    // Writes the records in their order as Write writes each, in one write of the file: a writer of a line or two
    // for each of thousands of rows pays for one.
    void Write(std::span<const VLogRecord> records);
    // Sets the threshold and rebuilds the visible list from the records held.
    void SetLevel(int threshold);
    int GetLevel() const { return threshold.load(); }
    // The number of visible records written; the older ones are no longer held once it passes HeldRecords.
    std::size_t GetVisibleCount() const;
    VLogVisibleRange GetVisibleRange() const;
    // A copy of a visible record; "Log request error" at level 1 for an index outside the records held.
    VLogRecord GetVisibleRecord(std::size_t index) const;

private:
    // A repeated message not written: its level, its text and the time of its last copy.
    struct VRepeatRun
    {
        int level = 0;
        std::wstring text;
        VDateTime time;
        std::size_t copies = 0;
        std::size_t counted = 0;
    };

    // Adds the message's lines to the lists and to the text for the file.
    void AddLines(const std::wstring& text, int level, const VDateTime& time, std::string& lines);
    // The line with the count of the copies not written, if any.
    void AddRepeatCount(std::string& lines);
    // The record's lines added to lines, or counted as a repeat of the last record.
    void AddRecord(const VLogRecord& record, std::string& lines);
    void Hold(VLogRecord line);
    // Appends the lines to the file at the path, opening it first when it is not open (or was removed).
    void Append(const std::string& lines);
    void CloseFile();

    mutable std::mutex mutex;
    std::wstring path;
    // The descriptor of the file at the path, -1 until a message is written to it.
    int file = -1;
    // Whether the last write stopped inside a line (the disk was full).
    bool torn = false;
    std::deque<VLogRecord> visible;
    // The last records of the levels the pane can show, whatever the threshold.
    std::deque<VLogRecord> held;
    // Records written by level, for the count of the visible list when the threshold changes.
    std::map<int, std::size_t> written;
    std::size_t visibleCount = 0;
    VRepeatRun repeat;
    VLogLineWriter lineWriter;
    std::atomic<int> threshold{LogLevelInfo};
};

VProgramLog& GetProgramLog();

// Opens the log of a program run in the log folder under a name stamped with the start time and the process
// id, after removing the program's logs last written more than 30 days ago. Returns the removed paths, for
// the program to report with WriteRemovedLogs after its start lines.
std::vector<std::wstring> OpenProgramLog(const std::wstring& programName, int threshold);
// One info line "Удален устаревший журнал: <path>" per removed log.
void WriteRemovedLogs(const std::vector<std::wstring>& removedPaths);

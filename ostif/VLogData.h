#pragma once

// Every log of every program of the suite, read once from the log folder: one Log per log file, one LogRecord
// per message, grouped by the program key of the file name. Records are allocated once and shared by pointer
// between a log's record list, its shown list and the search results.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/time/VDateTime.h"

class VProgressInterface;

// "error", "warning", "info", "debug"; "-" for any other level, the extra level 100 included.
std::wstring GetLogLevelText(int level);

class VLogData
{
public:
    static constexpr int LevelError = 1;
    static constexpr int LevelWarning = 2;
    static constexpr int LevelInfo = 3;
    static constexpr int LevelDebug = 4;
    // The SQL trace lines, written without a level name.
    static constexpr int LevelExtra = 100;
    static constexpr std::size_t GroupCount = 6;

    struct LogRecord
    {
        // The day of the week is not in the line and stays 0.
        VDateTime time;
        // Ordinal within its file over the accepted header lines, from 0.
        std::int32_t index = 0;
        std::int32_t level = LevelExtra;
        // The lines of a message joined by space, CR, LF.
        std::wstring text;
    };
    using RecordPtr = std::shared_ptr<LogRecord>;

    struct Log
    {
        std::wstring key;
        // The text between the brackets of the file name: the start stamp and process id of one run.
        std::wstring name;
        std::vector<RecordPtr> records;
        // The records that pass the level filter, in file order.
        std::vector<RecordPtr> shown;
        // Why the file could not be read, for the user; empty for a log that was read.
        std::wstring readError;
    };
    using LogPtr = std::shared_ptr<Log>;
    using Group = std::vector<LogPtr>;

    struct SearchResult
    {
        std::wstring key;
        std::wstring name;
        RecordPtr record;
    };

    // Told of a line that could not be handled (in practice: memory ran out): the line and the error's text.
    using LineFailureHandler = std::function<void(const std::wstring& line, const std::wstring& caption)>;

    VLogData();

    // Reads the log folder of the suite; run once per program start.
    void Load(VProgressInterface* progress);
    // The same on a given folder. Subfolders are read too; one that cannot be listed is passed over with a
    // warning in the program log. A log file that cannot be read is a log without records that says why.
    void LoadFolder(const std::wstring& folder, VProgressInterface* progress);

    // Rebuilds the shown list of every log from the five level flags.
    void Filter(bool error, bool warning, bool info, bool debug, bool extra);

    // Position in the shown list of the record with that index in the log of that key and name; -1 when the
    // filter hides it or there is no such record.
    std::int64_t FindShownPosition(const std::wstring& key, const std::wstring& name, std::int32_t index) const;

    // Runs the request as a case-insensitive Perl-syntax expression over the text of every record of every
    // log, whatever the filter shows, and replaces the search results. An expression that does not compile
    // throws VSimpleException with the reason; the results are then empty. A record on which the matching
    // exceeds its bound is passed over: the count of such records is the result.
    std::size_t Search(const std::wstring& request, VProgressInterface* progress);

    // Group number of a program key (exact comparison), -1 for any other text.
    static int GetProgramIndex(const std::wstring& key);
    static const std::array<std::wstring, GroupCount>& GetProgramKeys();

    const Group& GetGroup(std::size_t number) const { return groups.at(number); }
    const std::vector<LogPtr>& GetAllLogs() const { return allLogs; }
    const std::vector<SearchResult>& GetSearchResults() const { return searchResults; }
    void ClearSearchResults() { searchResults.clear(); }

    void SetLineFailureHandler(LineFailureHandler handler) { lineFailure = std::move(handler); }

private:
    void ReadLogFile(const std::wstring& path, const std::wstring& fileName);
    // The case-folded texts of all records in the order of allLogs, made at the first plain-word search after
    // loading.
    void PrepareFoldedTexts();

    std::array<Group, GroupCount> groups;
    std::vector<LogPtr> allLogs;
    std::vector<SearchResult> searchResults;
    LineFailureHandler lineFailure;
    // Record i of the walk over allLogs has the bytes [foldedOffsets[i], foldedOffsets[i + 1]) of foldedTexts.
    std::string foldedTexts;
    std::vector<std::size_t> foldedOffsets;
};

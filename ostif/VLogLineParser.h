#pragma once

// The log line format that the program log writes, read back (positions are characters of the prepared line):
//
//   0-22 "YYYY-MM-DD hh:mm:ss.mmm", 23-24 " [", 25-27 level right-aligned, 28 "|", 29-33 level name,
//   34 "]" on the first line of a message or ">" on each further line, 35-36 two blanks, 37- the text.

#include <cstdint>
#include <string>
#include <string_view>

#include "ostif/VLogData.h"

// The line without a leading byte-order mark and without trailing white space (space, tab, LF, VT, FF, CR).
std::wstring_view PrepareLogLine(std::wstring_view line);

// Whether a prepared line is a header or continuation line with a valid time and level. A line that ends
// right after the "]" or ">" (the writer's blanks removed by the preparation) carries an empty text.
bool IsLogLine(std::wstring_view line);

// Turns the lines of one log file, in file order, into the records of its log.
class VLogLineReader
{
public:
    VLogLineReader(VLogData::Log& log, const VLogData::LineFailureHandler& failure);

    // Prepares, checks and takes in one line; rejected and empty lines are passed over.
    void HandleLine(std::wstring_view line);

private:
    void HandlePreparedLine(std::wstring_view line);

    VLogData::Log& log;
    const VLogData::LineFailureHandler& failure;
    // Index of the next header line of the file.
    std::int32_t recordCounter = 0;
};

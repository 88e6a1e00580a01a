#pragma once

// The HTML quality report over several ride files, "Оценка качества файлов": one table row per file with its date,
// car, the summary of each phasing test, the car orientation, the direction and the length of the ride.

#include <string>

#include "baselib/strlib/VTextFileWriter.h"

class VProgressInterface;

class VVerifyReport
{
public:
    // Starts the page that Finish writes to the path.
    explicit VVerifyReport(std::wstring path);

    // Opens the ride file, runs the full calculation of its tests and appends its row, the table head before the
    // first row; nothing is saved into the ride file. False, with the text to show in error, for a ride that does
    // not open or has no speed values; also false, with an empty error and nothing written, when the sink (which
    // may be null) reports cancellation.
    bool AddFile(const std::wstring& rideFile, VProgressInterface* sink, std::wstring& error);
    // Ends the table and the page and writes the file as UTF-8 with a byte-order mark; false when it was not written.
    bool Finish(std::wstring* refusal = nullptr);

private:
    VTextFileWriter writer;
    std::wstring path;
    bool headWritten = false;
};

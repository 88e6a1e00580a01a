#pragma once

// Entering ride files into the database, or updating them there, one after another, with one progress window
// for the whole run: a summary of the errors of all files and the list of the files written.

#include "baselib/progress/VProgressInterface.h"
#include "dblib/dblib/VIBDatabase.h"

#include <boost/shared_ptr.hpp>

#include <set>
#include <string>
#include <vector>

class VFileName;

// The data kind code that asks for the kinds whose data changed since they were written.
inline constexpr int ChangedDataKinds = 22;

// The name of a data kind in log lines; "???" for a code without one.
std::wstring GetDataKindName(int kind);

// Writes the files in order (main-way files through WriteMainWayRideToDatabase, station-way files through
// WriteStationWayDataToDatabase) and returns the summary: for each file with errors its number from 1, ": ", its
// name, "\n" and the errors; a file that fails is told there and the next one goes on. A cancel stops the run.
// written gets the files whose writing was committed whole (a station-way file) or with no step failed (a
// main-way file); the progress line counts them and the files that failed. The progress window comes from
// createProgress (none when it is empty or gives none). With notices given, what the files' steps stored but left
// out (a curve without its plan element) is added there in the same form as the errors, for the user to hear of
// it beside them.
std::wstring WriteRideToDatabase(boost::shared_ptr<VIBDatabase> database, const std::vector<VFileName>& files,
                                 bool station, bool update, const std::set<int>& kinds, std::vector<VFileName>& written,
                                 const VProgressFactory& createProgress, std::wstring* notices = nullptr);

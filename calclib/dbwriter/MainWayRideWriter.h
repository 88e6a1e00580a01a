#pragma once

// Writing one main-way ride file into the database: registration in msr_trail, then one table writer per
// group of result tables for the chosen data kinds, each step in a transaction of its own.

#include "calclib/dbwriter/VTableWriterFrame.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <set>
#include <string>

class VFileName;
class VIBDatabase;
class VProgressInterface;

// One step of the main-way writer: the data kind that enables it (-1: every ride), its log text (followed by
// the file name), its table writer (empty while the writer of that group is not part of the library) and the
// prefix of its error texts.
struct VMainWayStep
{
    int kind;
    const wchar_t* logText;
    VTableWriterFunction writer;
    const wchar_t* errorPrefix;
};

// The steps in their order.
const std::vector<VMainWayStep>& GetMainWaySteps();

// Empty when every step succeeded; otherwise the errors of the steps, each with its step's prefix and followed by
// "\n\n"; OperationCanceledMarker or "Операция прервана" after a cancel. A step that stored its rows but left
// something out, or found no data of its kind in the ride, is no failure: its notice is an information line of the
// program log and, with notices given, is added there with its step's prefix and followed by "\n\n", for the user.
// written is true only when the run reached its final commit and no step failed. A step that fails is rolled back:
// the table keeps its old rows.
std::wstring WriteMainWayRideToDatabase(const VFileName& file, boost::shared_ptr<VIBDatabase> database,
                                        VProgressInterface* progress, bool update, const std::set<int>& kinds,
                                        bool& written, std::wstring* notices = nullptr);

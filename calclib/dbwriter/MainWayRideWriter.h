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

// Empty when every step succeeded; otherwise the errors of the steps and the notices of the steps that stored
// their rows but left something out, each with its step's prefix and followed by "\n\n"; OperationCanceledMarker
// or "Операция прервана" after a cancel. written is true only when the run reached its final commit and no step
// failed (a notice is no failure). A step that fails is rolled back: the table keeps its old rows.
std::wstring WriteMainWayRideToDatabase(const VFileName& file, boost::shared_ptr<VIBDatabase> database,
                                        VProgressInterface* progress, bool update, const std::set<int>& kinds,
                                        bool& written);

#pragma once

// The rail gaps of the PPR gap meter for the outside system of Радиоавионика: one CSV file per ride, named by the
// ride's session identifier, without a header, ";" between fields and CR LF after each row. A row gives the system
// coordinate of the measuring complex at the gap, the way coordinate (kilometre, whole metres, millimetres), the
// rail (0 left, 1 right) and the gap in mm; the gaps excluded from evaluation have no row.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "baselib/folders/VFileName.h"

class VDataSet;
class VProgressInterface;
class VZazorList;
class wxWindow;

// What the rows of one ride are written with, and the counters of its gaps.
struct VRaGapExport
{
    std::ostream& out;
    VDataSet& ride;
    VProgressInterface& progress;
    std::uint64_t total = 0;   // records of the gap lists that loaded
    std::uint64_t added = 0;   // rows written
    std::uint64_t counter = 1; // the running number of the gap being handled
    unsigned shift = 0;        // the gap bar counts counter >> shift
    std::uint64_t range = 0;   // total >> shift, at most 1000
};

// The rows of the list (side -1 left, 1 right) with the progress of line 0; ABS_COORD, APRINFO and RA_SYSCOORD of
// the ride must be loaded.
void ExportGapList(const VZazorList& list, std::int32_t side, VRaGapExport& context);

// The CSV file of each ride in the folder (created when missing, its last level only). A ride that cannot be opened
// or lacks a needed parameter gets an error box over the parent and is skipped, a ride whose export throws is
// logged and skipped, and the closing line counts and names them; a CSV file that cannot be written is logged and
// ends the export. Line 1 of the progress counts the files.
void ExportPprGapsForRa(const std::vector<VFileName>& files, const std::wstring& folder, VProgressInterface& progress,
                        wxWindow* parent);

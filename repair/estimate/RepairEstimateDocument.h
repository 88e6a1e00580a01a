#pragma once

// The estimate document of a repair: the complete record of one evaluation as a tag tree, with the repaired range
// and the evaluation options, the oversteps, the kilometre grades and the tape pictures of the ride after the repair
// (prefix "grkfpo"), and its curves with their elements, pickets and wear sections (prefix "ctrfpo"). It goes to an
// HTML page in the report folder and into the ride file after the repair as its REPAIR_ESTIMATION, from which the
// SDMI export reads it: the key names, value kinds and the numbering of the rows are a stored format.
//
// Keys: top-level keys are fixed texts; a row field is "section.row.field" with rows numbered from 0 in every
// section; a tape picture is "grkfpo.tapedup.<km>"; every section ends with "section.recCount", written also for an
// empty section.

#include <cstdint>
#include <memory>
#include <string>

#include "baselib/folders/VFileName.h"

class VDataSet;
class VRepairArea;
class VTagTree;

// What the document reads of the calculation options ("Оценка ремонтов").
struct VRepairDocumentOptions
{
    // REPAIR_GEOMETRY_AFTER_REPAIR is "Да".
    bool recalculate = true;
    // ENABLE_REPAIR_2888 is "Да".
    bool enable2888 = true;
    // REPAIR_COORD_DELTA as an integer.
    std::int64_t coordDelta = 100;

    // The options as they stand; a missing option key raises the option set's error.
    static VRepairDocumentOptions FromSettings();
};

struct VRepairDocumentInput
{
    // The ride after the repair, evaluated: its coordinates, a-priori data, curve marking and overstep corrections
    // loaded.
    std::shared_ptr<VDataSet> ride;
    // The evaluated area of that ride: its range, and the oversteps and tape pictures of its re-decoding (empty
    // when it was not re-decoded). The document takes the pictures over: the list is empty afterwards.
    VRepairArea& area;
    VRepairDocumentOptions options;
};

// Builds the document from empty. Exceptions of the row writers (the export option set not initialised, a curve
// without speed areas) pass through and leave the rows written so far.
void WriteRepairEstimateDocument(VTagTree& document, VRepairDocumentInput& input);

// The page of the document in the report folder: the ride file's name with "_repair_estimate.html" in place of its
// extension (appended to a name without a dot).
VFileName RepairEstimatePageName(const VFileName& reportFolder, const std::wstring& rideFile);
// Writes the page titled "Оценка ремонта", replacing an earlier one. The empty text when written, else the reason.
std::wstring WriteRepairEstimateHtml(const VTagTree& document, const VFileName& reportFolder, const VDataSet& ride);

// Stores the document in the ride file as its REPAIR_ESTIMATION, with the other changed parameters of the ride; the
// file ends up open for reading. The empty text when stored, else the reason.
std::wstring StoreRepairEstimateInRide(const VTagTree& document, VDataSet& ride);

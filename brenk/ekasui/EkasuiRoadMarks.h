#pragma once

// The road of the rows that EKASUI packages stored before the road column (EkasuiImportStructure.h) existed: such a
// row has a source id (bpd_id, 0 is a GORS package's) and no road (ekasui_road_id NULL), and an update of any road
// would otherwise have to guess whose it is. It is given the road that stored it where the database tells it: when
// the stored EKASUI versions (SRV_EKASUI) name one road only, every such row is that road's; otherwise a row whose
// start lies in the distance sections of one road (of the latest distance period of its way) is that road's. The
// rest stay without a road: an update deletes them only on the way of its own row (VEkasuiRoadRows::ByIds).
//
// The marking runs whenever such rows remain, not only right after the columns are added: the server cannot use a
// column in the transaction that adds it, and a kill between the two leaves the rows for the next import. It runs in one
// transaction that it ends, committed whole or leaving every row as it was, and run again it marks nothing more.

#include "brenk/passport/StructureLook.h"

#include <cstdint>
#include <string>
#include <vector>

class VIBDatabase;
struct VIBTransaction;

struct VEkasuiRoadMarks
{
    // The rows of source ids without a road that the run found, and those it gave their road.
    std::uint64_t found = 0;
    std::uint64_t marked = 0;
    // Why none could be marked (the program log has the server's own text); empty when the marking ran.
    std::wstring failure;
};

// Marks the rows in every table of the road column; the tables must have it. They are counted first in a read-only
// transaction, and only where some are found marked in a transaction of their own (waiting at most
// EkasuiStructureLockWaitSeconds for a lock), committed with the marks or rolled back without any: a database whose
// rows are all marked, as every import but those right after the column came finds it, is asked for no write. Throws
// only when the rows cannot even be counted.
VEkasuiRoadMarks MarkEkasuiRoadRows(VIBDatabase& database);
// The same, counted first in the caller's transaction of any kind (the look at the structure), which is ended here.
VEkasuiRoadMarks MarkEkasuiRoadRows(VIBDatabase& database, VIBTransaction& look);

// The looks that find such rows in the tables (of EkasuiRoadColumnTables, in any letter case; none for none), to be
// counted with the other looks at the structure (StructureLook.h) in one query, which the server refuses to compile
// where a table lacks the column.
std::vector<VStructureLook> EkasuiUnmarkedRoadRowsLooks(const std::vector<std::string>& tables);

// The sentence that tells the user what the marking did; empty when it found no row.
std::wstring EkasuiRoadMarksText(const VEkasuiRoadMarks& marks);

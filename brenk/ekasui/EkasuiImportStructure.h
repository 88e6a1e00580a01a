#pragma once

// What the EKASUI imports need of the database beyond what the earlier releases made: the road column
// (ekasui_road_id, a foreign key to ADM_ROAD that a road's removal sets to NULL) in every passport table that
// several roads' packages write, so that a road's package deletes only the rows that it stored, and the index of
// the source id (bpd_id) in every table that has one, by which an update finds the stored rows of its ids. Both as
// sql/create.sql makes them. A database made before them is brought to them once, before the imports start: all of
// it in one transaction of its own, which either commits whole or leaves the database as it was (a kill or a power
// cut during it included: the server rolls the transaction back). An entity file whose table still lacks the road
// column is not imported at all, rather than by the rule of distance sections that cannot tell the roads apart on a
// direction without sections.

#include "brenk/ekasui/EkasuiRoadColumns.h"
#include "brenk/passport/StructureLook.h"

#include <set>
#include <string>
#include <vector>

class VIBDatabase;
struct VIBTransaction;

// What the database lacks of them.
struct VEkasuiStructureGap
{
    std::vector<std::string> roadColumns;
    std::vector<std::string> sourceIndexes;

    bool Empty() const { return roadColumns.empty() && sourceIndexes.empty(); }
};

VEkasuiStructureGap FindEkasuiStructureGap(VIBDatabase& database, VIBTransaction& transaction);

// Brings the database to what the imports need when it lacks any of it, in a transaction of its own started and
// ended here, then gives the rows stored before the road column their road where they have none
// (MarkEkasuiRoadRows: counted in the look's transaction when nothing was missing, else after the changes are
// committed, as the server uses a new column only then). The look is read-only: a structure found whole, with no row
// to mark, costs no write of the server's disk. The line that tells the user what was done, or why it could not
// be and what is missing (which the program log has too); empty when nothing was missing and no row was marked.
// Throws only when the structure cannot even be read.
std::wstring BringUpEkasuiImportStructure(VIBDatabase& database);
// The same, adding to marked (upper case) every table that must have the road column when the structure was whole
// or has been brought up: the run's importers then ask no more about them (TableWithoutRoadColumn).
std::wstring BringUpEkasuiImportStructure(VIBDatabase& database, std::set<std::string>& marked);

// What the bring-up looks for (StructureLook.h): a row while a road column or a source id index is missing.
VStructureLook EkasuiImportStructureLook();
// Whether the structure is whole, no row of the tables written (those of the road column whose rows the run gives
// their road and deletes by it) waits for its road and no look of the others finds a row, asked in the caller's
// transaction, which goes on: a database brought up already, as every import after the first finds it, then needs no
// transaction of the bring-ups' own. The rows of the other tables left without their road wait for a run that
// writes them: nothing of this run reads them by their road. All of it is one query. True adds to marked what
// BringUpEkasuiImportStructure adds to it. A query the server refuses (a table without the road column) tells false;
// a connection lost throws.
bool EkasuiImportStructureBroughtUp(VIBDatabase& database, VIBTransaction& transaction,
                                    const std::vector<VStructureLook>& others, const std::vector<std::string>& written,
                                    std::set<std::string>& marked);

// The first of the tables (in any letter case) that must have the road column and lack it in this database, in lower
// case; empty when none does. The tables of marked (upper case) are known to have it and are not asked about; those
// found to have it are added.
std::string TableWithoutRoadColumn(VIBDatabase& database, VIBTransaction& transaction,
                                   const std::vector<std::string>& tables, std::set<std::string>& marked);

#pragma once

// The administrative units below the track distances of one road from the GORS XML export: ПЧУ (kv_podr.xml rows of
// H_ID_TYPE "1") into ADM_PCHU, ПД ("4") into ADM_PD, ПДБ ("3") into ADM_PDB, and the kilometre sections of the ПДБ
// on the main ways of kv_putgl.xml into TPL_PDB_SECTION under each way's current period. Every unit is looked up
// under the chosen road only. A unit that the database holds keeps its row, and with it the units and sections
// under it; it takes its head's name from the file. A section only grows, to the hull of its rows on the way.
// Units that the file no longer names stay (the table pages remove them). A second run over the same files
// therefore changes nothing. Every value of the files is bound to its statement.

#include <boost/shared_ptr.hpp>

#include <string>

class VIBDatabase;
class VProgressInterface;
struct VIBTransaction;

struct VGorsAdminSectionsResult
{
    // Rows of kv_podr.xml that made or updated a unit, and sections made or widened.
    int unitsMade = 0;
    int unitsUpdated = 0;
    int sectionsMade = 0;
    int sectionsWidened = 0;
    // Rows passed over: a distance, parent unit or way not found (no line in the log; a parent's code with a
    // character that the connection's code page lacks names none), or a row without one of its codes or with a
    // number that is none (an error line in the log).
    int rowsPassed = 0;
    // Rows whose statements the database refused, and rows whose code or head's name has a character that the
    // connection's code page lacks (an error line each); the next row goes on.
    int rowsFailed = 0;
};

// Loads the units of the road ("CODE - NAME" as ADM_ROAD gives it) from the export folder in the caller's
// transaction, neither committing nor rolling back. A missing kv_podr.xml is logged and writes nothing; a missing
// kv_putgl.xml is logged and leaves the ПДБ without sections. A file that is no well-formed XML throws the
// reader's parse error before anything of it is written; a road that is not in the database throws too.
// The progress may be null; once it is cancelled (the program asked to end) the load ends at its next row with
// VImportStopped, and the caller takes back what it wrote.
VGorsAdminSectionsResult LoadGorsAdminSections(const boost::shared_ptr<VIBDatabase>& database,
                                               VIBTransaction& transaction, const std::wstring& folder,
                                               const std::wstring& roadText, VProgressInterface* progress);

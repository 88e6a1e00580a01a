#pragma once

// The table of the ways that the imports keep until their ends (SRV_WAY_HOLD, VImportHold.h), which a database of the
// last release lacks: it is made once, before an import starts, beside the other bring-ups of the imports, in a
// transaction of its own. Where another program keeps the catalogue meanwhile and the server refuses it, the imports
// keep no ways, as on that release, and the next import tries again.

#include "brenk/passport/StructureLook.h"

#include <string>

class VIBDatabase;

// The bring-up's look (StructureLook.h): a row while the table is missing.
VStructureLook ImportHoldTableLook();
// The line that tells the user what was done, or why it could not be (which the program log has too); empty when the
// table was there.
std::wstring BringUpImportHoldTable(VIBDatabase& database);
// Whether the database holds the table, asked once a program run and database (a bring-up of the program notes the
// table it made).
bool ImportHoldTableStored(VIBDatabase& database);

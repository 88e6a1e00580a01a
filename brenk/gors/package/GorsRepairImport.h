#pragma once

// The importer of the repair projects (package REM): one REPAIR_PROJECT row per repair, a section of a way with
// its repair type and date, keyed by the way's ADM_WAY id. A row of a stored project's key (its way, date and start)
// updates the project that an import wrote, which keeps its id and the speeds, curves and marks that users added
// under it; a project that a user made or that has an evaluation is kept whole, and a row of its key adds nothing
// beside it. Clearing before the import then removes the projects that an import wrote on the way, that the package
// no longer gives (those on the stretches of other roads stay), once the package is read whole. A refused row keeps
// the projects that it may have been for: that of its key, or with clearing all that its readable date and start
// allow.

#include "brenk/gors/package/VGorsImportRun.h"

const VGorsImporter& GorsRepairImporter();

#pragma once

// The importer of the repair projects (package REM): one REPAIR_PROJECT row per repair, a section of a way with
// its repair type and date, keyed by the way's ADM_WAY id. Clearing before the import replaces a way's projects
// with the package's (those on the stretches of other roads stay), but a project that has a stored evaluation is
// kept whole: a package row of the same way, date and start adds nothing beside it.

#include "brenk/gors/package/VGorsImportRun.h"

const VGorsImporter& GorsRepairImporter();

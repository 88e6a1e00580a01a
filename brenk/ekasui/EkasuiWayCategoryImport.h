#pragma once

// The EKASUI importers of the way categories (CAT.xml into APR_WAYCAT) and of the way classes (FRAGS.xml into
// APR_WAYCLASS, entity "class"): sections of a way with the number of the file as it stands.

#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/ekasui/EkasuiImporters.h"

const VEkasuiEntity& WayCategoryEntity();
const VEkasuiEntity& WayClassEntity();

// The records of the driver, on their lines of the entity list (EkasuiImporters()).
extern const VEkasuiImporter WayCategoryImporter;
extern const VEkasuiImporter WayClassImporter;

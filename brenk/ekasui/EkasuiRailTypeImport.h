#pragma once

// The EKASUI importers of the rail fastening types (SCR.xml into APR_RAILS_BRACE) and of the rail types (RLT.xml
// into APR_RAILS_SECTIONS): sections of a way whose TYPE code the importer translates into the id of the suite's
// enumeration by its fixed table.

#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/ekasui/EkasuiImporters.h"

const VEkasuiEntity& RailsBraceEntity();
const VEkasuiEntity& RailsSectionsEntity();

// The records of the driver, on their lines of the entity list (EkasuiImporters()).
extern const VEkasuiImporter RailsBraceImporter;
extern const VEkasuiImporter RailsSectionsImporter;

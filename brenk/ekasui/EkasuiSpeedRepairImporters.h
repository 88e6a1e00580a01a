#pragma once

// The EKASUI importers of speeds and repairs, each the frame's settings: the permitted speeds of a way's sections
// (VUS.xml) under its current period, with the speeds of five train kinds beside them under the way's current
// period of each kind; the temporary speed restrictions (WRN.xml) under a period of the restriction's own dates;
// and the repairs (REM.xml) bound to their way, a full package replacing only the imported repairs of its ways
// that have no evaluation.

#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/ekasui/EkasuiImporters.h"

const VEkasuiEntity& SpeedEntity();
const VEkasuiEntity& TempSpeedEntity();
const VEkasuiEntity& RepairEntity();

extern const VEkasuiImporter SpeedImporter;
extern const VEkasuiImporter TempSpeedImporter;
extern const VEkasuiImporter RepairImporter;

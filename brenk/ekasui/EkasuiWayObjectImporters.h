#pragma once

// The EKASUI importers of what lies on a way, each the frame's settings: the sections of deformed subgrade
// (DZP.xml), the EKASUI identifiers of the ways (WAY.xml, one row per way keyed by its ADM_WAY id with the road),
// the satellite reference points (GNSS.xml, the metre to the hundredth, a bad height kept as NULL) and the
// artificial structures (ISSOEXT.xml: bridges and overpasses, tunnels and level crossings into three tables by
// their TYPE).

#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/ekasui/EkasuiImporters.h"

const VEkasuiEntity& SubgradeEntity();
const VEkasuiEntity& EkasuiCodeEntity();
const VEkasuiEntity& GnssEntity();
const VEkasuiEntity& StructureEntity();

// The records of the driver, one per importer above, on their lines of the entity list (EkasuiImporters()).
extern const VEkasuiImporter SubgradeImporter;
extern const VEkasuiImporter EkasuiCodeImporter;
extern const VEkasuiImporter GnssImporter;
extern const VEkasuiImporter StructureImporter;

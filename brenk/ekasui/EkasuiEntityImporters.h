#pragma once

// The EKASUI entity importers that the frame runs whole, each its settings: bolt-hole diameters (NAKL.xml, every
// TYPE but "2"), expansion devices (UPSEXT.xml), sleeper types (GB.xml), insulated joints (ISO.xml), sections with
// the left alignment rail (LRR.xml) and continuous welded track (NAKL.xml, TYPE "2", one row per rail side).

#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/ekasui/EkasuiImporters.h"

const VEkasuiEntity& BoltslotEntity();
const VEkasuiEntity& ChamferedJointEntity();
const VEkasuiEntity& CrosstieEntity();
const VEkasuiEntity& InsulatedJointEntity();
const VEkasuiEntity& LeftSideEntity();
const VEkasuiEntity& LongRailEntity();

// The records of the driver, one per importer above, on their lines of the entity list (EkasuiImporters()).
extern const VEkasuiImporter BoltslotImporter;
extern const VEkasuiImporter ChamferedJointImporter;
extern const VEkasuiImporter CrosstieImporter;
extern const VEkasuiImporter InsulatedJointImporter;
extern const VEkasuiImporter LeftSideImporter;
extern const VEkasuiImporter LongRailImporter;

#pragma once

// The importers of the section attributes: each package row names a way, a kilometre range and at most one
// attribute of it, written into one APR_ table under the way's current period of that table: bolt-hole diameters
// and long rails (both from package NAKL, told apart by the type 2 of a long rail), sleeper types (GB), the left
// alignment rail (LRR), fastening types (SCR), rail types (RLT) and way categories (CAT).

#include "brenk/gors/package/VGorsImportRun.h"

const VGorsImporter& GorsCrosstieImporter();
const VGorsImporter& GorsLeftSideImporter();
const VGorsImporter& GorsWayCategoryImporter();
const VGorsImporter& GorsRailsBraceImporter();
const VGorsImporter& GorsBoltslotImporter();
const VGorsImporter& GorsLongRailsImporter();
const VGorsImporter& GorsRailsSectionsImporter();

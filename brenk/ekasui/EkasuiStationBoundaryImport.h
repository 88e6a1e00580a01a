#pragma once

// The station boundaries of the EKASUI passport (STANKM.xml and STR.xml into TPL_STATION_SECTION, stations missing
// from ADM_STATION created): STANKM.xml gives each station's axis on a direction, the switches of STR.xml give the
// station's extent on each way of it, from its first to its last switch (switches marked deleted left out). A
// station with a single switch on a way gets the switch and its mirror image about the axis, stored after all
// station rows. The station code is the parsed number of CODE (ST_KOD of the switches). A full import empties a
// way's current period once the first valid boundary of it is stored; an update package puts each boundary in
// place of the stored one of its STANKMID on that way. Opening and end are the entity frame's; the whole run is
// one transaction.

#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/ekasui/EkasuiImporters.h"

class VEkasuiImportContext;

const VEkasuiEntity& StationBoundaryEntity();

// Imports STANKM.xml and STR.xml of the context's package in the transaction, which it commits at its end. Throws
// what the database throws outside the inserts and deletes.
void ImportEkasuiStationBoundaries(VEkasuiImportContext& context, VIBTransaction& transaction);

extern const VEkasuiImporter StationBoundaryImporter;

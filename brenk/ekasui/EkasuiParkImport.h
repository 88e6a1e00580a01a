#pragma once

// The station import of a road, the last importer of the run: the parks of the stations from UP.xml (every
// station of the road also offered a park "00" that takes the ways of a station without parks), the station ways
// from WAY.xml, each attached to its park through the map of the road's parks read after the park stage, then the
// objects on the station ways (EkasuiStationObjectImport.h). One worker, one transaction and one audit writer
// (entity "park") for all its stages; each stage tells the driver its phase, so that the driver's status line
// names it. Parks and ways are never deleted or updated: an update package only leaves out its rows marked
// deleted, and a park or way that the database holds already is refused by its unique key (audited). A missing,
// unloadable or unknown-road UP.xml, or an unloadable or unknown-road WAY.xml, ends the run.

#include "brenk/ekasui/EkasuiImporters.h"

class VEkasuiImportContext;
struct VIBTransaction;

// The run in the worker's transaction, which it commits. Refuses the main-ways-only filter ("MAIN_ONLY"), under
// which the driver never starts it. Throws what the database throws outside the row steps.
void ImportPark(VEkasuiImportContext& context, VIBTransaction& transaction);

extern const VEkasuiImporter ParkImporter;

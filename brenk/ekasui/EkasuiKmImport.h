#pragma once

// The EKASUI non-standard kilometres (KM.xml) into TPL_NST_KM under the current period of each way, run by the
// entity frame. A full import switches the table's coordinate trigger off for its rows (the driver recomputes the
// cached starts after the next importer) and on again at its end, whatever ends it.

#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/ekasui/EkasuiImporters.h"

const VEkasuiEntity& KmEntity();

// The driver's record, on line 0 of the entity list; the first importer of the run.
extern const VEkasuiImporter KmImporter;

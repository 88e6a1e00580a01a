#pragma once

// The curves of the EKASUI passport (CURVES.xml into APR_EKASUI_CURVE): a curve names its way by the EKASUI way
// identifier (ASSETNUM), found among the ADM_EKASUI_CODE rows of the import road, and is stored with that row's id;
// the table has no periods. A full import replaces the curves of each identifier of its file once a valid curve of
// it has been read (the curves of other ways and roads stay); an update package deletes and replaces curves by
// their text identifier (CURVEID). Opening and end are the entity frame's.

#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/ekasui/EkasuiImporters.h"

const VEkasuiEntity& CurveEntity();

// Imports CURVES.xml of the context's package in the transaction, which it commits at its end. Throws what the
// database throws outside the row steps.
void ImportEkasuiCurves(VEkasuiEntityContext& context, VIBTransaction& transaction);

extern const VEkasuiImporter CurveImporter;

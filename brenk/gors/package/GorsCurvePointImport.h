#pragma once

// The importer of the break points of the passport curves (package PLAN): one APR_CRV_POINTS row per point of the
// plan (type 0: wear, alignment and gauge) or of the level (type 1), keyed by the way's ADM_WAY id. A point that
// the way already has at the same place and of the same type is replaced, so that a package imported again does
// not double its points.

#include "brenk/gors/package/VGorsImportRun.h"

const VGorsImporter& GorsCurvePointImporter();

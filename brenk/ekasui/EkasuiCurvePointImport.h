#pragma once

// The break points of the EKASUI passport's curves (PLAN.xml into APR_CRV_POINTS): rows of their way without
// periods, the way found or made by the driver's way resolution, a full import emptying each way of its file once.
// A row carries its kilometre and metre, its point type (any whole number) and optional wear, radius, gauge and
// cross level; an optional value that does not parse is NULL without a message, a point type that does not parse
// rejects the row with a program-log line alone.

#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/ekasui/EkasuiImporters.h"

const VEkasuiEntity& CurvePointEntity();

extern const VEkasuiImporter CurvePointImporter;

#pragma once

// The comparison function of the non-standard kilometres: KM.xml of the comparator's folder against TPL_NST_KM of
// the current periods of the file's road, on a connection of its own, way by way; every disagreement goes to the
// comparator's differences. Failures (no file, a file that does not load, no connection, an unknown road) are
// logged and end it with no difference.

#include "brenk/ekasui/compare/VEKASUI_Comparator.h"

void CompareNstKm(VEKASUI_Comparator& comparator, VEKASUI_Comparator::VWorkerSlot& slot, std::stop_token stop);

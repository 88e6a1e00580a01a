#pragma once

// The importer of the switches (package STR): one TPL_SWITCH row per switch in the current period of its way,
// with the side of its branch, its orientation, the point object kind that these two make, its frog mark, its
// place and its number.

#include "brenk/gors/package/VGorsImportRun.h"

const VGorsImporter& GorsSwitchImporter();

#pragma once

// The importer of the permitted speeds (package VUS): each speed section becomes one APR_SPEED row (passenger,
// freight and empty freight trains) in the way's current period, and one APR_SPEED_TR row for each high-speed
// train type that the section names, in the way's current period of that train type. A section that starts on
// another road's stretch of its way is stored beside that road's rows with a warning, as a category is.

#include "brenk/gors/package/VGorsImportRun.h"

const VGorsImporter& GorsSpeedImporter();

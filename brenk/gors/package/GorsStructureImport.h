#pragma once

// The artificial structures of a GORS package (package ISSOEXT) as sections of the ways under each way's current
// period of the target: bridges and bridge-like structures (TYPE 0, 1, 2, 4, 6) into BLD_BRIDGE_SECTION, tunnels
// (3) into BLD_TUNNEL_SECTION, level crossings (5) into APR_CROSSINGS; a row of any other TYPE is left out without a
// message. Kind, name and point-object type are fixed per target.

#include "brenk/gors/package/VGorsImportRun.h"

const VGorsImporter& GorsStructureImporter();

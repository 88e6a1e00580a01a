#pragma once

// The switches of a package (STR.xml) under the current switch period of their ways: the side from OTB, the
// switch direction and display type from POSH and the side, the cross mark, kilometre, metre (whole) and number.
// A position other than 1 and 2 is stored as undefined (direction 0, display type 100) with a warning.

#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/ekasui/EkasuiImporters.h"

const VEkasuiEntity& SwitchEntity();

// The driver's record of the switch import, on the line "Стрелки".
extern const VEkasuiImporter SwitchImporter;

#pragma once

// The EKASUI importer of the RFID tags (RFID.xml into APR_RFID): one tag per row at a kilometre and a metre with
// two decimals, its identifier (ID) stored as the tag's name.

#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/ekasui/EkasuiImporters.h"

const VEkasuiEntity& RfidEntity();

// The record of the driver, on its line of the entity list (EkasuiImporters()).
extern const VEkasuiImporter RfidImporter;

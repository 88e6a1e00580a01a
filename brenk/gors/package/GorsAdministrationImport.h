#pragma once

// The administrative structure of a GORS package's road: the units (package PODR: distances ИЧ and ПЧ, ПЧУ under a
// distance, ПД under a ПЧУ, ПДБ under a ПД) into ADM_DISTANTION, ADM_PCHU, ADM_PD and ADM_PDB, every distance under
// the road's NOD "По умолчанию" (made when the road has none), and their boundaries on the ways (package PODRGR)
// into TPL_DIST_SECTION, TPL_PCHU_SECTION, TPL_PD_SECTION and TPL_PDB_SECTION under each way's current period.
// Both packages are read and checked whole before anything is written. A full import replaces the road's whole
// structure (only when the package holds units to write) in one transaction, so that a run cut short leaves the old
// structure and never none; a partial one merges into it, a unit that the database
// already holds keeping its row and getting its new sections in place of those of the same period. Only the
// boundaries are filtered by direction and mode.

#include "brenk/gors/package/VGorsImportRun.h"

const VGorsImporter& GorsAdministrationImporter();

#pragma once

// The check sections of the EKASUI passport (CTRLUCH.xml into APR_CHECK_SECTIONS under the ways' current periods):
// the bounds and the gauge and cross-level means and deviations, which every row carries, and 24 further
// statistics that a row may carry. A rejected bound or required statistic skips the row; a rejected further
// statistic is reported and stored as NULL, one that the row lacks is NULL without a report.

#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/ekasui/EkasuiImporters.h"

const VEkasuiEntity& CheckSectionEntity();

extern const VEkasuiImporter CheckSectionImporter;

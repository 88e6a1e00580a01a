#pragma once

// The EKASUI level norms from the plan points (PLAN.xml, TYPE "1") into APR_NORMA_LEVEL under the current period
// of each way, run by the entity frame: the points of a way (kilometre, metre and level rounded to a whole
// number) sorted by their position and paired, two consecutive points of level 6 making a norm 3, two of level -6
// a norm 2; a point that breaks an open norm is noted and opens none. Full imports only.

#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/ekasui/EkasuiImporters.h"

const VEkasuiEntity& NormaLevelEntity();

// The way's points (level, km, m) in file order to its norms, with the notes of broken ones.
VEkasuiPairing PairLevelPoints(const std::wstring& key, std::vector<std::vector<VPassportValue>>& points);

// The driver's record, the second on line 21 of the entity list (after the curve break points of the same file).
extern const VEkasuiImporter NormaLevelImporter;

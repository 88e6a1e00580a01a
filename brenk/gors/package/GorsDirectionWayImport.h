#pragma once

// The first two importers of a GORS package: the directions (package UP) into ADM_DIRECTION and the ways
// (package WAY) into ADM_WAY, the keys by which every later importer finds its rows' way. They have no periods;
// the directions are filtered by the kind of their own rows, the ways by the kind of their direction in the
// database. A direction of the package updates the stored one of its code and a way that the package gives again
// keeps its row, each counted as taken: both keep their ids, and with them the repairs, codes, speed projects and
// rides that users made on the ways. With "Очищать направления-пути перед импортом" the stored ways of the
// package's road that a direction given whole no longer has are left to the driver, which removes them only after
// its question; a
// refused row (by a check of its text or by the database) keeps its direction, or its direction's ways, as they
// were, and the run counts it among the rows kept.

#include "brenk/gors/package/VGorsImportRun.h"

#include <cstdint>
#include <string>

// The kind of a direction by its package TYPE ("Направление", "Станция", "Парк" in any letter case; -1 else).
std::int32_t GorsDirectionType(const std::wstring& type);

const VGorsImporter& GorsDirectionImporter();
const VGorsImporter& GorsWayImporter();

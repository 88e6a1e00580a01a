#pragma once

// The first two importers of a GORS package: the directions (package UP) into ADM_DIRECTION and the ways
// (package WAY) into ADM_WAY, the keys by which every later importer finds its rows' way. They have no periods;
// the directions are filtered by the kind of their own rows, the ways by the kind of their direction in the
// database. With "Очищать направления-пути перед импортом" a direction of the package replaces the one of its code
// (and so its ways and their data), and the ways of a direction of the package replace its ways, each with the
// first row of it that the database accepts: directions and ways of other roads stay, and a stored direction whose
// every row is refused stays with its ways and their data.

#include "brenk/gors/package/VGorsImportRun.h"

#include <cstdint>
#include <string>

// The kind of a direction by its package TYPE ("Направление", "Станция", "Парк" in any letter case; -1 else).
std::int32_t GorsDirectionType(const std::wstring& type);

const VGorsImporter& GorsDirectionImporter();
const VGorsImporter& GorsWayImporter();

#pragma once

// The rows of an entity that follows the importer frame whole, described as data: the data table, its columns
// with the package attribute and the parse rule of each, and the words of the count line. Each row is filtered by
// direction and mode, every value is parsed and checked before the way's period is looked up (so that clearing
// never takes a way's rows for a row that is then rejected), and the row is inserted under the way's current
// period with every value bound.

#include "brenk/gors/package/VGorsImportRun.h"
#include "brenk/passport/PassportColumn.h"
#include "dblib/dblib/VIBStatement.h"

#include <string>
#include <vector>

// The columns and their parse rules are those of every table-driven passport import (PassportColumn.h).
using VGorsValue = VPassportValue;
using VGorsValueKind = VPassportValueKind;
using VGorsColumn = VPassportColumn;

struct VGorsEntity
{
    // The data table or a train-type marker (brenk/passport/PassportPeriods.h).
    std::string table;
    std::vector<VGorsColumn> columns;
    // The count line's words ("категорий пути").
    std::wstring countWords;
    // The columns of the row's kilometre and metre that a refused insert reports, when the entity has them.
    std::string positionKm{};
    std::string positionM{};
    // The rows of the package that the entity takes, when it shares its package with another; all when none. The
    // others are passed over silently.
    bool (*takes)(const VBpdPackageReader& row) = nullptr;
};

// Walks the rows of an opened run and finishes it.
void ImportGorsEntity(VGorsImportRun& run, const VGorsEntity& entity);
// Whether the row's values pass the checks of ImportGorsEntity as far as the row alone tells (every value parses; a
// text's length for its column is the database's): for the importer's record (VGorsImporter::tries).
bool GorsEntityTriesRow(const VBpdPackageReader& row, const VGorsEntity& entity);

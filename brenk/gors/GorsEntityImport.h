#pragma once

// The rows of an entity that follows the importer frame whole, described as data: the data table, its columns
// with the package attribute and the parse rule of each, and the words of the count line. Each row is filtered by
// direction and mode, every value is parsed and checked before the way's period is looked up (so that clearing
// never takes a way's rows for a row that is then rejected), and the row is inserted under the way's current
// period with every value bound.

#include "brenk/gors/VGorsImportRun.h"
#include "dblib/dblib/VIBStatement.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A parsed value; monostate is NULL.
using VGorsValue = std::variant<std::monostate, std::int64_t, double, std::wstring>;

enum class VGorsValueKind
{
    // A whole number within the column's range.
    Integer,
    // A decimal number, with a point or a comma.
    Real,
    // A text of at most the column's length.
    Text,
};

struct VGorsColumn
{
    std::string column;
    std::wstring attribute;
    VGorsValueKind kind = VGorsValueKind::Integer;
    // Required: a row without a value (or with none that parses) is rejected with the label.
    VIBParamKind nullability = IB_PARAM_REQUIRED;
    // The message of a rejected value: the label, the value, " Направление-путь: " and the way key.
    std::wstring label;
    // Integers: the range of the column (a 16-bit column gives its own).
    std::int64_t minimum = std::numeric_limits<std::int32_t>::min();
    std::int64_t maximum = std::numeric_limits<std::int32_t>::max();
    // Texts: the most characters the column holds.
    short length = 255;
    // An own rule in place of the kind's: the attribute's text (none when missing) to the value; none rejects.
    std::function<std::optional<VGorsValue>(const std::optional<std::wstring>&)> parse;
};

struct VGorsEntity
{
    // The data table or a train-type marker (GorsPeriods.h).
    std::string table;
    std::vector<VGorsColumn> columns;
    // The count line's words ("категорий пути").
    std::wstring countWords;
    // The columns of the row's kilometre and metre that a refused insert reports, when the entity has them.
    std::string positionKm;
    std::string positionM;
    // The rows of the package that the entity takes, when it shares its package with another; all when none. The
    // others are passed over silently.
    bool (*takes)(const VBpdPackageReader& row) = nullptr;
};

// The kind's rule for a column: none when a required value is missing or a value does not parse or fit.
std::optional<VGorsValue> ParseGorsValue(const VGorsColumn& column, const std::optional<std::wstring>& text);

// Walks the rows of an opened run and finishes it.
void ImportGorsEntity(VGorsImportRun& run, const VGorsEntity& entity);

#pragma once

// The value checks that the GORS importers with rows of their own share: a whole number of a row's attribute,
// rejected with the label, the value as the row gives it, " Направление-путь: " and the way key; and the four
// columns of a kilometre range (begin and end, kilometre and metre) for the importers described by columns.

#include "brenk/gors/package/GorsEntityImport.h"
#include "brenk/gors/package/VGorsImportRun.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The attribute as a whole number; otherwise an error audit row -7 (or the code given) and none.
std::optional<std::int32_t> WholeAttribute(VGorsImportRun& run, const std::wstring& attribute,
                                           const std::wstring& label, const std::wstring& directionCode,
                                           const std::wstring& wayCode, int code = srv_code::InvalidValue);

// The message of a rejected value.
std::wstring RejectedValueText(const std::wstring& label, const std::optional<std::wstring>& value,
                               const std::wstring& directionCode, const std::wstring& wayCode);

// start_km, start_m, end_km, end_m from BEGIN_KM, BEGIN_M, END_KM, END_M, whole numbers.
std::vector<VGorsColumn> GorsRangeColumns();

// Whether the package's row gives each attribute as a whole number, as WholeAttribute takes it: the check of an
// importer told ahead, so that the step's extent counts no insert of a row that it refuses (VGorsImporter::tries).
bool WholeAttributes(const VBpdPackageReader& row, const std::vector<std::wstring>& attributes);
// Whether the row gives its range (GorsRangeColumns) as whole numbers, as WholeAttributes.
bool WholeRange(const VBpdPackageReader& row);

// The ADM_WAY id of the way from the context's way table; where the table lacks it, the row rejected with an error
// audit row -17 and none.
std::optional<std::int64_t> KnownWayId(VGorsImportRun& run, const std::wstring& directionCode,
                                       const std::wstring& wayCode);

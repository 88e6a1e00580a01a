#pragma once

// The CSV files of the database grid: a line of the column titles, then one line per grid row, in the column text
// form of VExportImportTextFile (UTF-8 with a byte-order mark, the list separator of the user's settings, a value
// that holds the separator, a double quote or a line break quoted). Without windows, so that the fuzz target reads
// files as the grid's load command does.

#include <optional>
#include <string>
#include <vector>

using VGridCsvRows = std::vector<std::vector<std::wstring>>;

// Writes the titles and the rows (one value per title); false, with the reason in refusal when given, when the file
// could not be written. Two equal titles throw std::runtime_error "Заголовки столбцов должны быть уникальны [...]".
bool SaveGridCsv(const std::wstring& path, const std::vector<std::wstring>& titles, const VGridCsvRows& rows,
                 std::wstring* refusal = nullptr);

// The rows of a file whose header line holds exactly the titles (same order, same letter case); none when the file
// cannot be read, is not a well-formed column text or has another header, and then the reason, when asked for, is
// the user's line about it.
std::optional<VGridCsvRows> LoadGridCsv(const std::wstring& path, const std::vector<std::wstring>& titles,
                                        std::wstring* refusal = nullptr);

#include "uilib/dbgrid/GridCsv.h"

#include "baselib/texttable/VExportImportTextFile.h"

#include <stdexcept>

bool SaveGridCsv(const std::wstring& path, const std::vector<std::wstring>& titles, const VGridCsvRows& rows)
{
    VExportImportTextFile file(path, VTextTableKind::ColumnText, std::wstring());
    file.SetHeader(titles);
    for (const std::vector<std::wstring>& row : rows)
        file.AddRow(row);
    return file.Write();
}

std::optional<VGridCsvRows> LoadGridCsv(const std::wstring& path, const std::vector<std::wstring>& titles)
{
    VExportImportTextFile file(path, VTextTableKind::ColumnText, std::wstring());
    try
    {
        if (!file.Read())
            return std::nullopt;
    }
    catch (const std::runtime_error&)
    {
        // A file whose header repeats a title is no file of this grid, whose titles are unique.
        return std::nullopt;
    }
    if (file.GetHeader() != titles)
        return std::nullopt;
    VGridCsvRows rows(file.GetRowCount(), std::vector<std::wstring>(titles.size()));
    for (std::size_t column = 0; column < titles.size(); ++column)
    {
        const std::vector<std::wstring>& values = file.GetColumn(column);
        for (std::size_t row = 0; row < rows.size() && row < values.size(); ++row)
            rows[row][column] = values[row];
    }
    return rows;
}

/*
 * Saves the grid's rows to a CSV file and reads them back, both through VExportImportTextFile,
 * which is filled by rows but read by columns. Loading therefore checks the header first and then
 * turns the columns round into rows.
 */
#include "uilib/dbgrid/GridCsv.h"

#include "baselib/texttable/VExportImportTextFile.h"

#include <stdexcept>

bool SaveGridCsv(const std::wstring& path, const std::vector<std::wstring>& titles, const VGridCsvRows& rows,
                 std::wstring* refusal)
{
    VExportImportTextFile file(path, VTextTableKind::ColumnText, std::wstring());
    file.SetHeader(titles);
    for (const std::vector<std::wstring>& row : rows)
        file.AddRow(row);
    return file.Write(refusal);
}

namespace
{
// Gives the titles as one line for a message: A and B become "A, B".
std::wstring Joined(const std::vector<std::wstring>& titles)
{
    std::wstring text;
    for (const std::wstring& title : titles)
        text += (text.empty() ? L"" : L", ") + title;
    return text;
}

// Lets a caller store the reason and return "no rows" in one statement; the reason is dropped when
// refusal is null.
std::optional<VGridCsvRows> Refused(std::wstring* refusal, const std::wstring& reason)
{
    if (refusal != nullptr)
        *refusal = reason;
    return std::nullopt;
}
} // namespace

std::optional<VGridCsvRows> LoadGridCsv(const std::wstring& path, const std::vector<std::wstring>& titles,
                                        std::wstring* refusal)
{
    VExportImportTextFile file(path, VTextTableKind::ColumnText, std::wstring());
    try
    {
        if (!file.Read())
            return Refused(refusal, L"Файл не прочитан как таблица CSV: " + path);
    }
    catch (const std::runtime_error&)
    {
        // A file whose header repeats a title is no file of this grid, whose titles are unique.
        return Refused(refusal, L"Заголовки столбцов файла повторяются: " + path);
    }
    // Compares number, order and letter case at once, so from here on column i of the file is
    // titles[i].
    if (file.GetHeader() != titles)
        return Refused(refusal, L"Заголовки столбцов файла (" + Joined(file.GetHeader()) +
                                    L") не совпадают со столбцами таблицы (" + Joined(titles) + L"): " + path);
    // Each row has its full width from the start, so a column with fewer values than there are
    // rows leaves empty texts.
    VGridCsvRows rows(file.GetRowCount(), std::vector<std::wstring>(titles.size()));
    for (std::size_t column = 0; column < titles.size(); ++column)
    {
        const std::vector<std::wstring>& values = file.GetColumn(column);
        for (std::size_t row = 0; row < rows.size() && row < values.size(); ++row)
            rows[row][column] = values[row];
    }
    return rows;
}

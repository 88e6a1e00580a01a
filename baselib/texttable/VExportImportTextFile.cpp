#include "baselib/texttable/VExportImportTextFile.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/HtmlPage.h"

#include <algorithm>
#include <ios>
#include <utility>

VExportImportTextFile::VExportImportTextFile(std::wstring fileName, VTextTableKind kind, std::wstring title)
    : fileName(std::move(fileName)), title(std::move(title)), kind(kind)
{
}

void VExportImportTextFile::SetHeader(const std::vector<std::wstring>& titles)
{
    std::vector<std::wstring> sorted = titles;
    std::sort(sorted.begin(), sorted.end());
    if (const auto repeated = std::adjacent_find(sorted.begin(), sorted.end()); repeated != sorted.end())
        LOCATION_ERROR(L"Заголовки столбцов должны быть уникальны [" + *repeated + L"]");
    header = titles;
}

void VExportImportTextFile::AddRow(const std::vector<std::wstring>& values)
{
    if (values.size() != header.size())
        OUT_OF_BOUNDS_ERROR;
    for (std::size_t i = 0; i < values.size(); ++i)
        columns[header[i]].push_back(values[i]);
}

std::size_t VExportImportTextFile::GetRowCount() const
{
    if (header.empty())
        return 0;
    const auto first = columns.find(header.front());
    return first == columns.end() ? 0 : first->second.size();
}

void VExportImportTextFile::WriteColumns(VTextFileWriter& writer)
{
    separator = GetListSeparator();
    for (std::size_t i = 0; i < header.size(); ++i)
        writer << (i == 0 ? L"" : separator) << header[i];
    writer.WriteLineEnds(1);
    const std::size_t rows = GetRowCount();
    for (std::size_t row = 0; row < rows; ++row)
    {
        for (std::size_t i = 0; i < header.size(); ++i)
        {
            // A header set again after rows were added may name a column with fewer values: it gets
            // empty fields rather than a read past its end.
            const auto column = columns.find(header[i]);
            const bool present = column != columns.end() && row < column->second.size();
            writer << (i == 0 ? L"" : separator) << (present ? column->second[row] : std::wstring());
        }
        writer.WriteLineEnds(1);
    }
}

bool VExportImportTextFile::Write()
{
    VTextFileWriter writer(VWriterLocale::Current);
    writer << std::fixed;
    switch (kind)
    {
    case VTextTableKind::ColumnText:
        WriteColumns(writer);
        break;
    case VTextTableKind::HtmlHead:
        writer << HtmlPageHeader(title, std::wstring(), VHtmlCharset::Utf8);
        break;
    default:
        return false;
    }
    return writer.SaveToFile(fileName);
}

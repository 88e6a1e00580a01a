#include "baselib/texttable/VExportImportTextFile.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/HtmlPage.h"

#include <algorithm>
#include <ios>
#include <optional>
#include <utility>

namespace
{
bool NeedsQuotes(const std::wstring& value, const std::wstring& separator)
{
    return value.find_first_of(L"\"\r\n") != std::wstring::npos ||
           (!separator.empty() && value.find(separator) != std::wstring::npos);
}

} // namespace

std::wstring CsvField(const std::wstring& value, const std::wstring& separator)
{
    if (!NeedsQuotes(value, separator))
        return value;
    std::wstring quoted = L"\"";
    for (const wchar_t ch : value)
    {
        quoted += ch;
        if (ch == L'"')
            quoted += L'"';
    }
    return quoted + L'"';
}

namespace
{
using VRecords = std::vector<std::vector<std::wstring>>;

// The records of a column text. Outside quotes a record ends at CR LF (or a lone LF), and every line end
// was a line feed when the value was written, so CR LF inside quotes reads back as LF.
std::optional<VRecords> ParseColumnText(const std::wstring& text, const std::wstring& separator)
{
    VRecords records;
    if (text.empty())
        return records;
    std::vector<std::wstring> record;
    std::wstring field;
    std::size_t pos = 0;
    for (;;)
    {
        if (pos < text.size() && text[pos] == L'"')
        {
            ++pos;
            for (;;)
            {
                if (pos >= text.size())
                    return std::nullopt;
                if (text[pos] == L'"')
                {
                    if (pos + 1 < text.size() && text[pos + 1] == L'"')
                    {
                        field += L'"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                if (text.compare(pos, 2, L"\r\n") == 0)
                {
                    field += L'\n';
                    pos += 2;
                    continue;
                }
                field += text[pos++];
            }
        }
        else
        {
            while (pos < text.size() && text[pos] != L'\r' && text[pos] != L'\n' &&
                   (separator.empty() || text.compare(pos, separator.size(), separator) != 0))
            {
                if (text[pos] == L'"')
                    return std::nullopt;
                field += text[pos++];
            }
        }
        record.push_back(std::move(field));
        field.clear();
        if (pos >= text.size())
        {
            records.push_back(std::move(record));
            return records;
        }
        if (!separator.empty() && text.compare(pos, separator.size(), separator) == 0)
        {
            pos += separator.size();
            continue;
        }
        if (text.compare(pos, 2, L"\r\n") == 0)
            pos += 2;
        else if (text[pos] == L'\n')
            ++pos;
        else
            return std::nullopt;
        records.push_back(std::move(record));
        record.clear();
        if (pos >= text.size())
            return records;
    }
}
} // namespace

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

const std::vector<std::wstring>& VExportImportTextFile::GetColumn(std::size_t k) const
{
    static const std::vector<std::wstring> none;
    if (k >= header.size())
        OUT_OF_BOUNDS_ERROR;
    const auto column = columns.find(header[k]);
    return column == columns.end() ? none : column->second;
}

void VExportImportTextFile::WriteColumns(VTextFileWriter& writer)
{
    separator = GetListSeparator();
    for (std::size_t i = 0; i < header.size(); ++i)
        writer << (i == 0 ? L"" : separator) << CsvField(header[i], separator);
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
            writer << (i == 0 ? L"" : separator) << (present ? CsvField(column->second[row], separator) : std::wstring());
        }
        writer.WriteLineEnds(1);
    }
}

bool VExportImportTextFile::Write(std::wstring* refusal)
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
        if (refusal)
            *refusal = L"Неизвестный вид таблицы";
        return false;
    }
    return writer.SaveToFile(fileName, VByteOrderMark::Written, refusal);
}

bool VExportImportTextFile::Read()
{
    std::optional<std::string> bytes = ReadWholeFile(WStringToString(fileName));
    if (!bytes)
        return false;
    StripUtf8Bom(*bytes);
    const std::wstring listSeparator = GetListSeparator();
    const std::optional<VRecords> records = ParseColumnText(Utf8ToWString(*bytes), listSeparator);
    if (!records || records->empty())
        return false;
    for (std::size_t row = 1; row < records->size(); ++row)
        if ((*records)[row].size() != records->front().size())
            return false;

    VExportImportTextFile read(fileName, kind, title);
    read.SetHeader(records->front());
    for (std::size_t row = 1; row < records->size(); ++row)
        read.AddRow((*records)[row]);
    separator = listSeparator;
    columns = std::move(read.columns);
    header = std::move(read.header);
    return true;
}

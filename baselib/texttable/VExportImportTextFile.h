#pragma once

// A small table of texts written so that a spreadsheet opens it directly: a line of column titles, then
// one line per row, the values separated by the list separator of the user's regional settings.

#include <map>
#include <string>
#include <vector>

class VTextFileWriter;

enum class VTextTableKind : int
{
    ColumnText = 1,
    // Only the head of an HTML page with the table's title.
    HtmlHead = 2,
};

class VExportImportTextFile
{
public:
    VExportImportTextFile(std::wstring fileName, VTextTableKind kind, std::wstring title);

    // Throws a std::runtime_error "Заголовки столбцов должны быть уникальны [<title>] <file>:<line>" when
    // a title repeats (titles are compared exactly, so case matters); the header then stays as it was.
    // Values gathered before stay under their titles.
    void SetHeader(const std::vector<std::wstring>& titles);
    // One value per header title, in header order. A row of another length is refused with an
    // "Out of bounds" error and adds nothing.
    void AddRow(const std::vector<std::wstring>& values);
    // Creates or truncates the file: UTF-8 with a byte-order mark and CR LF line ends. Values are written
    // as they are, without quoting. False when nothing was written: the file cannot be created, or the
    // kind is unknown.
    bool Write();

    // The number of values in the column of the first title.
    std::size_t GetRowCount() const;

private:
    void WriteColumns(VTextFileWriter& writer);

    std::wstring separator; // filled when the table is written
    std::wstring fileName;
    std::wstring title;
    VTextTableKind kind;
    std::map<std::wstring, std::vector<std::wstring>> columns;
    std::vector<std::wstring> header;
};

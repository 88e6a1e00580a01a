#pragma once

// A small table of texts written so that a spreadsheet opens it directly: a line of column titles, then
// one line per row, the values separated by the list separator of the user's regional settings. A title or
// value that holds the separator, a double quote or a line break is quoted as CSV quotes it (RFC 4180):
// enclosed in double quotes, an inner double quote doubled.

#include <map>
#include <string>
#include <vector>

class VTextFileWriter;

// A value of a column text: as it stands, or quoted as above when it holds the separator, a double quote or a line
// break.
std::wstring CsvField(const std::wstring& value, const std::wstring& separator);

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
    // Creates or truncates the file: UTF-8 with a byte-order mark and CR LF line ends; a line feed inside a
    // quoted value is written as CR LF too. False when nothing was written: the file cannot be created, or
    // the kind is unknown; the reason then in refusal when given.
    bool Write(std::wstring* refusal = nullptr);
    // Reads a column text file as Write makes it, with the current list separator: the first line becomes
    // the header, every further line a row, and a line feed inside a quoted value comes back as it was
    // given to Write. False, with the table unchanged, when the file cannot be read, a quote is left open,
    // text follows a closing quote, or a row has another number of values than the header. A repeated
    // title throws as SetHeader does.
    bool Read();

    // The number of values in the column of the first title.
    std::size_t GetRowCount() const;
    const std::vector<std::wstring>& GetHeader() const { return header; }
    // The values of the column of header title k, one per row; empty for a title without values.
    const std::vector<std::wstring>& GetColumn(std::size_t k) const;

private:
    void WriteColumns(VTextFileWriter& writer);

    std::wstring separator; // filled when the table is written
    std::wstring fileName;
    std::wstring title;
    VTextTableKind kind;
    std::map<std::wstring, std::vector<std::wstring>> columns;
    std::vector<std::wstring> header;
};

#pragma once

// One entity file of an EKASUI passport export ("NAKL.xml" with the root "NAKL_result" and rows "nakl"), read row
// by row as it streams from the file: the root and row names compared without regard to case, the root's
// VersionDate, and each row's fields either as the row element's attributes or as its child elements' texts; or the
// rows of such a file kept from a read of it to its end (VEkasuiKeptRows), walked as the file's own would be.

#include "brenk/passport/VEkasuiKeptRows.h"
#include "brenk/passport/VXmlRowStream.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Where the fields of a row stand.
enum class VEkasuiFields
{
    Attributes,
    ChildElements,
};

class VEkasuiXmlReader
{
public:
    // Opens the file and positions on its first row. A file that cannot be opened or parsed, a wrong root name or
    // a first row of another name leave the reader invalid; it throws nothing and logs nothing.
    VEkasuiXmlReader(const std::wstring& path, const std::wstring& rootName, const std::wstring& rowName,
                     VEkasuiFields fields);
    // On the first of the rows kept (valid when there is one), with their file's VersionDate; no parser error.
    explicit VEkasuiXmlReader(std::shared_ptr<const VEkasuiKeptRows> rows);

    // Whether the file opened with its root and a first row.
    bool IsValid() const { return valid; }
    // Steps to the next row element (comments and texts are no rows); false after the last one or when the file
    // breaks off (then GetError tells why).
    bool Next();
    // As Next, without reading the row's attributes (a count of the rows): GetAttribute gives none for it, nor for
    // the rows after it, whose attributes the parser no longer keeps. Rows of child elements are read as Next reads
    // them.
    bool Skip();
    // As Skip, keeping of the row the attributes of the names given (GetAttribute gives them, the others none).
    bool Skip(const std::vector<std::wstring>& keeping);
    // As Next, the next row's attributes added to the rows in place of being read (GetAttribute gives none of it): a
    // walk that keeps a file's rows reads each once. Rows of child elements are read as Next reads them, then added.
    // A reader of a file's, not of rows kept.
    bool NextInto(VEkasuiKeptRows& rows);

    // A field of the current row; none when the row lacks it or there is no current row.
    std::optional<std::wstring> GetAttribute(const std::wstring& name) const;
    // The fields of the current row as Next read them (none for a row skipped or kept).
    const VXmlRow& GetRow() const { return row; }
    // The same with the first comma turned into a point.
    std::optional<std::wstring> GetNumberText(const std::wstring& name) const;
    // The root's VersionDate; empty when it has none.
    const std::wstring& GetVersionDate() const { return versionDate; }
    // The parser's message when the file is not well-formed (the reader is invalid for it, or its rows end early);
    // empty otherwise.
    const std::wstring& GetError() const { return stream.Error(); }

private:
    bool Open(const std::wstring& path);
    void ReadRow();

    VXmlRowStream stream;
    std::wstring rootName;
    std::wstring rowName;
    VEkasuiFields fields;
    VXmlRow row;
    std::wstring versionDate;
    bool hasRow = false;
    bool valid = false;
    // The stream keeps only elements and the attributes kept (Skip).
    bool skipping = false;
    std::vector<std::wstring> kept;
    // The rows walked in place of the file's, and the current one among them.
    std::shared_ptr<const VEkasuiKeptRows> keptRows;
    std::size_t keptRow = 0;
};

#pragma once

// One GORS XML export file ("kv_putgl.xml"), read row by row as it streams from the file: either a persisted
// recordset (rows "z:row" in the first "rs:data" element under the root) or the "objects" layout (rows of the
// caller's name under the root "objects", whose attribute dor is the road code).

#include "brenk/passport/VXmlRowStream.h"

#include <optional>
#include <string>

class VGorsXmlReader
{
public:
    // An empty row name selects the recordset layout, another one the objects layout with that row name. A file
    // that cannot be opened or is not well-formed before its first row throws VSimpleException "Ошибка разбора
    // XML" with the details "Ошибка разбора файла PATH (WHY)", where the parser or the markup check says why.
    explicit VGorsXmlReader(const std::wstring& path, const std::wstring& rowName = std::wstring());

    // Opens the file and positions on its first row (as First); false when it cannot be opened or is not
    // well-formed before its first row; true also when no row was found.
    bool Load(const std::wstring& path);
    // Reads the file again from its start and positions on its first row: true when the row container's first
    // element exists and has the row name. A wrong root in the objects layout, or no "rs:data", gives no rows.
    bool First();
    // Steps to the next row element (any element beside the current row; comments are none); false after the last
    // one. A file that breaks off after its first row throws as the constructor does: a cut export must not pass for
    // a whole one.
    bool Next();

    bool HasRow() const { return hasRow; }
    // An attribute of the current row; none when the row lacks it or there is no current row.
    std::optional<std::wstring> GetAttribute(const std::wstring& name) const;
    // Every attribute of the current row (empty when there is none).
    const VXmlRow& GetRow() const { return row; }
    // The root's attribute dor in the objects layout; empty otherwise.
    const std::wstring& GetRoadCode() const { return roadCode; }

private:
    // Opens the file and finds the row container; false when the parse fails before the first row.
    bool FindFirstRow();
    [[noreturn]] void ThrowParseError() const;

    std::wstring path;
    std::wstring rowName;
    bool objectsLayout;
    VXmlRowStream stream;
    VXmlRow row;
    std::wstring roadCode;
    bool hasRow = false;
    // The depth of the rows: 1 in the objects layout, 2 in a recordset.
    int rowDepth = 1;
};

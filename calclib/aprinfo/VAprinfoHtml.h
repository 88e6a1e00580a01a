#pragma once

// The pieces the a-priori page is written with: the sections of its record lists in page order with the
// condition under which each appears, and the cells and table frames that all its tables share. Every
// text that comes from the data (database or ride file) goes through HtmlEscape before it reaches a cell.

#include "calclib/aprinfo/VAprinfo.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class VTextFileWriter;

namespace aprinfo_html
{

// One section of the page: its anchor, its line in the index, its heading and its table. The three
// passport curve sections have no writer of their own: the curve set writes them with their headings.
struct VSection
{
    const wchar_t* anchor;
    const wchar_t* indexText;
    std::function<void(VTextFileWriter&)> write;
    bool present = false;
    bool passportCurves = false;
    bool ownHeading = false; // the writer puts the heading line itself
};

// Every section in page order, with its condition decided for the container.
std::vector<VSection> MakeSections(const VAprinfo& aprinfo, VAprinfoLists lists);

// A value converted toward zero; a value that is no number, or beyond the 64-bit range, gives 0 or the
// nearest bound, so that damaged data cannot make the conversion undefined.
std::int64_t Truncated(double value);

// "<h4>[<a name=anchor href="#top">&uArr;</a>] heading</h4>" and a line end; quotedAnchor puts the anchor
// name in double quotes.
void WriteHeading(VTextFileWriter& writer, const std::wstring& anchor, const std::wstring& heading, bool quotedAnchor);
// "<table><thead><tr>", a heading cell per column, "</tr></thead><tbody>" and a line end.
void WriteTableHead(VTextFileWriter& writer, std::initializer_list<const wchar_t*> headings);
// "</tbody></table>" and two line ends.
void WriteTableEnd(VTextFileWriter& writer);
// The way coordinate of an absolute coordinate, "12 км 346 м".
void WriteWayCoord(VTextFileWriter& writer, const VAprinfo& aprinfo, double absCoord);
// A left-aligned cell with the way coordinate of the absolute coordinate.
void WriteWayCoordCell(VTextFileWriter& writer, const VAprinfo& aprinfo, double absCoord);
// A left-aligned cell with a text of the data, escaped.
void WriteLeftTextCell(VTextFileWriter& writer, const std::wstring& text);
// A plain cell with a text of the data, escaped.
void WriteTextCell(VTextFileWriter& writer, const std::wstring& text);

} // namespace aprinfo_html

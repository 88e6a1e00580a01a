/*
 * Walks a list control's columns and rows and streams their texts into a text writer, as an HTML
 * table or as separated text, then saves what was written to the path. Both formats read cells the
 * same way and keep a place for a column whose heading cannot be read.
 */
#include "uilib/common/ListCtrlExport.h"

#include <wx/listctrl.h>

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/texttable/VExportImportTextFile.h"

namespace
{
// The heading of the column; false when the control cannot give it.
bool ColumnHeading(const wxListCtrl& list, int column, std::wstring& heading)
{
    wxListItem item;
    // The mask names the part of the item the control is asked for; the heading is its text.
    item.SetMask(wxLIST_MASK_TEXT);
    if (!list.GetColumn(column, item))
        return false;
    heading = item.GetText().ToStdWstring();
    return true;
}

std::wstring CellText(const wxListCtrl& list, long row, int column)
{
    return list.GetItemText(row, column).ToStdWstring();
}

void WriteHtml(const wxListCtrl& list, VTextFileWriter& writer)
{
    writer << HtmlPageHeader(L"Список файлов в папке", L"", VHtmlCharset::Utf8);
    writer << L"<table><thead><tr>";
    writer.WriteLineEnds(1);
    for (int column = 0; column < list.GetColumnCount(); ++column)
    {
        std::wstring heading;
        // A column without a readable heading still gets an empty cell, so the other headings stay
        // above their own columns.
        if (ColumnHeading(list, column, heading))
            writer << HtmlCellOpen(VHtmlCellKind::Header, 0, 0, L"left") << HtmlEscape(heading) << L"</th>";
        else
            writer << L"<td></td>";
    }
    writer << L"</tr></thead><tbody>";
    writer.WriteLineEnds(2);
    for (long row = 0; row < list.GetItemCount(); ++row)
    {
        writer << L"<tr>";
        for (int column = 0; column < list.GetColumnCount(); ++column)
            writer << HtmlTdOpen(L"left") << HtmlEscape(CellText(list, row, column)) << L"</td>";
        writer << L"</tr>";
        writer.WriteLineEnds(1);
    }
    writer << L"</tbody></table>";
    writer.WriteLineEnds(1);
}

void WriteSeparated(const wxListCtrl& list, VTextFileWriter& writer)
{
    const std::wstring separator = GetListSeparator();
    for (int column = 0; column < list.GetColumnCount(); ++column)
    {
        std::wstring heading;
        // The result can be ignored: a failed read leaves the heading empty, and an empty field
        // holds the column's place.
        ColumnHeading(list, column, heading);
        // The last field is followed by the separator too: with ";" the headings A and B give
        // "A;B;".
        writer << CsvField(heading, separator) << separator;
    }
    writer.WriteLineEnds(1);
    for (long row = 0; row < list.GetItemCount(); ++row)
    {
        for (int column = 0; column < list.GetColumnCount(); ++column)
            writer << CsvField(CellText(list, row, column), separator) << separator;
        writer.WriteLineEnds(1);
    }
}
} // namespace

bool ExportFileListHtml(const wxListCtrl& list, const std::wstring& path, VListExportKind kind, std::wstring* refusal)
{
    VTextFileWriter writer;
    if (kind == VListExportKind::Html)
        WriteHtml(list, writer);
    else if (kind == VListExportKind::SeparatedText)
        WriteSeparated(list, writer);
    // The path is first used here, so this result is the only failure the caller is told of.
    return writer.SaveToFile(path, VByteOrderMark::Written, refusal);
}

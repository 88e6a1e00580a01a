/*
 * Writes the joint records of an outside system as one wide HTML table, driven by a table of field
 * descriptions. The export opens the ride, loads the records and writes their count, then passes
 * the list to the table writer. The head and every row run over the same field array, so headings
 * and cells stay in step. Each cell is formatted by the kind of its field, and a field that a
 * record lacks becomes an empty cell. A new column therefore needs an entry in the array and no
 * change in the loops.
 */
#include "uilib/htmlexport/RaJointExport.h"

#include <array>
#include <cstdint>

#include "baselib/progress/VProgressInterface.h"
#include "baselib/tagtree/HtmlPage.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/VFeatureMark.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
const std::wstring Title = L"Стыки (Радиоавионика)";

// Chooses how FieldCell reads and formats a value; a new kind needs a case there.
enum class VFieldKind
{
    Integer,
    Flag,
    Number,
    Text,
};

// The key serves both as the name looked up in the record and as the column heading.
struct VField
{
    const wchar_t* key;
    // Integer, flag and number cells are aligned right, text cells left.
    VFieldKind kind;
    // Decimals of a number.
    int decimals = 0;
};

// Every column after the frame index, in their order; "nakl" and "bolt" are not shown.
const std::array<VField, 27> Fields{{
    {L"syskoor", VFieldKind::Integer},
    {L"km", VFieldKind::Integer},
    {L"m", VFieldKind::Number, 2},
    {L"left", VFieldKind::Flag},
    {L"zazor", VFieldKind::Integer},
    {L"temp", VFieldKind::Integer},
    {L"gapid", VFieldKind::Text},
    {L"gaptype", VFieldKind::Integer},
    {L"nakltype", VFieldKind::Integer},
    {L"speedlimit", VFieldKind::Integer},
    {L"stpros", VFieldKind::Text},
    {L"pros", VFieldKind::Integer},
    {L"vstup", VFieldKind::Integer},
    {L"gstup", VFieldKind::Integer},
    {L"smatie", VFieldKind::Integer},
    {L"viplesk", VFieldKind::Integer},
    {L"skrepl", VFieldKind::Integer},
    {L"podkl", VFieldKind::Integer},
    {L"shpal", VFieldKind::Integer},
    {L"epur", VFieldKind::Integer},
    {L"ballast", VFieldKind::Integer},
    {L"sneg", VFieldKind::Flag},
    {L"diffelasticity", VFieldKind::Integer},
    {L"pic", VFieldKind::Text},
    {L"latitude", VFieldKind::Number, 6},
    {L"longitude", VFieldKind::Number, 6},
    {L"altitude", VFieldKind::Number, 2},
}};

// Returns exactly one cell in every case, which keeps the columns aligned even for incomplete
// records.
std::wstring FieldCell(const VFeatureMark& record, const VField& field)
{
    if (!record.Has(field.key))
        return HtmlEmptyCells(1);
    switch (field.kind)
    {
    case VFieldKind::Integer:
        return HtmlTdInteger(L"right", record.GetInt(field.key));
    case VFieldKind::Flag:
        // Any value other than zero is shown as 1, so a stored 5 or -1 reads the same as 1.
        return HtmlTdInteger(L"right", record.GetInt(field.key) != 0 ? 1 : 0);
    case VFieldKind::Number:
        return HtmlTdNumber(L"right", record.GetDouble(field.key), field.decimals);
    case VFieldKind::Text:
        // Leaves the switch for the return below it, which also gives the function a result on
        // every path.
        break;
    }
    // The texts come from the outside system's file: escaped.
    return MakeHtmlCell(L"left", HtmlEscape(record.GetText(field.key)));
}

// Writes 28 columns: the frame index and the 27 fields. It closes the table itself, so the caller
// must add only the footer.
void WriteTable(VHtmlExport& page, const VFeatureMarkList& list)
{
    VTextFileWriter& out = page.GetPage();
    out << L"<table><thead><tr>";
    out.WriteLineEnds(1);
    out << HtmlTh(L"kadr");
    for (const VField& field : Fields)
        out << HtmlTh(field.key);
    out << L"</tr></thead><tbody>";
    out.WriteLineEnds(1);
    for (std::size_t i = 0; i < list.GetCount(); ++i)
    {
        // There may be no progress window, so the pointer is tested before use.
        if (VProgressInterface* progress = page.GetProgress())
            progress->SetPosition(0, static_cast<unsigned>(i));
        const VFeatureMark& record = list.GetItem(i);
        out << HtmlTrOpen();
        // An index of -1 stands for a record without a frame index and gives an empty cell instead
        // of the number.
        out << (record.index == -1 ? HtmlEmptyCells(1) : HtmlTdInteger(L"right", record.index));
        out.WriteLineEnds(1);
        for (const VField& field : Fields)
        {
            out << FieldCell(record, field);
            out.WriteLineEnds(1);
        }
        out << HtmlTrClose();
        out.WriteLineEnds(1);
    }
    out << L"</tbody></table>";
    out.WriteLineEnds(1);
}
} // namespace

// Takes no database, because the rows use the coordinates stored in the records and need no track
// description.
std::wstring ExportRaJointsHtml(const VFileName& ride, const VFileName& report)
{
    VHtmlExport page(L"Экспорт стыков (Радиоавионика) в таблицу HTML", 1, L"Подготовка файла");
    if (!page.Open(ride))
        return page.GetResult();
    page.SetMessage(L"Подготовка данных");
    if (!page.LoadRequired(PRM_RA_RAILGAP, L""))
        return page.GetResult();
    const VFeatureMarkList& list = page.GetData().GetRaRailgapList();

    page.WriteHead(Title);
    page.WriteRideDate();
    VTextFileWriter& out = page.GetPage();
    // The total is written before the table, so an empty list gives a page with 0 records and only
    // the table head.
    out << L"<strong>Всего записей:</strong> " << list.GetCount() << L"<br>";
    out.WriteLineEnds(1);
    out << L"</p>";
    out.WriteLineEnds(2);
    page.SetRowCount(static_cast<unsigned>(list.GetCount()));
    WriteTable(page, list);
    // CloseTableAndSave is not used here because WriteTable has already closed the table. Save
    // gives no result of its own at this point; its outcome is read through GetResult.
    page.WriteFooter();
    page.Save(report);
    return page.GetResult();
}

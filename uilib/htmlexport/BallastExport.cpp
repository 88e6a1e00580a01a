/*
 * Builds three ballast statements that differ only in their titles, the lists they load and their
 * table. ExportBallastTable opens the ride, loads the passport and the lists, writes the head, and
 * then calls the table writer it was given. That writer finishes the table head and adds the rows,
 * after which the table is closed and the page saved. A writer reads its list straight from the
 * data set, so the codes passed with it must name the lists it uses.
 */
#include "uilib/htmlexport/BallastExport.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "baselib/numeric/NumericFunctions.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/Directions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/records/VAprinfoRecords.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetLists.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/signal/VBallast.h"
#include "calclib/signal/VOverstepList.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// The steps the three statements share, up to the page with its head; the table writer adds its rows.
// Numbers go in the stream's default notation (six significant digits): whole values without a point.
std::wstring ExportBallastTable(const std::wstring& progressTitle, const std::wstring& title,
                                std::initializer_list<std::int32_t> codes, const VFileName& ride,
                                const VFileName& report, const boost::shared_ptr<VIBDatabase>& database,
                                const std::function<void(VDataSet&, VTextFileWriter&)>& writeTable)
{
    VHtmlExport page(progressTitle, 1, L"Подготовка файла");
    // The right side runs only when the ride was opened, and either failure returns before any
    // page text is written.
    if (!page.Open(ride) || !page.LoadAprinfo(VAprinfoSource::DatabaseOnly, database))
        return page.GetResult();
    page.SetMessage(L"Подготовка данных");
    // The lists are loaded in the order given, and the first one that fails ends the export.
    for (std::int32_t code : codes)
        if (!page.LoadRequired(code, L""))
            return page.GetResult();

    page.WriteHead(title);
    page.WriteRideDate();
    page.WriteRideBounds(VBoundsEnd::BreakParagraph);
    VTextFileWriter& out = page.GetPage();
    // The table head stays open here. The writer must close it and open the body through
    // WriteHeadRow, as CloseTableAndSave only ends the table.
    out << L"<table><thead>";
    out.WriteLineEnds(1);
    writeTable(page.GetData(), out);
    return page.CloseTableAndSave(report);
}

// Writes the last row of the table head and moves on to the body, so a table writer calls it once,
// before its first data row.
void WriteHeadRow(VTextFileWriter& out, const wchar_t* row)
{
    out << row;
    out.WriteLineEnds(1);
    out << L"</thead><tbody>";
    out.WriteLineEnds(1);
}

// The value goes out in the stream's current notation and without escaping, so texts passed here
// have to be ready for HTML.
template <class T> void WriteCell(VTextFileWriter& out, const T& value)
{
    out << L"<td>" << value << L"</td>";
}

// A radius of a passport curve: at least 1 m and below the 50000 m of a straight.
bool IsCurveRadius(double radius)
{
    // A radius of 0 or 50000 counts as straight, 49999 still as a curve.
    return radius >= 1 && radius < 50000;
}

void WriteSleepers(VDataSet& data, VTextFileWriter& out)
{
    // The spans of this row add up to eight columns (3 + 2 + 2 + 1). The last heading reaches down
    // through the second row, which therefore holds seven, while each data row has eight cells.
    out << L"<tr><th colspan=3>Координата</th><th colspan=2>Процент заполнения шпальных ящиков</th>"
           L"<th colspan=2>Плечо балластной призмы</th><th rowspan=2>Зазор для неподбитых шпал</th></tr>";
    out.WriteLineEnds(1);
    WriteHeadRow(out, L"<tr><th>км</th><th>м</th><th>см</th><th>до шпалы</th><th>после шпалы</th>"
                      L"<th>левая нить</th><th>правая нить</th></tr>");
    for (const VSleeperRecord& record : data.GetSleeperList().records)
    {
        out << HtmlTrOpen();
        // The centimetres rounded to a whole metre carry into the metres: 12.997 m is 13 m 0 cm.
        double metre = record.GetMetre();
        double centimetres = record.GetCentimetres();
        if (centimetres >= 100)
        {
            metre += 1;
            centimetres -= 100;
        }
        WriteCell(out, record.wayCoord.km);
        WriteCell(out, metre);
        WriteCell(out, centimetres);
        WriteCell(out, record.GetFillBefore());
        // This share is rounded to a whole number here, a half going up: 72.5 becomes 73.
        WriteCell(out, RoundHalfUp(record.Zap_shpal2));
        WriteCell(out, record.Ball_l);
        WriteCell(out, record.Ball_r);
        WriteCell(out, record.GetZshp());
        out << HtmlTrClose();
        out.WriteLineEnds(1);
    }
}

// Puts the oversteps of the left and right shoulder into one table ordered by coordinate; the last
// cell tells which side a row belongs to.
void WriteShoulderOversteps(VDataSet& data, VTextFileWriter& out)
{
    WriteHeadRow(out, L"<tr><th>Км</th><th>М</th><th>Скорость</th><th>Шпалы</th><th>Прямая/Кривая,R,м</th>"
                      L"<th>Наружный рельс</th><th>Мин. ширина плеча балластной призмы, мм</th><th>Длина</th>"
                      L"<th>Сторона</th></tr>");
    std::vector<VBasicOverstepPtr> oversteps;
    for (std::int32_t code : {PRM_BALLAST_ARM_LEFT_OVERSTEPS, PRM_BALLAST_ARM_RIGHT_OVERSTEPS})
    {
        const VOverstepList& list = data.GetOversteps().Get(code);
        for (std::size_t i = 0; i < list.GetCount(); ++i)
            oversteps.push_back(list.GetItem(i));
    }
    // The lists were appended one after the other, so without the sort all left rows would precede
    // the right ones. The order of two oversteps at the same coordinate is not fixed.
    std::sort(oversteps.begin(), oversteps.end(),
              [](const VBasicOverstepPtr& a, const VBasicOverstepPtr& b) { return a->GetCoord() < b->GetCoord(); });
    for (const VBasicOverstepPtr& overstep : oversteps)
    {
        // The cast to a reference throws std::bad_cast for an overstep of another type, so both
        // lists must hold VBallastArmOverstep items.
        const auto& arm = dynamic_cast<const VBallastArmOverstep&>(*overstep);
        out << HtmlTrOpen();
        WriteCell(out, arm.GetWayCoord().km);
        WriteCell(out, arm.GetWayCoord().m);
        WriteCell(out, arm.GetSpeeds().GetMaxSpeed().GetValue());
        WriteCell(out, SpalaKindText(arm.GetSleeperKind()));
        // The outer rail has a meaning only in a curve. On a straight both cells get a dash, which
        // keeps the row at nine cells under its nine headings.
        if (IsCurveRadius(arm.GetBpdRadius()))
        {
            WriteCell(out, arm.GetBpdRadius());
            WriteCell(out, SideShortText(arm.GetThread()));
        }
        else
            out << L"<td>-</td><td>-</td>";
        WriteCell(out, arm.GetValue());
        WriteCell(out, arm.GetLength());
        WriteCell(out, SideShortText(arm.GetSide()));
        out << HtmlTrClose();
        out.WriteLineEnds(1);
    }
}

// A single list is read, so its own order is kept and no sorting is needed.
void WriteCribFillOversteps(VDataSet& data, VTextFileWriter& out)
{
    WriteHeadRow(out, L"<tr><th>Км</th><th>М</th><th>ШЯ, %</th><th>Прямая/Кривая, R, м</th><th>Длина</th>"
                      L"<th>Тип шпал</th></tr>");
    const VOverstepList& list = data.GetOversteps().Get(PRM_BALLAST_DEPTH_OVERSTEP);
    for (std::size_t i = 0; i < list.GetCount(); ++i)
    {
        // As with the shoulders, an item of a different type would throw here.
        const auto& depth = dynamic_cast<const VBallastDepthOverstep&>(*list.GetItem(i));
        out << HtmlTrOpen();
        WriteCell(out, depth.GetWayCoord().km);
        WriteCell(out, depth.GetWayCoord().m);
        WriteCell(out, depth.GetValue());
        // The dash fills the radius cell on a straight, so the length and the sleeper type stay
        // under their headings.
        if (IsCurveRadius(depth.GetBpdRadius()))
            WriteCell(out, depth.GetBpdRadius());
        else
            out << L"<td>-</td>";
        WriteCell(out, depth.GetLength());
        WriteCell(out, SpalaKindText(depth.GetSleeperKind()));
        out << HtmlTrClose();
        out.WriteLineEnds(1);
    }
}
} // namespace

// PRM_SLEEPER_LIST is what WriteSleepers reads through GetSleeperList.
std::wstring ExportSleepersBallastHtml(const VFileName& ride, const VFileName& report,
                                       const boost::shared_ptr<VIBDatabase>& database)
{
    return ExportBallastTable(L"Экспорт шпал и балласта в таблицу HTML", L"Шпалы и балласт", {PRM_SLEEPER_LIST}, ride,
                              report, database, WriteSleepers);
}

std::wstring ExportBallastShoulderHtml(const VFileName& ride, const VFileName& report,
                                       const boost::shared_ptr<VIBDatabase>& database)
{
    // The same two codes are walked in WriteShoulderOversteps; a side added to one place has to be
    // added to the other.
    return ExportBallastTable(L"Экспорт плеча балластной призмы в таблицу HTML", L"Плечо балластной призмы",
                              {PRM_BALLAST_ARM_LEFT_OVERSTEPS, PRM_BALLAST_ARM_RIGHT_OVERSTEPS}, ride, report, database,
                              WriteShoulderOversteps);
}

std::wstring ExportCribFillHtml(const VFileName& ride, const VFileName& report,
                                const boost::shared_ptr<VIBDatabase>& database)
{
    // The code has to stay the one WriteCribFillOversteps asks the overstep lists for.
    return ExportBallastTable(L"Экспорт глубины заполнения шпальных ящиков в таблицу HTML",
                              L"Глубина заполнения шпальных ящиков", {PRM_BALLAST_DEPTH_OVERSTEP}, ride, report,
                              database, WriteCribFillOversteps);
}

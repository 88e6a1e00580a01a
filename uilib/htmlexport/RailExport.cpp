/*
 * Writes two HTML statements about the rails of a ride: the rail lengths, with one table per rail
 * thread, and the creep of the welded strings. Each export opens the ride, loads the track
 * description and its own parameters, and starts the page only when all of that has succeeded. The
 * length tables share their head texts and a row writer, which work on the page held by the
 * VHtmlExport object. Values that are missing or don't apply appear as a dash, so each row keeps
 * its full number of cells.
 */
#include "uilib/htmlexport/RailExport.h"

#include <cmath>

#include "baselib/progress/VProgressInterface.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VRailMovement.h"
#include "calclib/joints/VComplexJoint.h"
#include "calclib/joints/VRails.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// The radius of a creep record on straight track, m.
constexpr double StraightRadius = 50000;

// Begins inside a row: the caller must write the opening tr, while the closing one is part of this
// text. The spans add up to 4 + 4 + 2 + 1 + 1 = 12 columns, the number of cells WriteRailRows
// writes.
const wchar_t* const RailHeadTop = L"<th colspan=\"4\">начало</th><th colspan=\"4\">конец</th>"
                                   L"<th colspan=\"2\">износ</th><th rowspan=\"2\">длина (м)</th>"
                                   L"<th rowspan=\"2\">комментарий</th></tr>";
// Used twice in the second head row, for the start and for the end of the rail, and matches the
// coordinate cell followed by the three cells of WriteJointCells.
const wchar_t* const RailJointHead = L"<th>координата</th><th>зазор (мм)</th><th>температура (°C)</th><th>изостык</th>";

// Adds the second head row with 10 headings; the length and comment columns are already covered by
// the rowspan in RailHeadTop. Leaves tbody open for WriteRailRows.
void WriteRailHeadRest(VTextFileWriter& page)
{
    page << L"<tr>" << RailJointHead << RailJointHead << L"<th>средний (мм)</th>" << L"<th>максимальный (мм)</th>";
    page.WriteLineEnds(1);
    page << L"</tr></thead><tbody>";
    page.WriteLineEnds(1);
}

// The gap, temperature and joint kind of a rail end, or three dashes when the joint does not lie at that end.
void WriteJointCells(VTextFileWriter& page, const VJointSide& joint, bool atEnd)
{
    if (!atEnd)
    {
        page << HtmlTd(L"-") << HtmlTd(L"-") << HtmlTd(L"-");
        return;
    }
    // Rounds to whole millimetres with halves going up: 7.5 becomes 8 and 7.4 becomes 7.
    page << L"<td>" << std::floor(joint.gap.GetValue() + 0.5) << L"</td>";
    // A joint can lie at the rail end and still have no temperature; then only this cell is a
    // dash.
    if (HasMarkTemperature(joint))
        page << L"<td>" << GetMarkTemperature(joint) << L"</td>";
    else
        page << HtmlTd(L"-");
    page << HtmlTd(GetJointKindName(joint.jointKind));
}

// Expects an open tbody and closes the table at the end, so it can be called once per thread after
// the head is written.
void WriteRailRows(VHtmlExport& statement, const VRailList& rails)
{
    VTextFileWriter& page = statement.GetPage();
    // Set for each list anew, so the progress of the right thread is counted against its own
    // number of rails.
    statement.SetRowCount(static_cast<unsigned>(rails.GetCount()));
    for (std::size_t i = 0; i < rails.GetCount(); ++i)
    {
        const VRailRecord& rail = rails.GetItem(i);
        if (VProgressInterface* window = statement.GetProgress())
            window->SetPosition(0, static_cast<unsigned>(i));
        page << L"<tr>" << HtmlTd(KmPosText(rail.GetStartCoord()));
        // The flag decides whether the joint's data is shown at this end; the coordinate before it
        // is written in either case.
        WriteJointCells(page, rail.GetStartJoint(), rail.IsStartJointConsistent());
        page.WriteLineEnds(1);
        page << HtmlTd(KmPosText(rail.GetEndCoord()));
        page.WriteLineEnds(1);
        WriteJointCells(page, rail.GetEndJoint(), rail.IsEndJointConsistent());
        page.WriteLineEnds(1);
        // Mean and maximum wear depend on one flag, so they are shown or dashed together.
        if (rail.HasWear())
            page << L"<td>" << rail.GetMeanWear() << L"</td><td>" << rail.GetMaxWear() << L"</td>";
        else
            page << HtmlTd(L"-") << HtmlTd(L"-");
        page.WriteLineEnds(1);
        // The comment cell stays empty for a standard length and marks any other length with a
        // word.
        page << L"<td>" << rail.GetScaledValue() << L"</td>" << HtmlTd(rail.IsStandardLength() ? L"" : L"сбой")
             << L"</tr>";
        page.WriteLineEnds(2);
    }
    page << L"</tbody></table>";
    page.WriteLineEnds(1);
}
} // namespace

std::wstring ExportRailLengthsHtml(const VFileName& ride, const VFileName& report,
                                   const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport statement(L"Экспорт длин рельсов в таблицу HTML", 1, L"Подготовка файла");
    if (!statement.Open(ride) || !statement.LoadAprinfo(VAprinfoSource::DatabaseOrFile, database))
        return statement.GetResult();
    statement.SetMessage(L"Подготовка данных");
    // Both threads are required: if either fails to load, no page is written, not even for the
    // other thread.
    if (!statement.LoadRequired(PRM_RAILS_LEFT, L"") || !statement.LoadRequired(PRM_RAILS_RIGHT, L""))
        return statement.GetResult();

    VDataSet& data = statement.GetData();
    VTextFileWriter& page = statement.GetPage();
    statement.WriteHead(L"Длины рельсов");
    statement.WriteRideDate();
    statement.WriteRideBounds(VBoundsEnd::BreakParagraph);

    page << L"<strong>Левая нить:</strong>";
    statement.SetMessage(L"Экспорт длин рельсов (левая нить)");
    // The row is opened here for the left thread and together with RailHeadTop for the right one;
    // either way it must be opened exactly once.
    page << L"<table><thead><tr>";
    page.WriteLineEnds(1);
    page << RailHeadTop;
    page.WriteLineEnds(1);
    WriteRailHeadRest(page);
    WriteRailRows(statement, data.GetRailList(PRM_RAILS_LEFT));

    page << L"<br><strong>Правая нить:</strong>";
    page << L"<table><thead>";
    page.WriteLineEnds(1);
    page << L"<tr>" << RailHeadTop;
    page.WriteLineEnds(1);
    WriteRailHeadRest(page);
    WriteRailRows(statement, data.GetRailList(PRM_RAILS_RIGHT));

    // WriteRailRows has closed both tables, so only the footer is added before saving.
    statement.WriteFooter();
    statement.Save(report);
    return statement.GetResult();
}

std::wstring ExportRailCreepHtml(const VFileName& ride, const VFileName& report,
                                 const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport statement(L"Экспорт угона плетей бесстыкового пути в таблицу HTML", 1, L"Подготовка файла");
    if (!statement.Open(ride) || !statement.LoadAprinfo(VAprinfoSource::DatabaseOrFile, database))
        return statement.GetResult();
    statement.SetMessage(L"Подготовка данных");
    if (!statement.LoadRequired(PRM_RAIL_MOVEMENT, L""))
        return statement.GetResult();

    const VRailMovementList& creep = statement.GetData().GetRailMovementList();
    VTextFileWriter& page = statement.GetPage();
    statement.WriteHead(L"Угон плетей бесстыкового пути");
    statement.WriteRideDate();
    statement.WriteRideBounds(VBoundsEnd::BreakParagraph);
    page << L"<table><thead><tr><th>км</th><th>м</th><th>K<sub>уг</sub></th><th>радиус (м)</th></tr></thead>";
    page.WriteLineEnds(1);
    page << L"<tbody>";
    page.WriteLineEnds(1);
    for (std::size_t i = 0; i < creep.GetCount(); ++i)
    {
        const VRailMovement& record = creep.GetItem(i);
        // The metres are rounded to a whole number and the coefficient to two decimals by scaling:
        // 0.456 becomes 45.6, then 46, and is written as 0.46.
        page << L"<tr><td>" << record.wayCoord.km << L"</td><td>"
             << static_cast<float>(std::floor(record.wayCoord.m + 0.5)) << L"</td><td>"
             << std::floor(record.GetMaxNormShare() * 100 + 0.5) / 100 << L"</td>";
        // The comparison is exact, because 50000 is a fixed mark for straight track and not a
        // measured radius. A value of 49999 would be printed as a number.
        if (record.radius != StraightRadius)
            page << L"<td>" << record.radius << L"</td>";
        else
            page << HtmlTd(L"-");
        page << L"</tr>";
        page.WriteLineEnds(1);
    }
    return statement.CloseTableAndSave(report);
}

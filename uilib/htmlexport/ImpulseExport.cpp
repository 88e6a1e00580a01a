/*
 * Writes two HTML tables from the lists of a ride: one row per impulse overstep, the left rail's
 * rows before the right's, and one row per kilometre with the figures of three wave classes. Both
 * exports create a VHtmlExport and pass it to BeginPage, which opens the ride, loads the lists and
 * writes the page's head. They then read the loaded lists from the page's data set, write the
 * table and save. The page object also carries the error text, so a failed step only returns false
 * and the export hands back GetResult.
 */
#include "uilib/htmlexport/ImpulseExport.h"

#include <initializer_list>

#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/Directions.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VImpulseOverstep.h"
#include "calclib/dataset/VRailJaggyKm.h"
#include "calclib/signal/VOverstepList.h"
#include "uilib/htmlexport/AprinfoFromDatabase.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// The steps both statements share, up to the open paragraph after the ride's bounds; false with the result set
// when the ride does not open or a list does not load (the data set's error: an empty page would tell the ride
// has no irregularities).
bool BeginPage(VHtmlExport& page, const VFileName& ride, const boost::shared_ptr<VIBDatabase>& database,
               std::initializer_list<std::int32_t> codes, const std::wstring& title)
{
    // The ride is opened before anything else, since the passport and the lists are loaded for it.
    if (!page.Open(ride))
        return false;
    // No result is checked here, so a passport that does not load does not stop the statement,
    // while a list that does not load ends it below.
    LoadAprinfoFromDatabaseOrLog(page, database);
    page.SetMessage(L"Загрузка параметров");
    // The loop stands before WriteHead, so a list that fails ends the export before any page text
    // is written.
    for (const std::int32_t code : codes)
        if (!page.LoadRequired(code, L""))
            return false;
    page.SetMessage(L"Экспорт данных");
    page.WriteHead(title);
    page.WriteRideDate();
    page.WriteRideBounds(VBoundsEnd::LineEnd);
    return true;
}

// One list holds the oversteps of one rail, so the caller names the side: -1 for the left, 1 for
// the right. It fills the column "Нить" of each row.
void WriteImpulseRows(VTextFileWriter& out, const VOverstepList& oversteps, std::int32_t side)
{
    for (std::size_t i = 0; i < oversteps.GetCount(); ++i)
    {
        const VBasicOverstep& overstep = *oversteps.GetItem(i);
        // Value, threshold and length go to the writer as they are, with no count of decimals set,
        // unlike the HtmlTdNumber cells of the kilometre table. The comment is free text and must
        // be escaped, or a "<" in it would be read as markup.
        out << HtmlTrOpen() << HtmlTd(KmPosText(overstep.GetWayCoord())) << HtmlTdOpen(L"") << overstep.GetValue()
            << HtmlTdClose() << HtmlTdOpen(L"") << overstep.GetNorma() << HtmlTdClose() << HtmlTdOpen(L"")
            << overstep.GetLength() << HtmlTdClose() << HtmlTd(SideText(side))
            << HtmlTd(HtmlEscape(overstep.GetCommentText())) << HtmlTrClose();
        out.WriteLineEnds(1);
    }
}

// Six cells of a wave class: right mean and deviation, left mean and deviation, the larger maximum, the count of
// grinding passes; a line end after them.
void WriteWaveClassCells(VTextFileWriter& out, const VRailJaggyKm& km, std::int32_t base)
{
    // Side 1 is the right rail and -1 the left. The order of the six cells is that of the head,
    // which puts the right rail first, so a change here needs the same change there.
    out << HtmlTdNumber(L"", km.GetMean(1, base), 2) << HtmlTdNumber(L"", km.GetSko(1, base), 2)
        << HtmlTdNumber(L"", km.GetMean(-1, base), 2) << HtmlTdNumber(L"", km.GetSko(-1, base), 2)
        << HtmlTdNumber(L"", WaveTableMax(km, base), 2) << HtmlTdInteger(L"", GetGrindingPassCount(km, base));
    out.WriteLineEnds(1);
}
} // namespace

std::wstring ExportImpulseIrregularitiesHtml(const VFileName& ride, const VFileName& report,
                                             const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport page(L"Экспорт импульсных неровностей", 1, L"Загрузка данных");
    // The codes loaded here are the ones read through lists.Get below; a further list has to be
    // added in both places.
    if (!BeginPage(page, ride, database, {PRM_IMPULSE_LEFT_OVERSTEP10, PRM_IMPULSE_RIGHT_OVERSTEP10},
                   L"Импульсные неровности"))
        return page.GetResult();
    VDataSetOversteps& lists = page.GetData().GetOversteps();
    const VOverstepList& left = lists.Get(PRM_IMPULSE_LEFT_OVERSTEP10);
    const VOverstepList& right = lists.Get(PRM_IMPULSE_RIGHT_OVERSTEP10);
    VTextFileWriter& out = page.GetPage();
    out << L"<table>";
    // With both lists empty the page is still saved, with an empty table that has neither head nor
    // body.
    if (left.GetCount() + right.GetCount() > 0)
    {
        out << L"<thead>"
            << L"<tr><th>Координата</th><th>Величина (мм)</th><th>Порог (мм)</th><th>Длина (м)</th><th>Нить</th>"
               L"<th>Комментарий</th></tr></thead>"
            << L"<tbody>";
        out.WriteLineEnds(1);
        // The lists are not merged by coordinate: the way position starts again where the right
        // rail's rows begin.
        WriteImpulseRows(out, left, -1);
        WriteImpulseRows(out, right, 1);
        out << L"</tbody>";
    }
    out << L"</table>";
    out.WriteLineEnds(1);
    page.WriteFooter();
    // The outcome of Save is not tested here, because GetResult on the next line carries its
    // message to the caller.
    page.Save(report);
    return page.GetResult();
}

std::wstring ExportRailJaggyKmHtml(const VFileName& ride, const VFileName& report,
                                   const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport page(L"Экспорт импульсных неровностей", 1, L"Загрузка данных");
    if (!BeginPage(page, ride, database, {PRM_RAIL_JAGGY_KM_LIST},
                   L"Покилометровые характеристики неровностей на поверхности катания"))
        return page.GetResult();
    VTextFileWriter& out = page.GetPage();
    // The three head rows make 21 columns: the kilometre, six for each of the three wave classes
    // and two for the index. The last row has only 14 cells, since the kilometre and each class's
    // "Max" and "К-во" reach down into it by rowspan.
    out << L"<table><thead>";
    out.WriteLineEnds(1);
    out << L"<tr><th rowspan=3>Км</th><th colspan=6>Длинные волны</th><th colspan=6>Средние волны</th>"
           L"<th colspan=6>Короткие волны</th><th colspan=2 rowspan=2>Индекс</th></tr>"
        << L"<tr><th colspan=2>Правая нить</th><th colspan=2>Левая нить</th><th rowspan=2>Max</th>"
           L"<th rowspan=2>К-во</th><th colspan=2>Правая нить</th><th colspan=2>Левая нить</th>"
           L"<th rowspan=2>Max</th><th rowspan=2>К-во</th><th colspan=2>Правая нить</th>"
           L"<th colspan=2>Левая нить</th><th rowspan=2>Max</th><th rowspan=2>К-во</th></tr>";
    out.WriteLineEnds(1);
    out << L"<tr><th>Сред.</th><th>СКО</th><th>Сред.</th><th>СКО</th><th>Сред.</th><th>СКО</th><th>Сред.</th>"
           L"<th>СКО</th><th>Сред.</th><th>СКО</th><th>Сред.</th><th>СКО</th><th>Правая нить</th>"
           L"<th>Левая нить</th></tr>";
    out.WriteLineEnds(1);
    out << L"</thead>";
    out.WriteLineEnds(2);
    out << L"<tbody>";
    out.WriteLineEnds(1);
    for (const VRailJaggyKm& km : page.GetData().GetRailJaggyKmList().kilometres)
    {
        out << HtmlTrOpen() << HtmlTd(HtmlEscape(km.name));
        // The three calls follow the head's order of long, medium and short waves. Swapping them
        // would put figures under the wrong class with nothing to show it.
        WriteWaveClassCells(out, km, IMPULSE_BASE_15);
        WriteWaveClassCells(out, km, IMPULSE_BASE_07);
        WriteWaveClassCells(out, km, IMPULSE_BASE_02);
        out << HtmlTdNumber(L"", km.GetRailStateIndex(1), 2) << HtmlTdNumber(L"", km.GetRailStateIndex(-1), 2);
        out.WriteLineEnds(1);
        out << HtmlTrClose();
        out.WriteLineEnds(2);
    }
    return page.CloseTableAndSave(report);
}

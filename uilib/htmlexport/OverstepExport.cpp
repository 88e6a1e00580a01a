/*
 * Writes every entry of the ride's correction list as a row of one wide table, superseded versions
 * included, and saves the page. The export stops early when the passport, the coordinate or the
 * oversteps cannot be loaded, but goes on without side tracks or pulse counts. Side tracks exclude
 * their oversteps before the rows are written, because the rows show the exclusion and its reason.
 * The instruction decides whether there is a points column, and one flag carries that choice to
 * both the head and the rows.
 */
#include "uilib/htmlexport/OverstepExport.h"

#include <cmath>
#include <numbers>
#include <sstream>

#include "baselib/folders/VFileName.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/Directions.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/VOverstepCorrectionList.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// Formats in a stream of its own, so the precision set here does not carry over to later output.
// Trailing zeros stay: 3.5 with two decimals becomes 3.50, where General gives 3.5.
std::wstring Fixed(double value, int decimals)
{
    std::wostringstream text;
    text << std::fixed;
    text.precision(decimals);
    text << value;
    return text.str();
}

// Up to six significant digits, no trailing zeros.
std::wstring General(double value)
{
    std::wostringstream text;
    text << value;
    return text.str();
}

// The value of these types is divided by 100 before it is shown: 125 appears as 1.25 and 150 as
// 1.5.
bool IsHundredthsType(int type)
{
    return type == 79 || type == 80;
}

// Sets the decimals of both the value and the norm. Type 3 shows 1.5 as 1.50, while a type not
// listed here is rounded to a whole number, so 12.7 appears as 13.
int ValueDecimals(int type)
{
    switch (type)
    {
    case 3:
    case 29:
    case 30:
    case 44:
    case 45:
    case 56:
    case 57:
    case 58:
    case 59:
        return 2;
    default:
        return 0;
    }
}

// Types whose norm means nothing to the reader: sensor faults, deviations of statistics and the like.
bool HasNoNorm(int type)
{
    // The ranges overlap the list in ValueDecimals: types 29, 30, 44 and 45 show a value with two
    // decimals and a blank norm, while 3 and 56 to 59 show both.
    return (type >= 23 && type <= 30) || (type >= 44 && type <= 55) || type == 95 || type == 10035 || type == 10080;
}

// Types that stand for several elementary oversteps: their length cell also counts them.
bool ShowsAmount(int type)
{
    return type == 1 || type == 2 || type == 9;
}

// The text of an overstep group (1 to 8); "-" for any other.
std::wstring OverstepGroupText(int group)
{
    switch (group)
    {
    case 1:
        return L"ГРК";
    case 2:
        return L"Доп. параметры";
    case 3:
        return L"Сервисные ГРК";
    case 4:
        return L"Сервисные доп. пар.";
    case 5:
        return L"Экстра ГРК";
    case 6:
        return L"Экстра доп. пар.";
    case 7:
        return L"Кривые";
    case 8:
        return L"Контрольные участки";
    default:
        return L"-";
    }
}

// Stands in for a value that is absent, so that the cells after it stay under their own headings.
const wchar_t* const EMPTY_CELL = L"<td>&nbsp;</td>";

// Names 23 columns with points and 22 without. WriteRow has to fill them in this order and must be
// given the same flag, or every cell after the degree moves by one column.
void WriteHeadRow(VTextFileWriter& page, bool withPoints)
{
    page << L"<table><thead><tr>";
    page << L"<th>коорд</th><th>время</th><th>префикс</th><th>тип</th><th>величина</th><th>норма</th>";
    page << L"<th>пасп.радиус/<br>уровень</th><th>стрелка</th><th>длина/<br>№&nbsp;элем</th><th>степень</th>";
    if (withPoints)
        page << L"<th>баллы</th>";
    page << L"<th>сторона</th><th>скор.прк</th><th>скор.врем</th><th>скор.огр</th><th>примечания</th>";
    page << L"<th>исключено</th><th>ред.</th><th>группа</th><th>Вид корр</th><th>Причина корр</th>";
    page << L"<th>геогр коорд</th><th>хэш / номер</th>";
    page << L"</tr></thead><tbody>";
    page.WriteLineEnds(1);
}

void WriteValueCells(VTextFileWriter& page, const VOverstepAnalysis& overstep)
{
    const int type = overstep.GetTypeCode();
    const double value = overstep.GetValue();
    // Exactly zero counts as no value and leaves the cell blank. A small value of a whole-number
    // type is still printed, so 0.3 appears as 0.
    if (value == 0)
        page << EMPTY_CELL;
    else if (IsHundredthsType(type))
        page << L"<td>" << General(value / 100) << L"</td>";
    else
        page << L"<td>" << Fixed(value, ValueDecimals(type)) << L"</td>";
    if (HasNoNorm(type))
        page << EMPTY_CELL;
    else
        page << L"<td>" << Fixed(overstep.GetNorma(), ValueDecimals(type)) << L"</td>";
}

void WriteExclusionCell(VTextFileWriter& page, const VOverstepAnalysis& overstep)
{
    if (!overstep.IsExcluded())
    {
        page << EMPTY_CELL;
        return;
    }
    // Kept unescaped, since the comparison below needs the text just as the two constants hold it;
    // only the output is escaped.
    const std::wstring& reason = overstep.GetExclusionReason();
    page << HtmlTdOpen(L"left") << (reason.empty() ? std::wstring(L"Причина не указана") : HtmlEscape(reason));
    // The side-track exits and the kilometres left out of the evaluation are excluded by the program itself: they
    // are no exclusion by hand.
    if (reason != VSidewayList::EXCLUSION_REASON && reason != KM_EXCLUDED_REASON)
        page << L"<br>[вручную]";
    page << L"</td>";
}

// The position of the measurement point of the odometer count, as far as the ride recorded it.
void WriteGpsOfCount(VTextFileWriter& page, VDataSet& data, std::uint32_t count)
{
    // The count parameter is optional for the export, so without it the row simply goes without a
    // position.
    if (!data.IsLoaded(PRM_DPP))
        return;
    // Turns the count into the index of a measurement point; a count that is not found adds
    // nothing to the cell.
    const std::uint64_t index = data.GetUlongParameter(PRM_DPP).FindValue(count);
    if (index == BAD_INDEX)
        return;
    const VGpsRecord gps = data.GetGpsFlags(index);
    // Each part of the position has its own flag and can be absent alone. Latitude and longitude
    // are converted from radians to degrees: 0.9 becomes 51.566202. The altitude is printed as it
    // is.
    if (gps.hasLatitude)
        page << L"<br>Шир: " << Fixed(gps.latitude * 180 / std::numbers::pi, 6);
    if (gps.hasLongitude)
        page << L"<br>Долг: " << Fixed(gps.longitude * 180 / std::numbers::pi, 6);
    if (gps.hasAltitude)
        page << L"<br>Возв: " << Fixed(gps.altitude, 2);
}

// Fills one row in the column order of WriteHeadRow. Where there is nothing to show, a blank cell
// is written instead of leaving the cell out. Texts taken from the overstep, such as prefix,
// comments and correction reason, are escaped on the way.
void WriteRow(VTextFileWriter& page, VDataSet& data, const VOverstepAnalysis& overstep, bool withPoints)
{
    const int type = overstep.GetTypeCode();
    page << (overstep.IsCorrected() ? L"<tr class=selected>" : L"<tr>");
    page << L"<td class=left>" << HtmlNobrOpen() << KmPosText(overstep.GetWayCoord()) << HtmlNobrClose() << L"</td>";
    page << L"<td class=left>" << HtmlNobrOpen() << HtmlEscape(overstep.GetTimeText()) << HtmlNobrClose() << L"</td>";
    page << L"<td class=left>" << HtmlEscape(overstep.GetPrefix()) << L"</td>";
    page << L"<td class=left>" << HtmlEscape(overstep.GetTypeText()) << L"</td>";
    WriteValueCells(page, overstep);
    page << L"<td>" << Fixed(overstep.GetBpdRadius(), 0) << L"/" << Fixed(overstep.GetBpdLevel(), 0) << L"</td>";
    page << L"<td>" << (overstep.IsOnSwitch() ? L"+" : L"&nbsp;") << L"</td>";
    page.WriteLineEnds(1);
    // A zero length blanks the whole cell, the amount included. A length of 12 with an amount of 3
    // shows 12/3 for types 1, 2 and 9, and plain 12 for the others.
    if (overstep.GetLength() != 0)
    {
        page << L"<td>" << Fixed(overstep.GetLength(), 0);
        if (ShowsAmount(type))
            page << L"/" << static_cast<std::int32_t>(overstep.GetAmount());
        page << L"</td>";
    }
    else
        page << EMPTY_CELL;
    if (overstep.GetDegree() != 0)
        page << L"<td>" << static_cast<std::uint64_t>(overstep.GetDegree()) << L"</td>";
    else
        page << EMPTY_CELL;
    if (withPoints)
    {
        if (overstep.GetPenalty() != 0)
            page << L"<td>" << overstep.GetPenalty() << L"</td>";
        else
            page << EMPTY_CELL;
    }
    page << L"<td>" << SideShortText(overstep.GetSide()) << L"</td>";
    page << L"<td>";
    WriteSpeeds(page, overstep.GetSpeeds()) << L"</td><td>";
    WriteSpeeds(page, overstep.GetTempSpeeds()) << L"</td><td>";
    // Without a restriction a default VSpeeds is passed, so the column is still written and the
    // restriction speeds are not asked for.
    WriteSpeeds(page, overstep.HasRestriction() ? overstep.GetRestrictionSpeeds() : VSpeeds()) << L"</td>";
    page.WriteLineEnds(1);
    page << HtmlTdOpen(L"left") << HtmlEscape(overstep.JoinComments(L" ")) << L"</td>";
    WriteExclusionCell(page, overstep);
    page << HtmlTdOpen(L"left") << (overstep.IsEdited() ? L"Да" : L"&nbsp;") << L"</td>";
    page << L"<td class=left>" << OverstepGroupText(overstep.GetGroup()) << L"</td>";
    page << L"<td>" << overstep.GetCorrectionKindNames() << L"</td>";
    page << L"<td>" << HtmlEscape(overstep.GetCorrectionReasonText()) << L"</td>";
    page.WriteLineEnds(1);
    page << L"<td>" << HtmlNobrOpen() << L"Абс: " << Fixed(overstep.GetCoord(), 2);
    // A count of 0 is taken as not recorded: the cell then shows the absolute coordinate alone,
    // and no position is looked up.
    if (const std::uint32_t count = overstep.GetDpp(); count != 0)
    {
        page << L"<br>ДПП: " << count;
        WriteGpsOfCount(page, data, count);
    }
    page << HtmlNobrClose() << L"</td>";
    page << L"<td>" << HtmlNobrOpen() << L"<br>Хэш: " << overstep.GetHash() << L"<br>Номер: "
         << overstep.GetNumberInRow() << HtmlNobrClose() << L"</td>";
    page << L"</tr>";
    page.WriteLineEnds(2);
}
} // namespace

std::wstring ExportOverstepsHtml(const VFileName& ride, const VFileName& report,
                                 const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport page(L"Экспорт отступлений в таблицу HTML", 0, L"Подготовка файла");
    if (!page.Open(ride) || !page.LoadAprinfo(VAprinfoSource::MainWay, database, VAprinfoException::Log))
        return page.GetResult();
    page.SetMessage(L"Подготовка данных");
    if (!page.LoadRequired(PRM_ABS_COORD, L"Не загружена абсолютная координата") ||
        !page.LoadRequired(PRM_OVRS3, L"В файле отсутствуют отступления"))
        return page.GetResult();
    page.LoadOptional(PRM_SIDEWAYS, L"Не загружены боковые пути");
    page.LoadOptional(PRM_DPP, L"Не загружен ДПП");

    VDataSet& data = page.GetData();
    const VOverstepCorrectionList& oversteps = data.GetOverstepCorrectionList();
    // Has to come before the row loop, which reads the exclusion state and reason of each entry.
    data.GetSidewayList().ExcludeOversteps(oversteps.GetEntries(), data.GetAbsCoord());

    page.SetMessage(L"Построение отчета");
    page.WriteHead(L"Отступления");
    page.WriteRideDate();
    page.WriteRideBounds(VBoundsEnd::Continue);
    page.WriteInstruction();
    page.GetPage() << L"</p>";
    page.GetPage().WriteLineEnds(2);

    VTextFileWriter& out = page.GetPage();
    const bool withPoints = oversteps.GetInstruction() == INSTRUCTION_436;
    WriteHeadRow(out, withPoints);
    bool first = true;
    std::int32_t km = 0;
    for (const VOverstepAnalysisPtr& overstep : oversteps.GetEntries())
    {
        // A new table body starts when the kilometre differs from that of the previous row: 12,
        // 12, 13 breaks once, before the third row. Only neighbours are compared, so a kilometre
        // that comes back later opens another body. Without the first flag, a list starting at 12
        // would differ from the initial 0 and leave an empty body in front.
        if (!first && overstep->GetWayCoord().km != km)
        {
            out << L"</tbody><tbody>";
            out.WriteLineEnds(1);
        }
        first = false;
        km = overstep->GetWayCoord().km;
        WriteRow(out, data, *overstep, withPoints);
    }
    return page.CloseTableAndSave(report);
}

// The statement of the ride's rail pressing-out oversteps: the gauge under load against the gauge without it,
// with the place, size, threshold, set speeds and the satellite position of each.

#include <iomanip>

#include "baselib/numeric/NumericFunctions.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/overstep/VKESPKmData.h"
#include "uilib/htmlexport/PressedSectionExport.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
const wchar_t* const TITLE = L"Отступления по отжатию рельс";

// Degrees with six decimals, from radians; an empty cell when the ride has no such value there.
void WriteAngle(VTextFileWriter& page, bool available, double radians)
{
    if (!available)
    {
        page << HtmlEmptyCells(1);
        return;
    }
    // For example, 1 radian is written as 57.295780. The width of 6 adds no padding, since six
    // decimals already take at least eight characters.
    page << L"<td>" << std::fixed << std::setprecision(6) << std::setw(6) << radians * 180.0 / PI << L"</td>";
}

// Writes eight cells in the order of the head in ExportPressedSectionsHtml: place, length, value,
// threshold, speeds, latitude, longitude, altitude. The threshold is passed in because it is the
// same for the whole table.
void WriteRow(VTextFileWriter& page, VDataSet& data, const VBasicOverstep& overstep, long threshold)
{
    // The casts to long here and below cut a fraction off instead of rounding it: 12.7 would be
    // listed as 12.
    page << L"<tr><th>" << overstep.GetWayCoord() << L"</th><td>"
         << static_cast<long>(overstep.GetEnd() - overstep.GetStart()) << L"</td>";
    page.WriteLineEnds(1);
    page << L"<td>" << static_cast<long>(overstep.GetValue()) << L"</td><td>" << threshold << L"</td>";
    page.WriteLineEnds(1);
    page << L"<td>" << overstep.GetSpeeds().ToText() << L"</td>";
    page.WriteLineEnds(1);
    // The satellite record is looked up by the overstep's own coordinate. Latitude, longitude and
    // altitude each have their own flag, so one can be missing while the others are shown.
    const VGpsRecord gps = data.GetGpsAtCoord(overstep.GetCoord());
    WriteAngle(page, gps.hasLatitude, gps.latitude);
    WriteAngle(page, gps.hasLongitude, gps.longitude);
    // The altitude doesn't go through WriteAngle, because it must not be converted from radians to
    // degrees.
    if (gps.hasAltitude)
        page << L"<td>" << std::fixed << std::setprecision(6) << std::setw(2) << gps.altitude << L"</td>";
    else
        page << HtmlEmptyCells(1);
    page << L"</tr>";
    page.WriteLineEnds(2);
}
} // namespace

// Loads everything first and starts the page only when all of it is there, so a failure returns
// its message without a report being saved.
std::wstring ExportPressedSectionsHtml(const VFileName& ride, const VFileName& report,
                                       const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport statement(L"Экспорт участков отжатий в таблицу HTML", 1, L"Подготовка файла");
    if (!statement.Open(ride) || !statement.LoadAprinfo(VAprinfoSource::DatabaseOrFile, database))
        return statement.GetResult();
    statement.SetMessage(L"Подготовка данных");
    // The loop stops at the first parameter that fails. The coordinate and the two gauges come
    // before the oversteps in the list; keep that order when adding a code.
    for (const std::int32_t code : {PRM_ABS_COORD, PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_DIFF_WIDTH_OVERSTEP})
    {
        if (!statement.LoadRequired(code, L""))
            return statement.GetResult();
    }
    VDataSet& data = statement.GetData();
    // Only the oversteps of the gauge difference are listed, in the order the list holds them.
    const VOverstepList& oversteps = data.GetOversteps().diffWidth;
    statement.SetMessage(L"Экспорт отжатий");
    statement.SetRowCount(static_cast<unsigned>(oversteps.GetCount()));

    VTextFileWriter& page = statement.GetPage();
    statement.WriteHead(TITLE);
    statement.WriteRideDate();
    statement.WriteRideBounds(VBoundsEnd::BreakParagraph);
    page << L"<table><thead><tr><th>к-та</th><th>длина</th><th>величина</th><th>порог</th>";
    page.WriteLineEnds(1);
    page << L"<th>скор. прк</th><th>широта</th><th>долгота</th><th>высота</th></tr></thead><tbody>";
    page.WriteLineEnds(1);
    // Read once, outside the loop, and cut to a whole number like the values it stands beside.
    const long threshold = static_cast<long>(GetMaxDiffWidthLimit());
    for (std::size_t i = 0; i < oversteps.GetCount(); ++i)
        WriteRow(page, data, *oversteps.GetItem(i), threshold);
    page.WriteLineEnds(1);
    return statement.CloseTableAndSave(report);
}

/*
 * Writes one table row per equivalent conicity overstep, joining two lists by index: the oversteps
 * of the data set, which give place, value and threshold, and the items that
 * VEquivalentConicityData works out, which give satellite position, gauge and cant. The coordinate
 * and the oversteps are required and end the export when absent, while the passport and the
 * satellite parameters are not. The items are computed after these loads, because they draw on the
 * same data set. Number formatting is a state of the page writer, switched back and forth within
 * each row.
 */
#include "uilib/htmlexport/ConicityExport.h"

#include <iomanip>
#include <numbers>

#include "baselib/log/VProgramLog.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VPPRStatistics.h"
#include "calclib/options/VCalcOptions.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// The items hold latitude and longitude in radians: 1 becomes 57.295780 at the six decimals used
// in the table.
double Degrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

// The mean and the maximum over the overstep, or a dash when no point of it is valid.
void WriteMeanMax(VTextFileWriter& page, bool available, double mean, double max)
{
    // Both figures share one cell and one flag, so a row has the same number of cells whether or
    // not the data exists.
    if (available)
        page << L"<td>" << mean << L" / " << max << L"</td>";
    else
        page << HtmlTd(L"-");
}

// The dash keeps a missing figure apart from a measured 0.
void WriteValue(VTextFileWriter& page, bool available, double value)
{
    if (available)
        page << L"<td>" << value << L"</td>";
    else
        page << HtmlTd(L"-");
}
} // namespace

std::wstring ExportConicityOverstepsHtml(const VFileName& ride, const VFileName& report,
                                         const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport statement(L"Экспорт отступлений эквивалентной конусности в таблицу HTML", 1, L"Подготовка файла");
    if (!statement.Open(ride))
        return statement.GetResult();
    // The result is not tested: the statement goes on without a passport from this load, and the
    // failure goes to the log.
    statement.LoadAprinfo(VAprinfoSource::DatabaseOrFile, database, VAprinfoException::Log);
    statement.SetMessage(L"Подготовка данных");
    // The second load is not tried when the first fails, so a ride lacking both is reported for
    // its coordinate.
    if (!statement.LoadRequired(PRM_ABS_COORD, L"Не загружена абсолютная координата") ||
        !statement.LoadRequired(PRM_EQUIVALENT_CONICITY_OVERSTEP, L"Не загружены отступления эквивалентной конусности"))
        return statement.GetResult();
    statement.LoadOptional(PRM_GPS_LATITUDE, L"Не удалось загрузить широту GPS");
    statement.LoadOptional(PRM_GPS_LONGITUDE, L"Не удалось загрузить долготу GPS");
    VEquivalentConicityData conicity;
    // Keep this below the loads: it takes its input from the data set they fill.
    conicity.Load(statement.GetDataPtr());
    statement.SetMessage(L"Построение отчета");

    VDataSet& data = statement.GetData();
    const VAprinfo& aprinfo = data.GetAprinfo();
    const VOverstepList& oversteps = data.GetOversteps().Get(PRM_EQUIVALENT_CONICITY_OVERSTEP);
    const std::vector<VEquivalentConicityItem>& items = conicity.GetItems();
    VTextFileWriter& page = statement.GetPage();
    page << std::fixed;
    statement.WriteHead(L"Отступления эквивалентной конусности");
    statement.WriteRideDate();
    // The paragraph is left open here so that the threshold can stand in it; the closing tag is
    // written after the value.
    statement.WriteRideBounds(VBoundsEnd::Continue);
    page << L"<strong>Эквивалентная конусность:</strong> "
         << VCalcOptions::CheckInitialized(VCalcOptions::Instance())
                .GetVar(L"EQUIVALENT_CONICITY_THRESHOLD")
                .GetValue<double>()
         << L"</p>";
    page.WriteLineEnds(1);

    page << L"<table><thead><tr><th>Начало</th><th>Координата</th><th>Конец</th><th>Величина</th><th>Порог</th>"
         << L"<th>Широта</th><th>Долгота</th><th>Высота</th>"
         << L"<th>ШК ср/макс</th><th>Подукл. лев. ср/макс</th><th>Подукл. пр. ср/макс</th>" << L"</tr></thead><tbody>";
    page.WriteLineEnds(1);
    // The items are made one per overstep in list order; a list that changed under them is not read past its end.
    for (std::size_t i = 0; i < oversteps.GetCount() && i < items.size(); ++i)
    {
        const VBasicOverstep& overstep = *oversteps.GetItem(i);
        const VEquivalentConicityItem& item = items[i];
        page << std::setprecision(2) << L"<tr>";
        page << L"<td>" << aprinfo.GetWayCoord(overstep.GetStart()) << L"</td>";
        page << L"<td>" << aprinfo.GetWayCoord(overstep.GetCoord()) << L"</td>";
        page << L"<td>" << aprinfo.GetWayCoord(overstep.GetEnd()) << L"</td>";
        page << L"<td>" << overstep.GetValue() << L"</td><td>" << overstep.GetNorma() << L"</td>";
        // Degrees need the finer precision: 0.01 degree of latitude is about 1.1 km on the ground,
        // 0.000001 degree about 0.1 m.
        page << std::setprecision(6);
        WriteValue(page, item.hasLatitude, Degrees(item.latitude));
        WriteValue(page, item.hasLongitude, Degrees(item.longitude));
        // Back to two decimals for the altitude, gauge and cant cells; without this they would
        // inherit six.
        page << std::setprecision(2);
        WriteValue(page, item.hasAltitude, item.altitude);
        WriteMeanMax(page, item.hasWidth, item.widthMean, item.widthMax);
        WriteMeanMax(page, item.hasCantLeft, item.cantLeftMean, item.cantLeftMax);
        WriteMeanMax(page, item.hasCantRight, item.cantRightMean, item.cantRightMax);
        page << L"</tr>";
        page.WriteLineEnds(1);
    }
    return statement.CloseTableAndSave(report);
}

/*
 * Writes the side track sections of a ride as an HTML table of start, end and reason. The ride,
 * the absolute coordinate, the sections and the track description are loaded in one chain that
 * stops at the first failure, before the page is begun. The rows then combine three of these: a
 * section holds indices, the coordinate data turns an index into a position, and the track
 * description turns that into kilometre text.
 */
#include "uilib/htmlexport/SidewayExport.h"

#include <cstdint>

#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/htmlexport/VHtmlExport.h"

std::wstring ExportSidewaysHtml(const VFileName& ride, const VFileName& report,
                                const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport page(L"Экспорт боковых путей", 1, L"Подготовка файла");
    if (!page.Open(ride) || !page.LoadRequired(PRM_ABS_COORD, L"Не загружена абсолютная координата") ||
        !page.LoadRequired(PRM_SIDEWAYS, L"Не загружены боковые пути") ||
        !page.LoadAprinfo(VAprinfoSource::MainWay, database))
        return page.GetResult();

    const std::wstring title = L"Боковые пути";
    page.WriteHead(title);
    page.WriteRideDate();
    // The bounds leave the paragraph open for the ride kind, so it is closed by hand below.
    page.WriteRideBounds(VBoundsEnd::Continue);
    page.WriteRideKind(false);
    VTextFileWriter& out = page.GetPage();
    out << L"</p>";
    out.WriteLineEnds(2);
    out << L"<table><thead><tr><th>Начало</th><th>Конец</th><th>Причина</th></tr></thead><tbody>";
    out.WriteLineEnds(1);

    VDataSet& data = page.GetData();
    const VSidewayList& sideways = data.GetSidewayList();
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VAprinfo& aprinfo = data.GetAprinfo();
    page.SetMessage(L"Запись отчета");
    page.SetRowCount(static_cast<unsigned>(sideways.GetCount()));
    // Entries are written as the list holds them: a ride against the kilometres gives decreasing positions.
    for (const VSideway& entry : sideways.GetEntries())
    {
        // The start and end are indices, not coordinates, and must go through GetItem first.
        out << L"<tr><td>" << KmPosText(aprinfo.GetWayCoord(coords.GetItem(entry.start))) << L"</td><td>"
            << KmPosText(aprinfo.GetWayCoord(coords.GetItem(entry.end))) << L"</td><td>"
            << SidewayKindText(entry.kind) << L"</td></tr>";
        out.WriteLineEnds(1);
        // Moves the progress by one row, against the count set before the loop.
        page.StepRow();
    }
    return page.CloseTableAndSave(report);
}

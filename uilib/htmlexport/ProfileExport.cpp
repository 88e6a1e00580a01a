/*
 * Writes two HTML tables about the longitudinal profile of a ride, one row per profile mark or per
 * section of gradient change. Both exports take the same path: open the ride, load what the table
 * needs, write the head and the ride data, then the rows, and save. Loading comes first because a
 * failure there returns a message before any of the page is written. The VHtmlExport object holds
 * the data set and the page writer that the steps share. Positions are turned into kilometre text
 * through the track description, so that has to be loaded before the rows.
 */
#include "uilib/htmlexport/ProfileExport.h"

#include <cstdint>
#include <iomanip>
#include <ios>

#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VUklonList.h"
#include "calclib/profile/VProfileMarkList.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// Opens the table and leaves tbody open for the caller's rows. The groups of 4 and 5 columns in
// the first row must match the nine headings below them and the cells written for each mark.
void WriteElementsHead(VTextFileWriter& out)
{
    out << L"<table><thead>";
    out.WriteLineEnds(1);
    out << L"<tr><th colspan=4>Метка профиля</th><th colspan=5>Элемент профиля</th></tr>";
    out.WriteLineEnds(1);
    out << L"<tr>" << HtmlTh(L"№") << HtmlTh(L"Координата<br>(индекс)") << HtmlTh(L"Высота");
    out.WriteLineEnds(1);
    out << HtmlTh(L"Тип<br>элемента") << HtmlTh(L"Длина<br>элемента, м") << HtmlTh(L"Возвышение<br>в начале")
        << HtmlTh(L"Возвышение<br>в конце") << HtmlTh(L"Макс.<br>неровность") << HtmlTh(L"Макс.<br>отклонение")
        << L"</tr></thead>";
    out.WriteLineEnds(2);
    out << L"<tbody>";
}
}

std::wstring ExportProfileElementsOnRailTypesHtml(const VFileName& ride, const VFileName& report,
                                                  const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport page(L"Экспорт элементов профиля на участках типов рельсов/скреплений", 0, L"Подготовка данных");
    if (!page.Open(ride) || !page.LoadAbsCoord() || !page.LoadAprinfo(VAprinfoSource::FileOrDatabase, database))
        return page.GetResult();
    page.SetMessage(L"Загрузка профиля");
    VDataSet& data = page.GetData();
    // The irregularities bring the profile and its marks with them.
    if (!data.Load(PRM_JAGGY_PROFILE))
        return L"Не удалось загрузить профиль: " + data.GetLastError();
    // The deviations from the ideal profile are made from the marks; without them the column shows 0.
    page.LoadOptional(PRM_DIFF_PROFILE, L"Не удалось загрузить отклонение от идеального профиля");

    page.WriteHeadWithHeading(L"Элементы профиля", L"<br>Отладочная ведомость элементов профиля</h3>");
    page.WriteRideDate();
    page.WriteRideBounds(VBoundsEnd::Paragraph);
    VTextFileWriter& out = page.GetPage();
    WriteElementsHead(out);

    const VProfileMarkList& marks = data.GetProfileMarkList();
    const VAprinfo& aprinfo = data.GetAprinfo();
    const VParameter& profile = data.GetParameter(PRM_PROFILE);
    const VParameter& jaggy = data.GetParameter(PRM_JAGGY_PROFILE);
    const VParameter& deviation = data.GetParameter(PRM_DIFF_PROFILE);
    // A row describes a mark together with the element that ends at it, so n marks give n - 1
    // elements.
    for (std::uint64_t i = 0; i < marks.GetCount(); ++i)
    {
        const VProfileMark& mark = marks.GetItem(i);
        // Numbering starts at 1 for the reader, while the index in brackets is the mark's position
        // in the parameter data, the one used for the lookups below.
        out << L"<tr>" << L"<td>" << (i + 1) << L"</td>" << HtmlTdOpen(L"left")
            << KmPosText(aprinfo.GetWayCoord(mark.x)) << L" (" << mark.index << L")" << HtmlTdClose()
            << HtmlTdNumber(L"", mark.height, 0) << HtmlTdOpen(L"left")
            << (mark.curveStart ? L"<b>кривая</b>" : L"прямая") << HtmlTdClose();
        // The first mark has no mark before it and so no element; one cell over five columns keeps
        // the row as wide as the others.
        if (i == 0)
            out << L"<td colspan=5>&nbsp;</td>";
        else
        {
            const VProfileMark& previous = marks.GetItem(i - 1);
            // The length comes from the coordinates, the other cells from the indices. With marks
            // at x = 1000 and x = 1250 the second row shows a length of 250, the profile values at
            // both marks, and the largest absolute irregularity and deviation between them.
            out << HtmlTdNumber(L"", mark.x - previous.x, 0)
                << HtmlTdNumber(L"", profile.GetItem(previous.index), 0)
                << HtmlTdNumber(L"", profile.GetItem(mark.index), 0)
                << HtmlTdNumber(L"", jaggy.GetMaxAbs(previous.index, mark.index), 0)
                << HtmlTdNumber(L"", deviation.GetMaxAbs(previous.index, mark.index), 0);
        }
        out << L"</tr>";
        out.WriteLineEnds(1);
    }
    return page.CloseTableAndSave(report);
}

// Needs no separate loading of the absolute coordinate here: each record already carries the
// coordinate of its section.
std::wstring ExportSlopeOnRailTypesHtml(const VFileName& ride, const VFileName& report,
                                        const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport page(L"Экспорт значений отвода уклона на участках типов рельсов/скреплений", 0,
                     L"Подготовка данных");
    if (!page.Open(ride) || !page.LoadAprinfo(VAprinfoSource::FileOrDatabase, database))
        return page.GetResult();
    page.SetMessage(L"Загрузка отводов уклона");
    VDataSet& data = page.GetData();
    // The list is local to this export and fills itself from the data set; the data set is still
    // needed afterwards for the track description.
    VUklonList changes;
    if (!changes.Load(data))
        return L"Не удалось загрузить отвод уклона";

    page.WriteHeadWithHeading(L"Величины отвода уклона на участках пути",
                              L"<br>Отладочная ведомость значений отвода уклона на участках пути</h3>");
    page.WriteRideDate();
    page.WriteRideBounds(VBoundsEnd::Paragraph);
    VTextFileWriter& out = page.GetPage();
    out << L"<table><thead><tr><th>К-та</th><th>База</th><th>Порог</th>";
    out.WriteLineEnds(1);
    out << L"<th>Длина участка</th><th>Величина</th></tr></thead><tbody>";
    out.WriteLineEnds(1);

    const VAprinfo& aprinfo = data.GetAprinfo();
    for (const VUklon& change : changes.GetRecords())
    {
        // The absolute coordinate of the section's middle goes along in a comment.
        out << L"<tr>" << HtmlTd(KmPosText(aprinfo.GetWayCoord(change.abscoord))) << L"<!-- "
            << std::fixed << std::setprecision(2) << change.abscoord << L" -->";
        out.WriteLineEnds(1);
        // Base and threshold go through to_wstring, length and value are written with two
        // decimals. These four cells and the position make up the five columns of the head.
        out << HtmlTd(std::to_wstring(change.name_len)) << HtmlTd(std::to_wstring(change.porog))
            << HtmlTdNumber(L"", change.len, 2) << HtmlTdNumber(L"", change.val, 2) << L"</tr>";
        out.WriteLineEnds(2);
    }
    return page.CloseTableAndSave(report);
}

/*
 * Makes two pages from the PPR data of a ride: a table of statistics by picket and a page of
 * diagram pictures. The table is driven by two lists that pair a parameter code with a field of
 * the record; head and rows walk both lists in the same order and pass over codes that were not
 * loaded, which keeps the columns aligned. The picture page picks the diagrams out of the picture
 * list, writes them as files to a folder derived from the report name and links them. Both exports
 * return an empty text on success and a message otherwise.
 */
#include "uilib/htmlexport/PprExport.h"

#include <cstdint>
#include <set>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VPPRStatistics.h"
#include "uilib/htmlexport/HtmlPictureFolder.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// The parameter groups of the statistics table in their order: the nine of a mean and a maximum, then the four
// of a minimum, a maximum, a mean and a standard deviation.
struct VMeanMaxGroup
{
    std::int32_t code;
    // A pointer to a member: it names which field to read, and the record is supplied only when a
    // row is written. One loop can thus serve all the groups.
    VPprMeanMax VPPRStatPk::*field;
};
struct VSpreadGroup
{
    std::int32_t code;
    VPprSpread VPPRStatPk::*field;
};

// The order here is the order of the columns. The list of missing parameters, both head rows and
// the body rows all walk this list, so a group added here appears in each of them without further
// change.
const std::vector<VMeanMaxGroup> MeanMaxGroups = {
    {PRM_PPR_IZN_VERT_LEFT, &VPPRStatPk::wear_vert_l}, {PRM_PPR_IZN_VERT_RIGHT, &VPPRStatPk::wear_vert_r},
    {PRM_PPR_IZN_EXT_LEFT, &VPPRStatPk::wear_ext_l},   {PRM_PPR_IZN_EXT_RIGHT, &VPPRStatPk::wear_ext_r},
    {PRM_PPR_IZN_INT_LEFT, &VPPRStatPk::wear_int_l},   {PRM_PPR_IZN_INT_RIGHT, &VPPRStatPk::wear_int_r},
    {PRM_PPR_IZN_LEFT, &VPPRStatPk::wear_sum_l},       {PRM_PPR_IZN_RIGHT, &VPPRStatPk::wear_sum_r},
    {PRM_PPR_WIDTH, &VPPRStatPk::width},
};
// These groups take four columns each and come after all the mean and maximum groups, in the head
// as in the rows.
const std::vector<VSpreadGroup> SpreadGroups = {
    {PRM_PPR_POD_LEFT, &VPPRStatPk::pod_l},
    {PRM_PPR_POD_RIGHT, &VPPRStatPk::pod_r},
    {PRM_PPR_NAK_LEFT, &VPPRStatPk::nak_l},
    {PRM_PPR_NAK_RIGHT, &VPPRStatPk::nak_r},
};

// Names the parameters that get no columns in the table. If only the width was loaded, the other
// 12 of the 13 groups are listed; if all were loaded, the paragraph is left out.
void WriteMissingParameters(VTextFileWriter& out, const std::set<std::int32_t>& codes)
{
    std::wstring missing;
    auto add = [&](std::int32_t code) {
        if (!codes.contains(code))
            missing += GetParameterDisplayName(code) + L"<br>";
    };
    for (const VMeanMaxGroup& group : MeanMaxGroups)
        add(group.code);
    for (const VSpreadGroup& group : SpreadGroups)
        add(group.code);
    if (!missing.empty())
    {
        out << L"<p><strong>Незагруженные параметры:</strong><br>" << missing << L"</p>";
        out.WriteLineEnds(2);
    }
    out.WriteLineEnds(1);
}

// Kilometre and picket span both head rows, so the second row starts directly with the groups.
// With every code loaded the table has 2 + 9 * 2 + 4 * 4 = 36 columns, and the second row has 34
// cells.
void WriteStatisticsHead(VTextFileWriter& out, const std::set<std::int32_t>& codes)
{
    out << L"<table><thead><tr><th rowspan=2>км</th><th rowspan=2>пк</th>";
    out.WriteLineEnds(1);
    for (const VMeanMaxGroup& group : MeanMaxGroups)
        if (codes.contains(group.code))
            out << L"<th colspan=2>" << GetParameterDisplayName(group.code) << L"</th>";
    for (const VSpreadGroup& group : SpreadGroups)
        if (codes.contains(group.code))
            out << L"<th colspan=4>" << GetParameterDisplayName(group.code) << L"</th>";
    out << L"</tr>";
    out.WriteLineEnds(1);
    out << L"<tr>";
    for (const VMeanMaxGroup& group : MeanMaxGroups)
        if (codes.contains(group.code))
            out << L"<th>сред</th><th>макс</th>";
    for (const VSpreadGroup& group : SpreadGroups)
        if (codes.contains(group.code))
            out << L"<th>мин</th><th>макс</th><th>МО</th><th>СКО</th>";
    out << L"</tr></thead>";
    out.WriteLineEnds(1);
    out << L"<tbody>";
    out.WriteLineEnds(2);
}

// Tests the codes of the record itself, while the head was built from those of the first record.
// The cells stay under their headings only as long as the two sets are equal.
void WriteStatisticsRow(VTextFileWriter& out, const VPPRStatPk& record)
{
    out << L"<tr><th>" << record.picket.km << L"</th><th>" << record.picket.pk << L"</th>";
    out.WriteLineEnds(1);
    for (const VMeanMaxGroup& group : MeanMaxGroups)
        if (record.codes.contains(group.code))
        {
            // Applies the group's member pointer to this record, so for the width group it reads
            // record.width.
            const VPprMeanMax& value = record.*group.field;
            out << HtmlTdNumber(L"", value.mean, 2) << HtmlTdNumber(L"", value.max, 0);
            out.WriteLineEnds(1);
        }
    for (const VSpreadGroup& group : SpreadGroups)
        if (record.codes.contains(group.code))
        {
            const VPprSpread& value = record.*group.field;
            out << HtmlTdNumber(L"", value.min, 2) << HtmlTdNumber(L"", value.max, 2)
                << HtmlTdNumber(L"", value.mean, 2) << HtmlTdNumber(L"", value.sko, 2);
            out.WriteLineEnds(1);
        }
    out << L"</tr>";
    out.WriteLineEnds(2);
}

// The cross-section diagrams among the ride's PPR pictures.
constexpr std::int32_t PPR_DIAGRAM_TYPE = 7;

// The paragraph of one picture: its way position and pulse count, and the link to its file.
void WritePicture(VTextFileWriter& out, const VHtmlPictureFolder& folder, const VPicture& picture, VDataSet& data)
{
    const auto index = static_cast<std::uint32_t>(picture.index);
    const VAbsCoordData& coords = data.GetAbsCoord();
    if (index >= coords.GetCount())
    {
        // A picture of a point the ride does not have has no way position to be shown at.
        VProgramLog::Instance().Write(
            VLogRecord(L"Изображение ППР вне поездки: индекс " + std::to_wstring(index), LogLevelWarn));
        return;
    }
    // The coordinate at the picture's index is turned into a way position through the passport,
    // which is why the index had to be checked against the count first.
    out << L"<p>" << KmPosText(data.GetAprinfo().GetWayCoord(coords.GetItem(index))) << L"<br>ДПП " << picture.dpp;
    out.WriteLineEnds(1);
    // The name comes from the point index: index 1500 gives 1500_ппр.png.
    const std::wstring name = std::to_wstring(index) + L"_ппр.png";
    // A picture that cannot be written keeps its paragraph and link.
    folder.Write(picture, name);
    // The same link is both the image source and the target, so a click on the picture opens its
    // file.
    const std::wstring link = folder.Link(name);
    out << L"<br><a href=\"" << link << L"\"><img src = \"" << link << L"\"></a></p>";
    out.WriteLineEnds(1);
}
}

std::wstring ExportPprStatisticsHtml(const VFileName& ride, const VFileName& report,
                                     const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport page(L"Экспорт статистики измерений ППР на участках типов рельсов/скреплений", 0,
                     L"Подготовка данных");
    if (!page.Open(ride) || !page.LoadAbsCoord() ||
        !page.LoadAprinfo(VAprinfoSource::FileOrDatabaseStrict, database))
        return page.GetResult();
    std::vector<VPPRStatPk> records;
    const std::wstring error = GetPPRStatPickets(page.GetData(), records);
    // This message comes from the statistics and not from the page, so it is returned directly;
    // page.GetResult would not be the place to find it.
    if (!error.empty())
        return error;
    // Returning here also guarantees a first record for the code that follows.
    if (records.empty())
        return L"Нет данных";

    const std::wstring title = L"Статистические характеристики ППР на пикетах";
    page.WriteHead(title);
    page.WriteRideDate();
    page.WriteRideBounds(VBoundsEnd::LineEnd);
    VTextFileWriter& out = page.GetPage();
    // Every record carries the same codes: the parameters that could be loaded.
    const std::set<std::int32_t>& codes = records.front().codes;
    // The codes are a reference into the first record, so the records must not be changed or moved
    // until the table is written.
    WriteMissingParameters(out, codes);
    page.SetMessage(L"Экспорт данных");
    WriteStatisticsHead(out, codes);
    for (const VPPRStatPk& record : records)
        WriteStatisticsRow(out, record);
    return page.CloseTableAndSave(report);
}

std::wstring ExportPprGraphsHtml(const VFileName& ride, const VFileName& report,
                                 const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport page(L"Экспорт графиков ППР в таблицу HTML", 1, L"Подготовка файла");
    page.StepRow();
    if (!page.Open(ride) || !page.LoadAprinfo(VAprinfoSource::DatabaseOrFile, database))
        return page.GetResult();
    page.StepRow();
    page.SetMessage(L"Загрузка данных");
    page.StepRow();
    if (!page.LoadRequired(PRM_ABS_COORD, L""))
        return page.GetResult();
    page.StepRow();
    if (!page.LoadRequired(PRM_PPR_GRAPH, L""))
        return page.GetResult();
    page.StepRow();
    page.SetMessage(L"Экспорт данных");
    page.StepRow();

    page.WriteHead(L"Графики ППР");
    page.WriteRideDate();
    page.WriteRideBounds(VBoundsEnd::BreakParagraph);
    page.StepRow();

    VDataSet& data = page.GetData();
    const VPictureList& pictures = data.GetPictureList(PRM_PPR_GRAPH);
    const VHtmlPictureFolder folder(report);
    // Comes after all the loading steps, so a ride that fails to load leaves before any folder is
    // created, and before the loop that writes files into it.
    folder.Create();
    VTextFileWriter& out = page.GetPage();
    for (std::uint64_t i = 0; i < pictures.GetCount(); ++i)
    {
        const VPicture& picture = pictures.GetItem(i);
        // Pictures of other types are passed over, but the step after this test is still made for
        // them, so the number of steps follows the whole list.
        if (picture.type == PPR_DIAGRAM_TYPE)
            WritePicture(out, folder, picture, data);
        page.StepRow();
    }
    page.WriteFooter();
    // The picture files were written in the loop above, ahead of the page that links to them.
    page.Save(report);
    return page.GetResult();
}

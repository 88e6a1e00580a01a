/*
 * Exports the tape pictures of a ride as PNG files and a page that links to them. The ride is
 * opened and its picture list loaded first; then, in list order, each picture is written to the
 * folder derived from the report name and its heading and image tag are added to the page. The
 * page itself is saved last.
 */
#include "uilib/htmlexport/TapeImageExport.h"

#include <cstdint>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/htmlexport/HtmlPictureFolder.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// The file name piece and the heading of one tape kind. The heading leaves its h4 open, because
// the kilometre and the closing tag follow in the loop.
struct VTapeKind
{
    std::wstring namePart;
    std::wstring heading;
};

// A picture keeps its tape kind in its type: 3 ГРК, 4 Доп, 5 2230.
VTapeKind TapeKind(std::int32_t type)
{
    switch (type)
    {
    case 3:
        return {L"_ГРК_км", L"<h4>Лента: ГРК; км "};
    case 4:
        return {L"_Доп_км", L"<h4>Лента: Доп; км "};
    case 5:
        return {L"_2230_км", L"<h4>Лента: 2230; км "};
    default:
        // An unknown type still gives a picture and a heading, under a name of its own.
        return {L"_Неизв_км", L"<h4>Неизв; км "};
    }
}
}

std::wstring ExportTapeImagesHtml(const VFileName& ride, const VFileName& report,
                                  const boost::shared_ptr<VIBDatabase>&)
{
    VHtmlExport page(L"Экспорт изображений путеизмерительной ленты", 1, L"Подготовка файла");
    if (!page.Open(ride))
        return page.GetResult();
    page.SetMessage(L"Загрузка изображений");
    // With an empty message the data set's own last error becomes the result.
    if (!page.LoadRequired(PRM_TRACKMEASURE, L""))
        return page.GetResult();

    const std::wstring title = L"Путеизмерительные ленты";
    page.WriteHead(title);
    page.WriteRideDate();
    // Continue leaves the paragraph open for the ride kind, so the closing tag is written by hand
    // below.
    page.WriteRideBounds(VBoundsEnd::Continue);
    page.WriteRideKind(false);
    VTextFileWriter& out = page.GetPage();
    out << L"</p>";
    out.WriteLineEnds(2);

    const VPictureList& pictures = page.GetData().GetTrackMeasureList();
    page.SetMessage(L"Запись отчета");
    page.SetRowCount(static_cast<unsigned>(pictures.GetCount()));
    const VHtmlPictureFolder folder(report);
    folder.Create();
    for (std::uint64_t i = 0; i < pictures.GetCount(); ++i)
    {
        // The picture's number is kept in its index and its kilometre in its pulse count.
        const VPicture& picture = pictures.GetItem(i);
        const VTapeKind kind = TapeKind(picture.type);
        // Index 12, type 3 and kilometre 345 give "12_ГРК_км345.png". File and link must use this
        // same name.
        const std::wstring name = std::to_wstring(static_cast<std::uint32_t>(picture.index)) + kind.namePart +
                                  std::to_wstring(picture.dpp) + L".png";
        // A picture that cannot be written keeps its place in the page.
        folder.Write(picture, name);
        out << kind.heading << picture.dpp
            << L"</h4><img style=\"max-width: 100%; border: solid black thin\" src=\"" << folder.Link(name)
            << L"\">";
        out.WriteLineEnds(1);
        page.StepRow();
    }
    page.WriteFooter();
    page.Save(report);
    return page.GetResult();
}

#include "uilib/htmlexport/CameraImageExport.h"

#include <initializer_list>

#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/joints/VComplexJoint.h"
#include "calclib/joints/VPictureList.h"
#include "uilib/htmlexport/HtmlPictureFolder.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
struct VCameraSide
{
    std::int32_t side;
    // The kind of the side's camera pictures.
    std::int32_t pictureKind;
    const wchar_t* letter;
    const wchar_t* logName;
};

constexpr VCameraSide LeftCamera{-1, 1, L"L", L"Изображение левой нити DPP="};
constexpr VCameraSide RightCamera{1, 2, L"R", L"Изображение правой нити DPP="};

// The extension of a picture's content type; empty for a type the page does not show.
std::wstring PictureExtension(const VPicture& picture)
{
    if (picture.comment == L"image/png")
        return L".png";
    if (picture.comment == L"image/jpeg")
        return L".jpeg";
    return L"";
}

// The first picture of the side's camera at the frame whose type the page can show, written into the folder and
// linked in the cell. A picture of another type is logged and passed over.
void WriteSidePicture(VTextFileWriter& page, const VPictureList& pictures, const VHtmlPictureFolder& folder,
                      std::int64_t frame, const VCameraSide& camera)
{
    for (std::uint64_t i = 0; i < pictures.GetCount(); ++i)
    {
        const VPicture& picture = pictures.GetItem(i);
        if (picture.index != frame || picture.type != camera.pictureKind)
            continue;
        const std::wstring extension = PictureExtension(picture);
        if (extension.empty())
        {
            VProgramLog::Instance().Write(VLogRecord(camera.logName + std::to_wstring(picture.dpp) +
                                                         L": указан не поддерживаемый mime " + picture.comment,
                                                     LogLevelError));
            continue;
        }
        const std::wstring name = std::to_wstring(picture.dpp) + camera.letter + extension;
        // A picture that cannot be written still keeps its link: the page is the statement, the pictures go with it.
        folder.Write(picture, name);
        const std::wstring link = folder.Link(name);
        page << L"<br><a href=\"" << link << L"\"><img src = \"" << link << L"\"></a>";
        return;
    }
}

void WriteSideCell(VTextFileWriter& page, const VComplexJoint& joint, const VPictureList& pictures,
                   const VHtmlPictureFolder& folder, const VCameraSide& camera)
{
    page << HtmlTdOpen(L"left");
    if (joint.HasSide(camera.side))
        page << L"Величина зазора: " << joint.GetMeasuredGap(camera.side) << L" мм";
    WriteSidePicture(page, pictures, folder, joint.GetIndex(), camera);
    page << HtmlTdClose();
}

// The way position of the joint's frame; "-" for a joint without a frame within the ride.
std::wstring JointPlaceText(VDataSet& data, std::int64_t frame)
{
    const VAbsCoordData& coords = data.GetAbsCoord();
    if (frame < 0 || static_cast<std::uint64_t>(frame) >= coords.GetCount())
        return L"-";
    return KmPosText(data.GetAprinfo().GetWayCoord(coords.GetItem(static_cast<std::uint64_t>(frame))));
}
} // namespace

std::wstring ExportCameraImagesHtml(const VFileName& ride, const VFileName& report,
                                    const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport statement(L"Экспорт изображений подвагонной камеры в таблицу HTML", 1, L"Подготовка файла");
    statement.StepRow();
    if (!statement.Open(ride))
        return statement.GetResult();
    statement.StepRow();
    if (!statement.LoadAprinfo(VAprinfoSource::DatabaseOrFile, database))
        return statement.GetResult();
    statement.SetMessage(L"Загрузка данных");
    // The pictures of the camera that the decoding option PICTURE_SOURCE names.
    const std::int32_t picturesCode = GetPictureSourceCode();
    for (std::int32_t code : std::initializer_list<std::int32_t>{PRM_ABS_COORD, picturesCode, PRM_ZAZOR_LEFT,
                                                                 PRM_ZAZOR_RIGHT, PRM_COMPLEX_JOINTS})
    {
        statement.StepRow();
        if (!statement.LoadRequired(code, L""))
            return statement.GetResult();
    }
    statement.SetMessage(L"Экспорт данных");
    statement.StepRow();

    const VHtmlPictureFolder folder(report);
    // Whether the folder can be made is not asked: the page links its pictures all the same.
    folder.Create();

    VDataSet& data = statement.GetData();
    VTextFileWriter& page = statement.GetPage();
    statement.WriteHead(L"Комплекcная оценка стыка");
    statement.WriteRideDate();
    statement.WriteRideBounds(VBoundsEnd::BreakParagraph);
    page << L"<table><thead><tr><th>Координата</th><th>ДПП</th><th>Левая нить</th><th>Правая нить</th></tr>"
            L"</thead><tbody>";
    page.WriteLineEnds(1);
    statement.StepRow();
    const VPictureList& pictures = data.GetPictureList(picturesCode);
    for (const VComplexJoint& joint : data.GetComplexJointList().joints)
    {
        page << L"<tr>" << HtmlTh(JointPlaceText(data, joint.GetIndex())) << L"<th>" << joint.GetDpp() << L"</th>";
        WriteSideCell(page, joint, pictures, folder, LeftCamera);
        WriteSideCell(page, joint, pictures, folder, RightCamera);
        page << L"</tr>";
        page.WriteLineEnds(1);
        statement.StepRow();
    }
    return statement.CloseTableAndSave(report);
}

// The camera pictures statement of a test-kit ride whose gaps, pictures and joint evaluation are stored into the
// ride by the data set: the picture chosen for each side, the files beside the page and their links.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VComplexJoint.h"
#include "calclib/options/VDetectOptions.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/CameraImageExport.h"
#include "uilib/htmlexport/VAdminReport.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"
#include "uilib/htmlexport/tests/StoredBlocks.h"

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

namespace
{
std::vector<std::uint8_t> FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CameraImageExportTest : public VStatementTest
{
protected:
    void SetUp() override
    {
        VStatementTest::SetUp();
        ride.Write(ridePath);
    }

    // Gaps of the left rail at 100 and 300 m, of the right at 100.75 and 500 m: a joint of both rails at frames
    // 400 and 403, a left one and a right one; the pictures as given; the joints evaluated and stored.
    void StoreJoints(const std::vector<VPicture>& pictures, std::int32_t picturesCode = PRM_PICTURES)
    {
        StoreBlocks(ridePath, {PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT, picturesCode},
                    [&](VDataSet& data)
                    {
                        for (auto [code, coords] : {std::pair{PRM_ZAZOR_LEFT, std::vector<double>{100, 300}},
                                                    std::pair{PRM_ZAZOR_RIGHT, std::vector<double>{100.75, 500}}})
                        {
                            ASSERT_TRUE(data.Load(code));
                            data.GetZazorList(code).ClearRecords();
                            for (double x : coords)
                                data.GetZazorList(code).Add(
                                    VZazor(static_cast<std::int64_t>(ride.GetFrame(x)), 12.4f, 0));
                        }
                        VPictureList& list = data.GetPictureList(picturesCode);
                        for (const VPicture& picture : pictures)
                            list.Add(picture);
                        list.loaded = true;
                    });
        StoreBlocks(ridePath, {PRM_COMPLEX_JOINTS},
                    [](VDataSet& data)
                    {
                        ASSERT_FALSE(data.Load(PRM_COMPLEX_JOINTS));
                        ASSERT_TRUE(EvaluateComplexJoints(data))
                            << WStringToUtf8(data.GetComplexJointList().GetErrorText());
                    });
    }

    static VPicture Picture(std::int32_t frame, std::int32_t kind, std::uint32_t dpp, const std::wstring& mime)
    {
        VPicture picture;
        picture.index = frame;
        picture.type = kind;
        picture.dpp = dpp;
        picture.comment = mime;
        picture.data = {static_cast<std::uint8_t>(dpp % 256), 1, 2, 3};
        return picture;
    }
};
} // namespace

TEST_F(CameraImageExportTest, EachSideShowsItsGapAndTheFirstPictureOfAKnownTypeAtTheJointsFrame)
{
    StoreJoints({
        Picture(401, 1, 7001, L"image/bmp"),
        Picture(401, 1, 7002, L"image/png"),
        Picture(401, 1, 7003, L"image/jpeg"),
        Picture(400, 2, 7004, L"image/png"),
        Picture(401, 2, 7005, L"image/jpeg"),
        // The right rail of the left joint has no gap, yet its picture is shown.
        Picture(1200, 2, 7006, L"image/png"),
    });
    VLogCapture log;
    // The page's own name holds a character the page must escape in its links.
    const VFileName report = Report("zazor&pic.html");
    ASSERT_EQ(ExportCameraImagesHtml(Ride(), report, nullptr), L"");
    EXPECT_TRUE(log.Has(LogLevelError, L"Изображение левой нити DPP=7001: указан не поддерживаемый mime image/bmp"));

    const std::string page = ReadSavedPage(folder.Path() / "zazor&pic.html");
    EXPECT_EQ(HtmlPageErrors(page), std::vector<std::string>{});
    EXPECT_NE(page.find("<td class=\"left\">Величина зазора: 12.4 мм<br><a href=\"zazor&amp;pic_images/7002L.png\">"
                        "<img src = \"zazor&amp;pic_images/7002L.png\"></a></td>"),
              std::string::npos);
    EXPECT_NE(page.find("<a href=\"zazor&amp;pic_images/7005R.jpeg\">"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"left\"><br><a href=\"zazor&amp;pic_images/7006R.png\">"), std::string::npos);

    const Rows rows = HtmlTableRows(page);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Координата", "ДПП", "Левая нить", "Правая нить"}));
    const auto dpp = [this](double x)
    { return std::to_string(static_cast<std::uint32_t>(ride.Value(PRM_DPP, ride.GetFrame(x)))); };
    EXPECT_EQ(rows[1], (std::vector<std::string>{"100 км 100 м", dpp(100), "Величина зазора: 12.4 мм",
                                                 "Величина зазора: 12.4 мм"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"100 км 300 м", dpp(300), "Величина зазора: 12.4 мм", ""}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"100 км 500 м", dpp(500), "", "Величина зазора: 12.4 мм"}));

    const fs::path images = folder.Path() / "zazor&pic_images";
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(images))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"7002L.png", "7005R.jpeg", "7006R.png"}));
    EXPECT_EQ(FileBytes(images / "7002L.png"), (std::vector<std::uint8_t>{7002 % 256, 1, 2, 3}));
}

// The statement as its menu command writes it, by its report kind: the pictures are those of the camera that the
// decoding option PICTURE_SOURCE names, and a ride without them is the data set's error.
TEST_F(CameraImageExportTest, ThePicturesAreThoseOfTheChosenCamera)
{
    StoreJoints({Picture(401, 1, 8001, L"image/png")}, PRM_RA_PICTURES);
    const VFileName report = Report("zazorpic.html");
    const auto build = [&] { return VAdminReport(1032, Ride(), nullptr).Build(report.GetFullName()); };
    EXPECT_EQ(build(), L"Не загружен параметр: Изображения подвагонных камер (Отсутствует блок данных в файле)")
        << "the standard camera's pictures are not there";
    EXPECT_FALSE(fs::exists(folder.Path() / "zazorpic.html"));

    VDetectOptions::Instance().GetVar(L"PICTURE_SOURCE").SetValue(L"Радиоавионика");
    ASSERT_EQ(build(), L"");
    const std::string page = ReadSavedPage(folder.Path() / "zazorpic.html");
    EXPECT_NE(page.find("<a href=\"zazorpic_images/8001L.png\">"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder.Path() / "zazorpic_images" / "8001L.png"));
}

TEST_F(CameraImageExportTest, ARideWithoutPicturesEndsWithTheDataSetsTextAndWritesNoPage)
{
    const VFileName report = Report("zazorpic.html");
    const std::wstring result = ExportCameraImagesHtml(Ride(), report, nullptr);
    EXPECT_EQ(result, L"Не загружен параметр: Изображения подвагонных камер (Отсутствует блок данных в файле)");
    EXPECT_FALSE(fs::exists(folder.Path() / "zazorpic.html"));
    EXPECT_EQ(ExportCameraImagesHtml(VFileName(platform::ToWide(folder.Path() / "none.c4f")), report, nullptr),
              L"Не доступен локальный файл " + platform::ToWide(folder.Path() / "none.c4f"));
}

// The tape pictures of a ride as files beside their page, and the side-track entries of a ride as table rows.

#include <fstream>
#include <iterator>

#include "baselib/strlib/Strings.h"
#include "baselib/types/VPicture.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/htmlexport/SidewayExport.h"
#include "uilib/htmlexport/TapeImageExport.h"
#include "uilib/htmlexport/tests/StatsExportFixture.h"

namespace fs = std::filesystem;

namespace
{
VPicture TapePicture(std::int32_t number, std::int32_t kind, std::uint32_t km, std::uint8_t fill)
{
    VPicture picture;
    picture.index = number;
    picture.type = kind;
    picture.dpp = km;
    picture.data.assign(16, fill);
    picture.comment = L"image/png";
    return picture;
}

std::vector<std::uint8_t> FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

TEST_F(VStatsExportTest, TapePicturesAreWrittenBesideThePageAndShownUnderTheirKindAndKilometre)
{
    ride.Write(ridePath);
    ChangeRide([](VDataSet& data) {
        VPictureList& list = data.GetTrackMeasureList();
        list.Add(TapePicture(7, 3, 112, 1));
        list.Add(TapePicture(8, 9, 113, 2));
        // The same number, kind and kilometre again: the same file, replaced, shown twice.
        list.Add(TapePicture(7, 3, 112, 3));
        data.MarkChanged(PRM_TRACKMEASURE);
    });
    // A name of the user's with a character that a page must escape; a file of the folder that is not the
    // export's stays.
    const fs::path images = folder.Path() / "tape&1_images";
    fs::create_directories(images);
    std::ofstream(images / "other.txt") << "kept";

    ASSERT_EQ(WStringToUtf8(ExportTapeImagesHtml(Ride(), Report("tape&1.html"), nullptr)), "");

    EXPECT_EQ(FileBytes(images / "7_ГРК_км112.png"), std::vector<std::uint8_t>(16, 3));
    EXPECT_EQ(FileBytes(images / "8_Неизв_км113.png"), std::vector<std::uint8_t>(16, 2));
    EXPECT_TRUE(fs::exists(images / "other.txt"));
    const std::string page = Page("tape&1.html");
    EXPECT_EQ(HtmlTableCount(page), 0);
    EXPECT_TRUE(Contains(page, "<strong>Тип проезда:</strong> Рабочий\n</p>\n\n"));
    const std::string first = "<h4>Лента: ГРК; км 112</h4><img style=\"max-width: 100%; border: solid black "
                              "thin\" src=\"tape&amp;1_images/7_ГРК_км112.png\">\n";
    const std::string second =
        "<h4>Неизв; км 113</h4><img style=\"max-width: 100%; border: solid black thin\" "
        "src=\"tape&amp;1_images/8_Неизв_км113.png\">\n";
    EXPECT_TRUE(Contains(page, first + second + first)) << page;
}

TEST_F(VStatsExportTest, SideTrackEntriesAreRowsOfTheirWayPositionsAndKindInTheOrderOfTheList)
{
    ride.Write(ridePath);
    ChangeRide([this](VDataSet& data) {
        ASSERT_TRUE(data.Load(PRM_ABS_COORD));
        VSidewayList& list = data.GetSidewayList();
        list.Add({ride.GetFrame(3000), ride.GetFrame(3500), SIDEWAY_WAY});
        list.Add({ride.GetFrame(1500), ride.GetFrame(2000), SIDEWAY_EXIT});
        list.Add({ride.GetFrame(6000), ride.GetFrame(6100), 0});
        list.loaded = true;
        data.MarkChanged(PRM_SIDEWAYS);
    });

    ASSERT_EQ(WStringToUtf8(ExportSidewaysHtml(Ride(), Report("sideways.html"), nullptr)), "");

    const std::string page = Page("sideways.html");
    // The list is kept by ascending start once loaded; kilometre 104 is 1100 m long.
    const std::vector<std::vector<std::string>> expected = {
        {"Начало", "Конец", "Причина"},
        {"101 км 500 м", "102 км 0 м", "Боковой путь"},
        {"103 км 0 м", "103 км 500 м", "Путь"},
        {"105 км 900 м", "106 км 0 м", "Неопределено"},
    };
    EXPECT_EQ(HtmlTableRows(page), expected);
}

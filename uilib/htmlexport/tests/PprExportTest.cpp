// The PPR statistics per picket with the parameters that could not be loaded, and the PPR pictures of a ride as
// files beside their page.

#include <fstream>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/types/VPicture.h"
#include "c4flib/paramdesc/parameters.h"
#include "uilib/htmlexport/PprExport.h"
#include "uilib/htmlexport/tests/StatsExportFixture.h"

namespace fs = std::filesystem;

// Checks the PPR statistics table and the page of PPR pictures against data planted in a synthetic
// ride. The ride is written first, then ChangeRide edits the stored data, and only then does the
// exporter read the file. Constant series make the expected cells known in advance, and picture
// bytes that differ per picture show which one ended up on disk.
TEST_F(VStatsExportTest, PprStatisticsListTheMissingParametersAndLeaveTheirColumnsOut)
{
    ride.AddChannel(PRM_PPR_WIDTH);
    // The 3 comes back below as the mean 3.00 and the maximum 3 in each data row.
    ride.AddChannel(PRM_PPR_IZN_INT_LEFT, 3);
    ride.Write(ridePath);
    ChangeRide([](VDataSet& data) { SetSeries(data, PRM_PPR_POD_LEFT, 5.0f); });

    ASSERT_EQ(WStringToUtf8(ExportPprStatisticsHtml(Ride(), Report("ppr_stat.html"), nullptr)), "");

    const std::string page = Page("ppr_stat.html");
    // The bounds paragraph is left for the next one to end.
    EXPECT_TRUE(Contains(page, " м\n<p><strong>Незагруженные параметры:</strong><br>"));
    for (std::int32_t code : {PRM_PPR_IZN_VERT_LEFT, PRM_PPR_IZN_RIGHT, PRM_PPR_POD_RIGHT, PRM_PPR_NAK_RIGHT})
        EXPECT_TRUE(Contains(page, WStringToUtf8(GetParameterDisplayName(code)) + "<br>"));
    const std::string list = "Незагруженные параметры:</strong><br>";
    // Counting starts behind the heading, whose own <br> would otherwise make eleven instead of
    // ten.
    const std::size_t start = page.find(list) + list.size();
    EXPECT_EQ(Count(page.substr(start, page.find("</p>", start) - start), "<br>"), 10u);

    const std::vector<std::vector<std::string>> rows = HtmlTableRows(page);
    // With two head rows, a third row is needed for the loop below to check anything.
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"км", "пк", WStringToUtf8(GetParameterDisplayName(PRM_PPR_IZN_INT_LEFT)),
                                                 WStringToUtf8(GetParameterDisplayName(PRM_PPR_WIDTH)),
                                                 WStringToUtf8(GetParameterDisplayName(PRM_PPR_POD_LEFT))}));
    // The second head row has no cells for км and пк, so its positions are two less than in the
    // data rows: data cell 8 stands under entry 6, МО, and holds the 5.00 of the series set above.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"сред", "макс", "сред", "макс", "мин", "макс", "МО", "СКО"}));
    for (std::size_t i = 2; i < rows.size(); ++i)
    {
        ASSERT_EQ(rows[i].size(), 10u);
        EXPECT_EQ(rows[i][2], "3.00");
        EXPECT_EQ(rows[i][3], "3");
        EXPECT_EQ(rows[i][8], "5.00");
    }
    EXPECT_EQ(rows[2][0], "100");
    EXPECT_EQ(rows[2][1], "1");
}

TEST_F(VStatsExportTest, PprPicturesOfTheirTypeAreWrittenBesideThePageWithTheirPositionAndLink)
{
    ride.Write(ridePath);
    // Ten frames past the frame count, so this picture has no place in the ride.
    const std::uint64_t beyond = ride.GetFrameCount() + 10;
    ChangeRide([this, beyond](VDataSet& data) {
        VPictureList& list = data.GetPictureList(PRM_PPR_GRAPH);
        auto add = [&](std::uint64_t frame, std::int32_t type, std::uint32_t dpp, std::uint8_t fill) {
            VPicture picture;
            picture.index = static_cast<std::int32_t>(frame);
            picture.type = type;
            picture.dpp = dpp;
            // Eight equal bytes stand in for an image; the fill value identifies the picture when
            // the file is read back.
            picture.data.assign(8, fill);
            picture.comment = L"image/png";
            list.Add(picture);
        };
        add(ride.GetFrame(1500), 7, 6000, 1);
        // Inside the ride but of type 1, where the others have type 7: it gets neither a file nor
        // a link.
        add(ride.GetFrame(2000), 1, 8000, 2);
        add(beyond, 7, 9000, 3);
        // The same point again: the same file, replaced, linked twice.
        add(ride.GetFrame(1500), 7, 6001, 4);
        data.MarkChanged(PRM_PPR_GRAPH);
    });
    VLogCapture log;

    ASSERT_EQ(WStringToUtf8(ExportPprGraphsHtml(Ride(), Report("ppr&graph.html"), nullptr)), "");

    const fs::path images = folder.Path() / "ppr&graph_images";
    // The name is built from the frame index, which is why two pictures of one frame share a file.
    const std::string name = std::to_string(ride.GetFrame(1500)) + "_ппр.png";
    std::ifstream in(images / name, std::ios::binary);
    // Bytes of 4 are those of the picture added last, so the later one replaced the bytes of 1.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), std::string(8, '\4'));
    // A single entry in the folder shows that neither the type 1 picture nor the one outside the
    // ride was written.
    EXPECT_EQ(std::distance(fs::directory_iterator(images), fs::directory_iterator()), 1);
    EXPECT_TRUE(log.Has(LogLevelWarn, L"Изображение ППР вне поездки: индекс " + std::to_wstring(beyond)));

    const std::string page = Page("ppr&graph.html");
    // The folder on disk keeps the plain ampersand, while the link in the page has it escaped.
    const std::string link = "ppr&amp;graph_images/" + name;
    auto paragraph = [&](const std::string& dpp) {
        return "<p>101 км 500 м<br>ДПП " + dpp + "\n<br><a href=\"" + link + "\"><img src = \"" + link +
               "\"></a></p>\n";
    };
    // The two paragraphs must follow each other directly up to the end of the body, in list order,
    // so a paragraph for a skipped picture would break the match.
    EXPECT_TRUE(Contains(page, "<br>\n</p>\n\n" + paragraph("6000") + paragraph("6001") + "</body>")) << page;
}

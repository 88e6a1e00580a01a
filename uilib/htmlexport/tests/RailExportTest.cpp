// The rail lengths and the rail creep statements of a test-kit ride, with the rail lengths and the creep beacons
// stored into the ride by the data set.

#include <gtest/gtest.h>

#include <filesystem>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/RailExport.h"
#include "uilib/htmlexport/VAdminReport.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"
#include "uilib/htmlexport/tests/StoredBlocks.h"

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

namespace
{
class RailExportTest : public VStatementTest
{
protected:
    std::string Export(decltype(&ExportRailLengthsHtml) exporter, const std::string& name)
    {
        const std::wstring result = exporter(Ride(), Report(name), nullptr);
        EXPECT_EQ(result, L"");
        const std::string page = ReadSavedPage(folder.Path() / name);
        EXPECT_EQ(HtmlPageErrors(page), std::vector<std::string>{});
        return page;
    }
};
} // namespace

TEST_F(RailExportTest, EachRailShowsTheJointsAtItsEndsAndIsAFaultWhenTheyDoNotBound)
{
    // A worn stretch of 7 mm at its peak on the circle of the first curve, where the wear is measured, in the
    // face wear of both rails (the default wear source), as either may be the worn one.
    for (std::int32_t code : {PRM_PPR_IZN_INT_LEFT, PRM_PPR_IZN_INT_RIGHT})
    {
        ride.AddChannel(code);
        ride.AddDefect({code, 2097, 10, 7});
    }
    ride.Write(ridePath);
    // The left joints of the kit lie every 25 m from 10 m, each gap 8 mm, without rail temperature.
    StoreBlocks(ridePath, {PRM_RAIL_LEN_LEFT},
                [this](VDataSet& data)
                {
                    VZazorList& lengths = data.GetZazorList(PRM_RAIL_LEN_LEFT);
                    // A rail length record stands at the rail's end.
                    for (auto [end, length] :
                         {std::pair{35.0, 24.996f}, {60.0, 23.8f}, {85.25, 0.5f}, {110.0, 12.504f}, {2110.0, 25.0f}})
                        lengths.Add(VZazor(static_cast<std::int64_t>(ride.GetFrame(end)), length, 0));
                    lengths.loaded = true;
                });
    const std::string page = Export(&ExportRailLengthsHtml, "rail_length.html");
    EXPECT_NE(page.find("<h3>" + ridePath.string() + "<br>Длины рельсов</h3>"), std::string::npos);
    EXPECT_NE(page.find("<strong>Левая нить:</strong><table><thead><tr>\n<th colspan=\"4\">начало</th>"),
              std::string::npos);
    EXPECT_NE(page.find("<th>температура (°C)</th>"), std::string::npos);
    ASSERT_EQ(HtmlTableCount(page), 2);

    const std::string joint = "Не определено";
    const Rows left = HtmlTableRows(page, 0);
    ASSERT_EQ(left.size(), 7u);
    EXPECT_EQ(left[0], (std::vector<std::string>{"начало", "конец", "износ", "длина (м)", "комментарий"}));
    struct Case
    {
        const char* name;
        std::vector<std::string> cells;
    };
    const std::vector<Case> cases{
        {"a sound rail, its length rounded to 25",
         {"100 км 10 м", "8", "-", joint, "100 км 35 м", "8", "-", joint, "-", "-", "25", ""}},
        {"the start joint 1.2 m off",
         {"100 км 36 м", "-", "-", "-", "100 км 60 м", "8", "-", joint, "-", "-", "23.8", "сбой"}},
        {"both ends at one gap",
         {"100 км 85 м", "8", "-", joint, "100 км 85 м", "8", "-", joint, "-", "-", "0.5", "сбой"}},
        {"a length of 12.504 m",
         {"100 км 97 м", "-", "-", "-", "100 км 110 м", "8", "-", joint, "-", "-", "12.5", "сбой"}},
        {"a worn rail", {"102 км 85 м", "8", "-", joint, "102 км 110 м", "8", "-", joint, "1", "7", "25", ""}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(left[i + 2], cases[i].cells);
    }
    // No rail lengths of the right thread: its table has the head and no row.
    EXPECT_EQ(HtmlTableRows(page, 1).size(), 2u);
}

TEST_F(RailExportTest, EachCreepPlaceShowsItsCoefficientAndTheRadiusOfItsCurve)
{
    // After the kit's own curves, which the passport keeps in order.
    ride.AddCurve({.start = 9000, .radius = 320});
    ride.Write(ridePath);
    StoreBlocks(ridePath, {PRM_BEACONS_LEFT, PRM_BEACONS_RIGHT},
                [this](VDataSet& data)
                {
                    const auto beacon = [this](VUgonList& list, double at, float shift)
                    {
                        list.Add(VUgon{ride.GetFrame(at), shift, false});
                        list.loaded = true;
                    };
                    beacon(data.GetUgonList(PRM_BEACONS_LEFT), 1000, 8);
                    beacon(data.GetUgonList(PRM_BEACONS_RIGHT), 1002, 10);
                    beacon(data.GetUgonList(PRM_BEACONS_LEFT), 9200, 12);
                    beacon(data.GetUgonList(PRM_BEACONS_RIGHT), 6500, 7);
                });
    // As the menu command writes it, by its report kind.
    ASSERT_EQ(VAdminReport(1038, Ride(), nullptr).Build(Report("rail_movement.html").GetFullName()), L"");
    const std::string page = ReadSavedPage(folder.Path() / "rail_movement.html");
    EXPECT_EQ(HtmlPageErrors(page), std::vector<std::string>{});
    // The head row is closed before the head.
    EXPECT_NE(page.find("<th>K<sub>уг</sub></th><th>радиус (м)</th></tr></thead>\n<tbody>\n"), std::string::npos);
    const Rows rows = HtmlTableRows(page);
    // Straight track: the larger share 10 × 5 / 40; left only in R 320: 12 × 5 / 25; right only in R 600: 7 × 5 / 35.
    EXPECT_EQ(rows, (Rows{{"км", "м", "Kуг", "радиус (м)"},
                          {"101", "1", "1.25", "-"},
                          {"106", "400", "1", "600"},
                          {"109", "100", "2.4", "320"}}));
}

TEST_F(RailExportTest, FailuresEndTheStatementWithTheirTextsAndNoPage)
{
    EXPECT_EQ(ExportRailLengthsHtml(Ride(), Report("rail_length.html"), nullptr),
              L"Не доступен локальный файл " + Ride().GetFullName());
    ride.Write(ridePath);
    // The kit writes no creep beacons.
    EXPECT_EQ(ExportRailCreepHtml(Ride(), Report("rail_movement.html"), nullptr),
              L"Не загружен параметр: Угон плетей бесстыкового пути (по обеим нитям) (Не загружены исходные данные для "
              L"расчёта)");
    const VFileName unwritable = Report("missing/rail_length.html");
    EXPECT_EQ(ExportRailLengthsHtml(Ride(), unwritable, nullptr), MissingFolderSaveError(unwritable));
    EXPECT_FALSE(fs::exists(folder.Path() / "rail_length.html"));
    EXPECT_FALSE(fs::exists(folder.Path() / "rail_movement.html"));
}

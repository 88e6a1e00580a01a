// The wear, FPO, mark and speed-limit tables of the curve statements on an evaluated test-kit ride whose two
// passport curves are marked: the right curve of R 800 at 2000-2420 m (its thrust rail the left one) and the left
// curve of R 600 at 6300-6720 m (its thrust rail the right one).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <regex>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/detectors/VChainCurveWearBuilder.h"
#include "calclib/options/VDetectOptions.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/CurveExport.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"

namespace fs = std::filesystem;

namespace
{
using VRows = std::vector<std::vector<std::string>>;

const std::string NBSP = "\xC2\xA0";

// Rounds a printed figure the way the page does, for the cells whose text a test computes.
std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Saves the curve marking and the model curves of the ride's passport curves into its file, with what more the
// caller writes through the data set.
void MarkCurves(const fs::path& path, const testkit::VSyntheticRide& ride,
                const std::function<void(VDataSet&)>& more = {})
{
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
    ASSERT_TRUE(data.Load(PRM_ABS_COORD));
    testkit::MarkPassportCurves(data, ride, ride.GetCurves());
    data.MarkChanged(PRM_CURVE_MARKS);
    data.MarkChanged(PRM_MODEL_CURVES);
    if (more)
        more(data);
    ASSERT_TRUE(data.Save(std::wstring())) << WStringToUtf8(data.GetLastError());
}

class CurveWearTablesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        // The wear oversteps of the curves come from the detectors, as in the programs.
        InstallChainCurveWearBuilder();
        ridePath = folder.Path() / testkit::RideFileName;
        // The default wear source: the working face of the PPR profiles.
        ride.AddChannel(PRM_PPR_IZN_INT_LEFT);
        ride.AddChannel(PRM_PPR_IZN_INT_RIGHT);
        // The right curve: its thrust rail worn to 13 and to 26 mm, its other rail to 8 mm.
        ride.AddDefect({PRM_PPR_IZN_INT_LEFT, 2150, 40, 13.4f});
        ride.AddDefect({PRM_PPR_IZN_INT_LEFT, 2320, 30, 26.0f});
        ride.AddDefect({PRM_PPR_IZN_INT_RIGHT, 2250, 40, 8.0f});
        // The left curve: only its other rail, the left one, worn to 3 mm over a long stretch.
        ride.AddDefect({PRM_PPR_IZN_INT_LEFT, 6500, 200, 3.4f});
        WriteEvaluatedRide(ridePath, ride);
        // The outer-face wear the test kit does not record: 18 mm on the left rail over 2200-2230 m, on the
        // right rail over 2300-2340 m, through the data set's own writer.
        MarkCurves(ridePath, ride, [this](VDataSet& data) {
            WriteOuterWear(data, PRM_PPR_IZN_EXT_LEFT, 2200, 2230);
            WriteOuterWear(data, PRM_PPR_IZN_EXT_RIGHT, 2300, 2340);
        });
    }

    void WriteOuterWear(VDataSet& data, std::int32_t code, double from, double to)
    {
        VParameter& wear = data.GetParameter(code);
        wear.Create(ride.GetFrameCount(), 1, 0.0f);
        for (std::uint64_t i = ride.GetFrame(from); i <= ride.GetFrame(to); ++i)
            wear.GetItem(i) = 18.0f;
        data.MarkChanged(code);
    }

    // The saved page of the curve statement of the selector.
    std::string Page(int selector)
    {
        const fs::path report = folder.Path() / ("page" + std::to_string(selector) + ".html");
        EXPECT_EQ(WStringToUtf8(ExportCurvesHtml(selector, VFileName(platform::ToWide(ridePath)),
                                                 VFileName(platform::ToWide(report)), nullptr)),
                  "");
        const std::string text = ReadSavedPage(report);
        EXPECT_EQ(HtmlPageErrors(text), std::vector<std::string>());
        return text;
    }

    // The rows of the page's table after its header rows.
    VRows Body(const std::string& page, std::size_t headerRows)
    {
        VRows rows = HtmlTableRows(page);
        EXPECT_GE(rows.size(), headerRows);
        rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min(headerRows, rows.size())));
        return rows;
    }

    TempFolder folder;
    fs::path ridePath;
    testkit::VSyntheticRide ride;
};

// The text of one cell of the table body: its row (from 0, after the header rows) and its column.
struct VCellCase
{
    std::size_t row;
    std::size_t column;
    std::string text;
};

void ExpectCells(const VRows& rows, const std::vector<VCellCase>& cases)
{
    for (const VCellCase& c : cases)
    {
        SCOPED_TRACE("row " + std::to_string(c.row) + ", column " + std::to_string(c.column));
        ASSERT_LT(c.row, rows.size());
        ASSERT_LT(c.column, rows[c.row].size());
        EXPECT_EQ(rows[c.row][c.column], c.text);
    }
}
} // namespace

TEST_F(CurveWearTablesTest, ThePicketTableCountsTheWearStretchesOfEachRangeAndPrintsNoDecimals)
{
    const std::string page = Page(2);
    const VRows rows = Body(page, 2);
    // Five pickets of the first curve (102 km 1 to 5 пк), four of the second.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].size(), 28u);
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[1].size(), 27u);
    EXPECT_EQ(rows[5][0], "2");
    // Columns of a continuation row: 0 km, 1 пк, 2-3 bounds, 4-11 loaded, 12-19 unloaded, 20-23 gauge, 24-26.
    ExpectCells(rows, {
                          {1, 1, "2"},
                          {1, 2, "102 км 100 м"},
                          {1, 3, "102 км 200 м"},
                          {1, 6, "13"},       // the loaded maximum
                          {1, 7, "-"},        // no corrupt frame
                          {1, 8, "2 (14 м)"}, // both flanks of the 13 mm bump lie in 5...12
                          {1, 9, "1 (10 м)"}, // its top in 12...15
                          {1, 10, NBSP},
                          {1, 11, NBSP},
                          {1, 14, "0"},       // the unloaded maximum
                          {2, 14, "8"},
                          {2, 16, "1 (18 м)"},
                          {3, 11, "1 (9 м)"}, // the 26 mm bump reaches above 20 mm
                          {3, 20, "1520"},
                          {3, 23, "-"},
                          {3, 24, "120/80 (120)"},
                          {3, 25, "50/50 (50)"}, // the 26 mm restrict the speeds
                          {3, 26, "800"},
                          {1, 25, "120/80 (120)"},
                      });
    // The restricted picket shows its loaded maximum and its restriction in bold, the others neither.
    EXPECT_NE(page.find("<td><strong>26</strong></td>"), std::string::npos);
    EXPECT_NE(page.find("<td><strong>50/50 (50)</strong></td>"), std::string::npos);
    EXPECT_NE(page.find("<td>13</td>"), std::string::npos);
    EXPECT_EQ(page.find("<strong>120/80"), std::string::npos);
    for (const auto& row : rows)
        for (const std::string& cell : row)
            EXPECT_EQ(cell.find('.'), std::string::npos) << cell;
}

TEST_F(CurveWearTablesTest, TheLinkTableShowsARestrictingWearInBoldAndNoCorruptFramesAsZero)
{
    const std::string page = Page(3);
    const VRows rows = Body(page, 2);
    ASSERT_GE(rows.size(), 18u);
    EXPECT_EQ(rows[0].size(), 17u);
    // The link of the 26 mm wear of the first curve: the admissible speeds fall to 50 km/h.
    const auto link = std::find_if(rows.begin(), rows.end(),
                                   [](const auto& row) { return !row.empty() && row[0] == "102 км 315 м"; });
    ASSERT_NE(link, rows.end());
    const std::vector<std::string> expected{"102 км 315 м", "102 км 340 м", "25",   "13", "26",     "0", "0", "0",
                                            "0",            "1520",         "1520", "0",  "120/80", "50/50", "",
                                            "800"};
    EXPECT_EQ(*link, expected);
    EXPECT_NE(page.find("<td><strong>26</strong></td>"), std::string::npos);
    EXPECT_NE(page.find("<td><strong>50/50</strong></td>"), std::string::npos);
    // A link without restriction is not bold.
    EXPECT_NE(page.find("<td>13</td><td>0</td><td>0</td><td>0</td><td>0</td><td>1520</td>"), std::string::npos);
}

TEST_F(CurveWearTablesTest, WithoutItsGaugeThePicketAndLinkTablesGiveEachCurveItsNumberAlone)
{
    // The ride records no PPR gauge.
    VOptionVar& widthSource = VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE");
    widthSource.SetValue(L"ППР");
    for (const int selector : {2, 3})
    {
        SCOPED_TRACE(selector);
        const std::string page = Page(selector);
        EXPECT_EQ(Body(page, 2), (VRows{{"1"}, {"2"}}));
        EXPECT_NE(page.find("<tbody><tr><th>1</th></tbody>"), std::string::npos);
    }
    widthSource.SetValue(L"стандарт");
}

TEST_F(CurveWearTablesTest, TheDistributionListsTheClassesUpwardsWithTheMetresAtOrAboveEach)
{
    const VRows rows = Body(Page(5), 1);
    // The first curve's classes run from (-1, 0] up to (25, 26]; the second curve's thrust rail is not worn.
    ASSERT_EQ(rows.size(), 27u + 1u);
    const std::vector<std::string> first{"1", "102 км 0 м", "102 км 420 м", "2.00", "26.00", "-1", "0", "358", "421"};
    EXPECT_EQ(rows[0], first);
    for (std::size_t i = 1; i < 27; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(rows[i].size(), 4u);
        EXPECT_EQ(std::stoi(rows[i][0]), static_cast<int>(i) - 1);
        EXPECT_EQ(std::stoi(rows[i][1]), static_cast<int>(i));
        // Metres at or above the class: its own and those at or above the next, within the rounding.
        const int next = i + 1 < 27 ? std::stoi(rows[i + 1][3]) : 0;
        EXPECT_LE(std::abs(std::stoi(rows[i][3]) - std::stoi(rows[i][2]) - next), 1);
    }
    EXPECT_EQ(rows[26][2], rows[26][3]);
    ASSERT_EQ(rows[27].size(), 9u);
    const std::vector<std::string> second{"2", "106 км 200 м", "106 км 610 м", "0.00", "0.00", "-1", "0"};
    EXPECT_EQ(std::vector<std::string>(rows[27].begin(), rows[27].begin() + 7), second);
    EXPECT_EQ(rows[27][7], rows[27][8]);
}

TEST_F(CurveWearTablesTest, TheThresholdTableGivesEachRailItsStretchesOrADashRow)
{
    const VRows rows = Body(Page(6), 1);
    // The first curve: six thresholds over each bump of the thrust rail, four over the 8 mm of the other rail.
    ASSERT_EQ(rows.size(), 16u + 4u);
    EXPECT_EQ(rows[0][3], "Нагруженная (12)");
    const std::vector<std::string> firstStretch{"0", "13.00", "102 км 147 м", "102 км 133 м", "102 км 168 м", "35"};
    EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 4, rows[0].end()), firstStretch);
    EXPECT_EQ(rows[1][0], "1");
    EXPECT_EQ(rows[12][0], "Ненагруженная (4)");
    EXPECT_EQ(rows[12][2], "8.00");
    // The second curve: no loaded stretch, the unloaded rail over 0, 1 and 2 mm, listed by start.
    const std::vector<std::string> loadedDashes{"2", "106 км 200 м", "106 км 610 м", "Нагруженная",
                                                "-", "-", "-", "-", "-", "-"};
    EXPECT_EQ(rows[16], loadedDashes);
    EXPECT_EQ(rows[17][0], "Ненагруженная (3)");
    for (std::size_t k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        const std::vector<std::string>& row = rows[17 + k];
        const std::size_t at = k == 0 ? 1 : 0;
        ASSERT_EQ(row.size(), at + 6);
        EXPECT_EQ(row[at], std::to_string(k));
        EXPECT_EQ(row[at + 1], "3.00");
        EXPECT_GT(std::stoi(row[at + 5]), 20);
    }
}

TEST_F(CurveWearTablesTest, TheOuterWearTableReadsTheOuterRailOfEachCurve)
{
    const VRows rows = Body(Page(7), 1);
    ASSERT_EQ(rows.size(), 2u);
    // The right curve is read on the left rail only; the left curve's right rail has no wear.
    const std::vector<std::string> right{"1", "102 км 0 м", "102 км 420 м", "18.00", "102 км 200 м", "102 км 200 м",
                                         "102 км 230 м", "30"};
    EXPECT_EQ(rows[0], right);
    const std::vector<std::string> left{"2", "106 км 200 м", "106 км 610 м", "-", "-", "-", "-", "-"};
    EXPECT_EQ(rows[1], left);
}

TEST_F(CurveWearTablesTest, TheRangeTableSetsBothRailsSideBySideAndLeavesOutACurveWithoutStretches)
{
    const VRows rows = Body(Page(13), 2);
    // Ten stretches of the thrust rail against one of the other rail; the second curve, worn to 3 mm only, is
    // not in the table.
    ASSERT_EQ(rows.size(), 10u);
    const std::vector<std::string> first{"1",       "102 км 0 м",   "102 км 420 м", "800",
                                         "правая",  "102 км 138 м", "102 км 145 м", "5...12",
                                         "11",      "102 км 241 м", "102 км 259 м", "5...12",
                                         "8"};
    EXPECT_EQ(rows[0], first);
    const std::vector<std::string> top{"102 км 316 м", "102 км 325 м", ">20", "26", NBSP, NBSP, NBSP, NBSP};
    EXPECT_EQ(rows[6], top);
    for (std::size_t k = 1; k < rows.size(); ++k)
        EXPECT_EQ(rows[k].size(), 8u) << k;
}

TEST_F(CurveWearTablesTest, TheFpoTableCutsAnAreaAtAKilometreStart)
{
    const VRows rows = Body(Page(4), 2);
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].size(), 20u);
    ASSERT_EQ(rows[1].size(), 19u);
    // The first curve's area runs over the start of kilometre 102: its second piece starts there.
    EXPECT_EQ(rows[0][2], "102 км 0 м");
    EXPECT_EQ(rows[1][0], "102 км 0 м");
    const std::regex integer("-?[0-9]+|-");
    const std::regex twoDecimals("-?[0-9]+\\.[0-9]{2}");
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        SCOPED_TRACE(r);
        const std::size_t at = rows[r].size() == 20 ? 3 : 2;
        EXPECT_EQ(rows[r][at + 2], "пасс");
        for (std::size_t c : {0, 1, 3, 4, 5, 6})
            EXPECT_TRUE(std::regex_match(rows[r][at + c], integer)) << rows[r][at + c];
        for (std::size_t c : {7, 8, 9, 10, 12, 13, 15})
            EXPECT_TRUE(std::regex_match(rows[r][at + c], twoDecimals)) << rows[r][at + c];
        EXPECT_EQ(rows[r][at + 13], "0.60");
    }
}

TEST_F(CurveWearTablesTest, TheMarkTableGivesEachMarkItsPlaceValueAndGpsPosition)
{
    // The curve marks and the marks of the model curves, which follow the same passport curves.
    for (const int selector : {10, 11})
    {
        SCOPED_TRACE(selector);
        const VRows rows = Body(Page(selector), 2);
        ASSERT_EQ(rows.size(), 8u);
        EXPECT_EQ(rows[0].size(), 11u);
        const std::uint64_t frame = ride.GetFrame(2060);
        const std::vector<std::string> second{"102 км 60 м",
                                              "62.50",
                                              Fixed(ride.Value(PRM_GPS_LATITUDE, frame) * 180 / std::numbers::pi, 6),
                                              Fixed(ride.Value(PRM_GPS_LONGITUDE, frame) * 180 / std::numbers::pi, 6),
                                              "0.00",
                                              "102 км 60 м",
                                              "90.00",
                                              Fixed(ride.Value(PRM_GPS_LATITUDE, frame) * 180 / std::numbers::pi, 6),
                                              Fixed(ride.Value(PRM_GPS_LONGITUDE, frame) * 180 / std::numbers::pi, 6),
                                              "0.00"};
        EXPECT_EQ(rows[1], second);
        EXPECT_EQ(rows[5][1], "-83.33");
        EXPECT_EQ(rows[5][6], "-120.00");
    }
}

TEST_F(CurveWearTablesTest, TheSpeedLimitTableBoldsEveryPairWhoseAdmissibleSpeedIsBelowTheOrder)
{
    const std::string page = Page(14);
    const VRows rows = Body(page, 1);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[0][1], "102 км 1 пк");
    EXPECT_EQ(rows[1][0], "102 км 2 пк");
    EXPECT_EQ(rows[5][1], "106 км 3 пк");
    EXPECT_EQ(rows[1][1].rfind("пасс" + NBSP, 0), 0u) << rows[1][1];
    // Every pair of the page, bold exactly when its admissible speed is below the order speed.
    const std::regex pair("(<b>)?(-|[0-9]+)/(-|[0-9]+)(</b>)?");
    std::size_t bold = 0;
    std::size_t plain = 0;
    const std::string body = page.substr(page.find("</thead>"));
    for (auto it = std::sregex_iterator(body.begin(), body.end(), pair); it != std::sregex_iterator(); ++it)
    {
        const std::smatch& m = *it;
        const int order = m[2] == "-" ? -1 : std::stoi(m[2]);
        const int admissible = m[3] == "-" ? -1 : std::stoi(m[3]);
        EXPECT_EQ(m[1].matched, order - admissible > 0) << m.str();
        EXPECT_EQ(m[1].matched, m[4].matched) << m.str();
        ++(m[1].matched ? bold : plain);
    }
    EXPECT_GT(bold, 0u);
    EXPECT_GT(plain, 0u);
}

TEST(CurveOuterWearStatement, ARideWithoutTheOuterFaceWearIsRefusedWithTheDataSetsErrorAndNoPage)
{
    EnsureWxStarted();
    TempFolder folder;
    const fs::path path = folder.Path() / testkit::RideFileName;
    const testkit::VSyntheticRide ride;
    ride.Write(path);
    MarkCurves(path, ride);
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(data.Load(PRM_ABS_COORD));
    ASSERT_FALSE(data.Load(PRM_PPR_IZN_EXT_LEFT));
    ASSERT_FALSE(data.GetLastError().empty());
    const fs::path report = folder.Path() / "curve_wearovrx.html";
    EXPECT_EQ(WStringToUtf8(
                  ExportCurvesHtml(7, VFileName(platform::ToWide(path)), VFileName(platform::ToWide(report)), nullptr)),
              WStringToUtf8(data.GetLastError()));
    EXPECT_FALSE(fs::exists(report));
}

// The equivalent conicity statement of a test-kit ride, its conicity channel stored into the ride by the data set.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/ConicityExport.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"
#include "uilib/htmlexport/tests/StoredBlocks.h"

namespace fs = std::filesystem;

namespace
{
// Runs the conicity overstep export on a synthetic ride file in a temporary folder and checks the
// saved page or the returned error text. Set-up writes the ride without a conicity channel;
// StoreConicity then adds one to that same file, so a test chooses between the two states by
// calling it or not. An empty returned text means the page was saved.
class ConicityExportTest : public VStatementTest
{
protected:
    void SetUp() override
    {
        VStatementTest::SetUp();
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
        // The file must exist before StoreConicity, which edits it in place.
        ride.Write(ridePath);
    }

    // The conicity 0.6 over 3000-3010 m, 0.2 elsewhere: one overstep.
    void StoreConicity()
    {
        StoreBlocks(ridePath, {PRM_EQUIVALENT_CONICITY},
                    [this](VDataSet& data)
                    {
                        VParameter& series = data.GetParameter(PRM_EQUIVALENT_CONICITY);
                        series.Create(data.GetFrameCount(), 1, 0.0f);
                        for (std::uint64_t i = 0; i < data.GetFrameCount(); ++i)
                        {
                            const double x = ride.GetCoord(i);
                            // Both ends of the stretch count. Against the threshold 0.4, 0.6
                            // oversteps and 0.2 does not, so the frames form a single run.
                            series.GetItem(i) = x >= 3000 && x <= 3010 ? 0.6f : 0.2f;
                        }
                        // The values were filled in memory, not read from the file, so the flag is
                        // set by hand.
                        series.loaded = true;
                    });
    }
};
} // namespace

TEST_F(ConicityExportTest, EachOverstepShowsItsPlaceValueThresholdPositionAndGauge)
{
    StoreConicity();
    ASSERT_EQ(ExportConicityOverstepsHtml(Ride(), Report("equiv_conicity.html"), nullptr), L"");
    const std::string page = ReadSavedPage(folder.Path() / "equiv_conicity.html");
    EXPECT_EQ(HtmlPageErrors(page), std::vector<std::string>{});
    // The threshold in force above the table in the stream's six decimals, in the rows with two.
    EXPECT_NE(page.find("<br>\n<strong>Эквивалентная конусность:</strong> 0.400000</p>\n<table>"), std::string::npos);

    const auto rows = HtmlTableRows(page);
    // The header and the single overstep; stopping here keeps rows[1] below in range.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), 11u);
    const auto& row = rows[1];
    ASSERT_EQ(row.size(), 11u);
    // Only the start of the cell is compared: 3000 m into a ride that begins at kilometre 100 is
    // kilometre 103, and the metre is left open.
    EXPECT_EQ(row[0].rfind("103 км ", 0), 0u) << row[0];
    EXPECT_EQ(row[3], "0.60");
    EXPECT_EQ(row[4], "0.40");
    // The kit's latitude and longitude (radians near 0.976 and 0.6545) in degrees; it writes no altitude and no
    // rail cant.
    EXPECT_TRUE(std::regex_match(row[5], std::regex("55\\.9[0-9]{5}"))) << row[5];
    // 0.6545 rad * 180 / pi is about 37.50; the whole cell must match, so exactly six decimals
    // pass.
    EXPECT_TRUE(std::regex_match(row[6], std::regex("37\\.[0-9]{6}"))) << row[6];
    EXPECT_EQ(row[7], "-");
    EXPECT_EQ(row[8], "1520.00 / 1520.00");
    EXPECT_EQ(row[9], "-");
    EXPECT_EQ(row[10], "-");
}

TEST_F(ConicityExportTest, FailuresOfTheRideItsOverstepsAndThePageEndTheStatementWithTheirTexts)
{
    const VFileName report = Report("equiv_conicity.html");
    EXPECT_EQ(ExportConicityOverstepsHtml(VFileName(platform::ToWide(folder.Path() / "none.c4f")), report, nullptr),
              L"Не доступен локальный файл " + platform::ToWide(folder.Path() / "none.c4f"));
    // The kit writes no conicity channel.
    EXPECT_EQ(ExportConicityOverstepsHtml(Ride(), report, nullptr),
              L"Не загружены отступления эквивалентной конусности");
    // Checked after both failures, since they share this report path.
    EXPECT_FALSE(fs::exists(folder.Path() / "equiv_conicity.html"));

    const VFileName unwritable = Report("missing/equiv_conicity.html");
    // Without the channel the export would end with the previous message and not reach the save.
    StoreConicity();
    EXPECT_EQ(ExportConicityOverstepsHtml(Ride(), unwritable, nullptr), MissingFolderSaveError(unwritable));
}

// The wear statements whose passport comes from the database alone, on a test-kit ride of the test passport's
// way: the control sections and the stock-rail wear of its switch.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "dblib/dblib/tests/VRefusedTest.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/ControlSectionExport.h"
#include "uilib/htmlexport/PressedSectionExport.h"
#include "uilib/htmlexport/WearExport.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"
#include "uilib/htmlexport/tests/WearRideBlocks.h"

namespace fs = std::filesystem;

namespace
{
// 10 км 100 м.
constexpr double CURVE_START = 10199;

class WearExportDb : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        EnsureWxStarted();
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        database = SharedDatabase();
        // The test passport's way, kilometres 0 to 11 with the long kilometre 5: straight level track up to its
        // curve of R 500 on kilometre 10 (circle from 10 км 200 м to 10 км 500 м).
        ride.ClearPassport();
        ride.SetKilometres(0, {1000, 1000, 1000, 1000, 1000, 1099, 1000, 1000, 1000, 1000, 1000, 1000});
        ride.AddCurve({.start = CURVE_START, .transitionIn = 100, .circle = 300, .transitionOut = 100, .radius = 500,
                       .level = 100, .orientation = 1});
        ride.directionCode = 12345;
        ride.directionName = L"Москва - Петушки";
        ridePath = folder.Path() / testkit::RideFileName;
    }
    VFileName Ride() const { return VFileName(platform::ToWide(ridePath)); }
    VFileName Report(const std::string& name) const { return VFileName(platform::ToWide(folder.Path() / name)); }

    TempFolder folder;
    fs::path ridePath;
    testkit::VSyntheticRide ride;
    boost::shared_ptr<VIBDatabase> database;
};
} // namespace

TEST(WearExportDbRefused, ATestWhoseConnectionTheServerRefusedFailsWithoutCrashingTheProgram)
{
    VRefusedTest<WearExportDb>::Run();
}

TEST_F(WearExportDb, ControlSectionsShowEachValueOfTheCheckSectionAgainstItsNorm)
{
    ride.Write(ridePath);
    ASSERT_EQ(ExportControlSectionsHtml(Ride(), Report("control_sections.html"), database), L"");
    const std::string page = ReadSavedPage(folder.Path() / "control_sections.html");
    EXPECT_TRUE(HtmlPageErrors(page).empty());
    EXPECT_NE(page.find("<h3>" + ridePath.string() + "<br>Контрольные участки</h3>\n"), std::string::npos);

    // The passport's check section of 2 км 100 м to 2 км 300 м: gauge 1521.5 mm with a deviation of 1.5 mm, level
    // 2 mm; the ride measured its standard gauge of 1520 mm, evenly, on level track.
    const auto rows = HtmlTableRows(page);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Начало", "Конец", "Параметр", "Норма", "Значение", "Отклонение",
                                                 "Результат"}));
    const std::string nbsp = "\xC2\xA0";
    const std::vector<std::vector<std::string>> expected{
        {"2 км 100 м", "2 км 300 м", "МО шаблон (стандарт)", "1521.5", "1520", "1.5", "не в норме!"},
        // A standard deviation: the deviation in percent of the norm.
        {"2 км 100 м", "2 км 300 м", "СКО шаблон (стандарт)", "1.5", "0", "100%", "не в норме!"},
        {"2 км 100 м", "2 км 300 м", "МО уровень", "2", "0", "2", nbsp},
        // No percentage of a norm of 0.
        {"2 км 100 м", "2 км 300 м", "СКО уровень", "0", "0", nbsp, nbsp},
    };
    ASSERT_EQ(rows.size(), 1u + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rows[1 + i], expected[i]);
    EXPECT_NE(page.find("<td class=\"left\"><strong>не в норме!</strong></td></tr>\n"), std::string::npos);
}

TEST_F(WearExportDb, StockRailWearGivesThePageOrTheTableOfTheMeasuredSwitchWithItsPassportTextsSafe)
{
    // The switch of 7 км 100 м lies on the right: its face wear is 2.5 mm. Its number holds the list separator
    // and quotes, and markup.
    ride.AddChannel(PRM_PPR_IZN_INT_LEFT);
    ride.AddChannel(PRM_PPR_IZN_INT_RIGHT, 2.5);
    ride.Write(ridePath);
    const std::string separator = WStringToUtf8(GetListSeparator());
    Exec("update tpl_switch set num = '<3>" + separator + "\"A\"' where id = 7");

    ASSERT_EQ(ExportStockRailWearHtml(1, Ride(), Report("wear_switch.csv"), database), L"");
    EXPECT_EQ(ReadSavedPage(folder.Path() / "wear_switch.csv"),
              "Номер" + separator + "Ориентация" + separator + "Марка крестовины" + separator + "Начало" + separator +
                  "Конец" + separator + "Средний износ" + separator + "Максимальный износ\n" + "\"<3>" + separator +
                  "\"\"A\"\"\"" + separator + "прав." + separator + "1/11" + separator + "7 км 97 м" + separator +
                  "7 км 131 м" + separator + "2.5" + separator + "2.5\n");

    ASSERT_EQ(ExportStockRailWearHtml(2, Ride(), Report("wear_switch.html"), database), L"");
    const std::string page = ReadSavedPage(folder.Path() / "wear_switch.html");
    // The charts are canvases, which libxml2's HTML 4 parser does not know; nothing else may need repair.
    for (const std::string& error : HtmlPageErrors(page))
        EXPECT_EQ(error.rfind("Tag canvas invalid", 0), 0u) << error;
    EXPECT_EQ(HtmlTableCount(page), 1);
    EXPECT_NE(page.find("<b>Стрелка:</b> &lt;3&gt;" + separator + "&quot;A&quot; прав. 1/11</td>"),
              std::string::npos);
    // Not in developer mode: no pictures.
    EXPECT_FALSE(fs::exists(folder.Path() / "wear_switch_images"));
}

TEST_F(WearExportDb, AStockRailWearFileThatCannotBeWrittenNamesItsPath)
{
    ride.AddChannel(PRM_PPR_IZN_INT_LEFT);
    ride.AddChannel(PRM_PPR_IZN_INT_RIGHT, 2.5);
    ride.Write(ridePath);
    for (const int selector : {1, 2})
    {
        SCOPED_TRACE(selector);
        const VFileName report = Report("missing/wear_switch.html");
        EXPECT_EQ(ExportStockRailWearHtml(selector, Ride(), report, database), MissingFolderSaveError(report));
    }
}

TEST_F(WearExportDb, InDeveloperModeEachMeasuredSwitchGetsItsCardBesideTheReport)
{
    ride.AddChannel(PRM_PPR_IZN_INT_LEFT);
    ride.AddChannel(PRM_PPR_IZN_INT_RIGHT, 2.5);
    ride.Write(ridePath);
    DEVELOPER_MODE::Mutable().SetValue(true);
    const std::wstring result = ExportStockRailWearHtml(2, Ride(), Report("wear_switch.html"), database);
    DEVELOPER_MODE::Mutable().SetValue(false);
    ASSERT_EQ(result, L"");
    // The test passport's only switch is the first of the list.
    const fs::path card = folder.Path() / "wear_switch_images" / "0.png";
    ASSERT_TRUE(fs::exists(card));
    std::ifstream in(card, std::ios::binary);
    std::string signature(8, '\0');
    in.read(signature.data(), 8);
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
}

TEST_F(WearExportDb, PressedSectionsListEachOverstepWithItsThresholdSpeedsAndSatellitePosition)
{
    // The back gauge 12 mm narrower over 20 m in the curve's circle.
    ride.AddChannel(PRM_WIDTH_FRONT);
    ride.AddChannel(PRM_WIDTH_BACK);
    ride.AddDefect({PRM_WIDTH_BACK, CURVE_START + 150, 20, -12});
    ride.Write(ridePath);
    MarkCurves(ridePath, ride);
    struct Case
    {
        std::wstring option;
        std::string threshold;
    };
    for (const Case& test : std::vector<Case>{{L"ЦДИ-436/р", "5"}, {L"8", "8"}})
    {
        SCOPED_TRACE(WStringToUtf8(test.option));
        ASSERT_TRUE(VCalcOptions::Instance().GetVar(L"MAX_DIFF_WIDTH").SetValue(test.option));
        ASSERT_EQ(ExportPressedSectionsHtml(Ride(), Report("pulled_rails.html"), database), L"");
        const std::string page = ReadSavedPage(folder.Path() / "pulled_rails.html");
        EXPECT_TRUE(HtmlPageErrors(page).empty());

        // The rows are the data set's own oversteps, their length and value cut to whole millimetres and metres.
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
        data.LoadAprinfoOrUseFile(*database, VDateTime());
        ASSERT_TRUE(data.Load(PRM_ABS_COORD) && data.Load(PRM_DIFF_WIDTH_OVERSTEP)) << WStringToUtf8(data.GetLastError());
        const VOverstepList& oversteps = data.GetOversteps().diffWidth;
        const auto rows = HtmlTableRows(page);
        ASSERT_EQ(rows.size(), 1u + oversteps.GetCount());
        ASSERT_GE(oversteps.GetCount(), 1u);
        for (std::size_t i = 0; i < oversteps.GetCount(); ++i)
        {
            const VBasicOverstep& overstep = *oversteps.GetItem(i);
            const std::vector<std::string>& row = rows[1 + i];
            ASSERT_EQ(row.size(), 8u);
            EXPECT_EQ(row[0], WStringToUtf8(KmPosText(overstep.GetWayCoord())));
            EXPECT_EQ(row[1], std::to_string(static_cast<long>(overstep.GetEnd() - overstep.GetStart())));
            EXPECT_EQ(row[2], std::to_string(static_cast<long>(overstep.GetValue())));
            EXPECT_EQ(row[3], test.threshold);
            EXPECT_EQ(row[4], "120/80/80");
            // The ride's satellite track starts at 55.92° north, 37.50° east; it gives no altitude.
            for (const std::size_t cell : {5u, 6u})
            {
                EXPECT_EQ(row[cell].size() - row[cell].find('.'), 7u) << row[cell];
                EXPECT_NEAR(std::stod(row[cell]), cell == 5 ? 55.92 : 37.50, 0.2);
            }
            EXPECT_EQ(row[7], "\xC2\xA0");
        }
    }
    ASSERT_TRUE(VCalcOptions::Instance().GetVar(L"MAX_DIFF_WIDTH").SetValue(L"ЦДИ-436/р"));
}

TEST_F(WearExportDb, PrNpkValuesAreSummarisedOverEachAreaOfOneRailAndFasteningType)
{
    // Rail type "Р65 <т&у>" and fastening type "КБ" from 1 км 0 м to 3 км 0 м; the passport fills the rest of the
    // way with its default types.
    for (const char* statement :
         {"insert into enu_rails_type (id, name, s_name, type_of_rail, rail_head) values (10, 'Р65', 'Р65', "
          "'Р65 <т&у>', 75)",
          "update or insert into enu_brace_type (id, name, s_name, type_of_brace) values (10, 'КБ', 'КБ', 'КБ') "
          "matching (id)",
          "insert into apr_rails_sections_period (id, adm_way_id, start_date) values (10, 1, '2020-01-01')",
          "insert into apr_rails_sections (apr_rails_sections_period_id, start_km, start_m, end_km, end_m, "
          "enu_rails_type_id) values (10, 1, 0, 3, 0, 10)",
          "insert into apr_rails_brace_period (id, adm_way_id, start_date) values (10, 1, '2020-01-01')",
          "insert into apr_rails_brace (apr_rails_brace_period_id, start_km, start_m, end_km, end_m, "
          "enu_brace_type_id) values (10, 1, 0, 3, 0, 10)"})
        Exec(statement);
    ride.Write(ridePath);
    // In radians × 100: a cant of 1/20 on the left, 1/10 (steeper than 1/12) on the right, an inclination of 1/100
    // (flatter than 1/60) on the left and 1/20 on the right.
    StoreSeries(ridePath, PRM_PPR_POD_LEFT, [](double) { return 5.0f; });
    StoreSeries(ridePath, PRM_PPR_POD_RIGHT, [](double) { return 10.0f; });
    StoreSeries(ridePath, PRM_PPR_NAK_LEFT, [](double) { return 1.0f; });
    StoreSeries(ridePath, PRM_PPR_NAK_RIGHT, [](double) { return 5.0f; });

    ASSERT_EQ(ExportPrNpkHtml(Ride(), Report("pr_ngr.html"), database), L"");
    const std::string page = ReadSavedPage(folder.Path() / "pr_ngr.html");
    EXPECT_TRUE(HtmlPageErrors(page).empty());
    EXPECT_NE(page.find("<title>Величины ПР/НПК на участках пути</title>"), std::string::npos);
    EXPECT_NE(page.find("<br>Отладочная ведомость значений ППР на участках типов рельсов/скреплений</h3>\n"),
              std::string::npos);
    EXPECT_NE(page.find("<td>Р65 &lt;т&amp;у&gt;</td><td>КБ</td>"), std::string::npos);
    const auto rows = HtmlTableRows(page);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[1].size(), 5u + 4u * 6u);
    const auto area = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row[2] == "Р65 <т&у>"; });
    ASSERT_NE(area, rows.end());
    const std::vector<std::string>& row = *area;
    ASSERT_EQ(row.size(), 5u + 4u * 6u);
    EXPECT_EQ(row[0].rfind("1 км ", 0), 0u) << row[0];
    EXPECT_EQ(row[1].rfind("3 км ", 0), 0u) << row[1];
    EXPECT_EQ(row[3], "КБ");
    EXPECT_EQ(row[4], "120");
    const std::string length = row[5 + 6 + 4];
    // min, mean, max, length under 1/60, length over 1/12, corrupt per cent
    EXPECT_EQ(std::vector<std::string>(row.begin() + 5, row.begin() + 11),
              (std::vector<std::string>{"5.00", "5.00", "5.00", "0.00", "0.00", "0.00"}));
    EXPECT_EQ(std::vector<std::string>(row.begin() + 11, row.begin() + 17),
              (std::vector<std::string>{"10.00", "10.00", "10.00", "0.00", length, "0.00"}));
    EXPECT_EQ(std::vector<std::string>(row.begin() + 17, row.begin() + 23),
              (std::vector<std::string>{"1.00", "1.00", "1.00", length, "0.00", "0.00"}));
    EXPECT_EQ(std::vector<std::string>(row.begin() + 23, row.begin() + 29),
              (std::vector<std::string>{"5.00", "5.00", "5.00", "0.00", "0.00", "0.00"}));
    EXPECT_NEAR(std::stod(length), 2000, 1);
}

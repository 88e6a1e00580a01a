// The wear statements on test-kit rides: their failures and texts, the saved pages and CSV table, their rows
// against the ride's known values.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/ControlSectionExport.h"
#include "uilib/htmlexport/PressedSectionExport.h"
#include "uilib/htmlexport/WearExport.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"
#include "uilib/htmlexport/tests/WearRideBlocks.h"

namespace fs = std::filesystem;

namespace
{
// The text of an empty cell, "&nbsp;".
const std::string NBSP = "\xC2\xA0";

// count empty cells joined.
std::string Blanks(int count)
{
    // A count of zero or less gives an empty text, and Blanks(2) gives the four bytes C2 A0 C2 A0.
    // The tests compare it with neighbouring cells of a row joined by +, so one check covers them
    // together.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += NBSP;
    return text;
}

using VExporter = std::function<std::wstring(const VFileName&, const VFileName&)>;

// One export function behind a common signature of ride and report path, with the name that tells
// its failures apart in a loop.
struct VExporterCase
{
    std::string name;
    VExporter run;
};

const std::vector<VExporterCase>& Exporters()
{
    // The lambdas fill the third argument with default options, which brings the four functions to
    // one signature. The stock-rail export also takes a selector and so is called on its own. The
    // list is built at the first call and lives to the end of the program, so the returned
    // reference stays valid.
    static const std::vector<VExporterCase> exporters{
        {"control sections", [](const VFileName& r, const VFileName& p) { return ExportControlSectionsHtml(r, p, {}); }},
        {"continuous wear", [](const VFileName& r, const VFileName& p) { return ExportContinuousWearHtml(r, p, {}); }},
        {"PR/NPK", [](const VFileName& r, const VFileName& p) { return ExportPrNpkHtml(r, p, {}); }},
        {"pressed sections", [](const VFileName& r, const VFileName& p) { return ExportPressedSectionsHtml(r, p, {}); }},
    };
    return exporters;
}

class WearExportTest : public VStatementTest
{
protected:
    std::string Page(const std::string& name) const { return ReadSavedPage(folder.Path() / name); }
};
} // namespace

// The ride is never written here, so Ride() names a file that does not exist and each export has
// to stop at opening it.
TEST_F(WearExportTest, AMissingRideIsNamedByEveryStatementAndNoPageIsWritten)
{
    for (const VExporterCase& exporter : Exporters())
    {
        SCOPED_TRACE(exporter.name);
        EXPECT_EQ(exporter.run(Ride(), Report("page.html")), L"Не доступен локальный файл " + Ride().GetFullName());
    }
    // The stock-rail wear names no path.
    for (const int selector : {1, 2})
        EXPECT_EQ(ExportStockRailWearHtml(selector, Ride(), Report("page.html"), {}), L"Не доступен локальный файл");
    // Every run above was given the same page name, so this one check after the loops covers them
    // all.
    EXPECT_FALSE(fs::exists(folder.Path() / "page.html"));
}

TEST_F(WearExportTest, AStatementEndsAtTheFirstStepThatFailsAndWritesNoPage)
{
    // The test-kit ride has no PPR rail cant, no gauge of the front and back bogies and no stock-rail wear.
    ride.Write(ridePath);
    // expected holds the start of the message, not necessarily the whole of it.
    struct Case
    {
        std::string name;
        std::function<std::wstring()> run;
        std::wstring expected;
    };
    const VFileName report = Report("page.html");
    // The lambdas capture the fixture and report by reference and run inside this test, while both
    // still exist.
    const std::vector<Case> cases{
        {"PR/NPK without the PPR rail cant", [&] { return ExportPrNpkHtml(Ride(), report, {}); },
         L"Не удалось загрузить ПР/НПК"},
        {"pressed sections without the front gauge", [&] { return ExportPressedSectionsHtml(Ride(), report, {}); },
         L"Не загружен параметр: " + GetParameterDisplayName(PRM_WIDTH_FRONT)},
        // Before the database is asked: without one the passport would fail first.
        {"stock-rail page without the face wear", [&] { return ExportStockRailWearHtml(2, Ride(), report, {}); },
         L"Не удалось загрузить данные из файла"},
        {"stock-rail table without the face wear", [&] { return ExportStockRailWearHtml(1, Ride(), report, {}); },
         L"Не удалось загрузить данные из файла"},
        {"control sections without a database", [&] { return ExportControlSectionsHtml(Ride(), report, {}); },
         L"Отсутствует соединение с БД"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Only as many characters as expected has are compared, so a message may go on with
        // details. A shorter message is taken whole by substr and fails the comparison without
        // throwing.
        EXPECT_EQ(test.run().substr(0, test.expected.size()), test.expected);
    }
    EXPECT_FALSE(fs::exists(folder.Path() / "page.html"));
}

TEST_F(WearExportTest, ContinuousWearOfARideWithoutPprWearLeavesOutItsColumnsAndNamesIt)
{
    ride.Write(ridePath);
    ASSERT_EQ(ExportContinuousWearHtml(Ride(), Report("ppr_wear.html"), {}), L"");
    const std::string page = Page("ppr_wear.html");
    EXPECT_TRUE(HtmlPageErrors(page).empty());
    EXPECT_NE(page.find("<strong>Источник износов:</strong> ППР по рабочей грани</p>\n\n"), std::string::npos);
    // The names are joined in the order the page must list them: vertical wear left and right,
    // then reduced wear left and right, each closed by its own line break. Another order on the
    // page fails the search below.
    std::string missing;
    for (const std::int32_t code :
         {PRM_PPR_IZN_VERT_LEFT, PRM_PPR_IZN_VERT_RIGHT, PRM_REDUCED_WEAR_LEFT, PRM_REDUCED_WEAR_RIGHT})
        missing += WStringToUtf8(GetParameterDisplayName(code)) + "<br>";
    EXPECT_NE(page.find("<p><strong>Незагруженные параметры:</strong><br>" + missing + "</p>\n\n"),
              std::string::npos);

    const auto rows = HtmlTableRows(page);
    ASSERT_EQ(rows.size(), 2u + 101u); // two header rows, ten pickets a kilometre and eleven on the long one
    EXPECT_EQ(rows[0], (std::vector<std::string>{"км", "пк", "крв", "Износ по упорной нити",
                                                 "Износ по неупорной нити"}));
    // Row 2 is the first picket, after the two header rows. Its seven cells are kilometre, picket,
    // the curve mark and two wear cells for each thread.
    EXPECT_EQ(rows[2], (std::vector<std::string>{"100", "1", NBSP, NBSP, NBSP, NBSP, NBSP}));
    EXPECT_EQ(rows.back()[0], "109");
    // No curve without the reduced wear: no picket shows its rail wear.
    for (std::size_t row = 2; row < rows.size(); ++row)
        EXPECT_EQ(rows[row][2] + rows[row][3] + rows[row][4] + rows[row][5] + rows[row][6], Blanks(5)) << row;
}

TEST_F(WearExportTest, ContinuousWearShowsEveryPicketsVerticalWearOverItsThresholdsAndTheReducedWearOfCurves)
{
    // Face wear of 3 mm on both rails: the rail wear of curves.
    ride.AddChannel(PRM_PPR_IZN_INT_LEFT, 3);
    // Both channels have to be added before the ride is written. The steps after that reopen the
    // saved file and store further blocks into it, so they cannot come earlier.
    ride.AddChannel(PRM_PPR_IZN_INT_RIGHT, 3);
    WriteEvaluatedRide(ridePath, ride);
    MarkCurves(ridePath, ride);
    // Rounded 5, 11 and 14 mm over the first three pickets, then 4 mm, which is not over 4.
    StoreSeries(ridePath, PRM_PPR_IZN_VERT_LEFT, [](double x) { return x < 100 ? 5.2f : x < 200 ? 11.0f : x < 300 ? 13.6f : 4.4f; });
    // A constant 4.0 puts the right rail exactly on the lowest threshold, where a comparison with
    // "at least" instead of "over" would show 100 in place of 0.
    StoreSeries(ridePath, PRM_PPR_IZN_VERT_RIGHT, [](double) { return 4.0f; });
    StoreSeries(ridePath, PRM_PPR_IZN_LEFT, [](double) { return 6.0f; });
    StoreSeries(ridePath, PRM_PPR_IZN_RIGHT, [](double) { return 6.0f; });
    ASSERT_EQ(ExportContinuousWearHtml(Ride(), Report("ppr_wear.html"), {}), L"");
    const std::string page = Page("ppr_wear.html");
    EXPECT_TRUE(HtmlPageErrors(page).empty());
    EXPECT_EQ(page.find("Незагруженные параметры"), std::string::npos);

    const auto rows = HtmlTableRows(page);
    ASSERT_EQ(rows.size(), 2u + 101u);
    // The first header row grows from the five cells of the page without vertical wear to eleven.
    // The second has 22, which with kilometre, picket and curve mark makes the 25 cells of a data
    // row checked below.
    EXPECT_EQ(rows[0].size(), 3u + 4u + 4u);
    EXPECT_EQ(rows[1].size(), 2u + 2u + 5u + 5u + 8u);
    struct Case
    {
        // An index into all rows of the table, headers included, so 2 stands for the first picket.
        std::size_t row;
        std::vector<std::string> vertical; // left: mean, max, >4, >10, >13
    };
    // Values are rounded to whole millimetres before the mean and the shares are taken: 5.2 gives
    // a mean of 5.00, not 5.20, and 13.6 becomes 14, which is over 13. 11 is over 4 and 10 but not
    // 13, hence 100, 100, 0.
    for (const Case& test : std::vector<Case>{{2, {"5.00", "5", "100", "0", "0"}},
                                              {3, {"11.00", "11", "100", "100", "0"}},
                                              {4, {"14.00", "14", "100", "100", "100"}},
                                              {5, {"4.00", "4", "0", "0", "0"}}})
    {
        SCOPED_TRACE(test.row);
        // Cells 7 to 11 belong to the left rail and 12 to 16 to the right one, whose constant 4 mm
        // gives the same five texts on each of these pickets.
        EXPECT_EQ(std::vector<std::string>(rows[test.row].begin() + 7, rows[test.row].begin() + 12), test.vertical);
        EXPECT_EQ(std::vector<std::string>(rows[test.row].begin() + 12, rows[test.row].begin() + 17),
                  (std::vector<std::string>{"4.00", "4", "0", "0", "0"}));
    }
    // Kilometre 102 picket 2 lies wholly in the right curve of 2000 to 2420 m: its rail wear is shown, and its
    // reduced wear has no straight part.
    const std::vector<std::string>& curve = rows[2 + 21];
    // Kilometres 100 and 101 take 20 rows, so offset 20 is 102/1 and offset 21 is 102/2. The check
    // stops the test if the long kilometre came earlier and shifted the rows.
    ASSERT_EQ(curve[0] + "/" + curve[1], "102/2");
    // The curve mark, then mean and maximum for each rail, from the 3 mm of face wear added to
    // both.
    EXPECT_EQ(std::vector<std::string>(curve.begin() + 2, curve.begin() + 7),
              (std::vector<std::string>{"+", "3.00", "3", "3.00", "3"}));
    // Cells up to index 24 are read next, so the length has to be certain first.
    ASSERT_EQ(curve.size(), 25u);
    // The last eight cells are four for each rail, from 17 and from 21. In each four the first
    // must be filled, while the third and fourth are the straight part and stay empty.
    EXPECT_NE(curve[17], NBSP);
    EXPECT_NE(curve[21], NBSP);
    EXPECT_EQ(curve[19] + curve[20] + curve[23] + curve[24], Blanks(4));
    // A straight picket has no curve wear.
    EXPECT_EQ(rows[2][2] + rows[2][3] + rows[2][17] + rows[2][18], Blanks(4));
}

TEST_F(WearExportTest, AContinuousWearPageThatCannotBeWrittenNamesItsPath)
{
    ride.Write(ridePath);
    // The subfolder "missing" is not created by this test, so the export gets through the ride and
    // fails at saving.
    const VFileName report = Report("missing/ppr_wear.html");
    EXPECT_EQ(ExportContinuousWearHtml(Ride(), report, {}), MissingFolderSaveError(report));
}

TEST_F(WearExportTest, PressedSectionsOfARideWithoutThemGiveTheWholePageWithAnEmptyTable)
{
    // Without the front gauge the export ends with a message about a parameter that is not loaded,
    // as tested above. Both gauges are added so that it reaches the page.
    ride.AddChannel(PRM_WIDTH_FRONT);
    ride.AddChannel(PRM_WIDTH_BACK);
    WriteEvaluatedRide(ridePath, ride);
    MarkCurves(ridePath, ride);
    ASSERT_EQ(ExportPressedSectionsHtml(Ride(), Report("pulled_rails.html"), {}), L"");
    const std::string page = Page("pulled_rails.html");
    EXPECT_TRUE(HtmlPageErrors(page).empty());
    EXPECT_NE(page.find("<h3>" + ridePath.string() + "<br>Отступления по отжатию рельс</h3>\n"), std::string::npos);
    const auto rows = HtmlTableRows(page);
    // The header row alone: an empty result still gives a table. The assertion also guards the
    // access to rows[0].
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"к-та", "длина", "величина", "порог", "скор. прк", "широта",
                                                 "долгота", "высота"}));
}

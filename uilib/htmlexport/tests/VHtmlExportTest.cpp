// The frame of the table statements on a test-kit ride: the steps that fail and their texts, the passport from
// the ride file when there is no database, and the saved page.

#include <gtest/gtest.h>

#include <filesystem>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/VHtmlExport.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"

namespace fs = std::filesystem;

namespace
{
// Drives the page object through the steps of a statement in their order: open the ride, load its
// blocks, write the head and the body, save. A step that fails returns false and leaves its text
// in GetResult, while a block that can be done without costs only a warning in the log. The
// fixture adds nothing to its base; it gives these tests a suite name of their own.
class VHtmlExportTest : public VStatementTest
{
};
} // namespace

TEST_F(VHtmlExportTest, AMissingRideIsNotOpenedAndNamesItsPath)
{
    VHtmlExport page(L"Экспорт", 0, L"Подготовка файла");
    EXPECT_FALSE(page.Open(Ride()));
    EXPECT_EQ(page.GetResult(), L"Не доступен локальный файл " + Ride().GetFullName());
}

TEST_F(VHtmlExportTest, APageOfARideWithoutDatabaseTakesThePassportOfTheFileAndIsSavedWithItsHead)
{
    ride.Write(ridePath);
    // The capture must exist before the loads, since the warning checked below is logged during
    // LoadAprinfo.
    VLogCapture log;
    VHtmlExport page(L"Экспорт боковых путей", 1, L"Подготовка файла");
    ASSERT_TRUE(page.Open(Ride()));
    ASSERT_TRUE(page.LoadAbsCoord());
    // With a null database the load still succeeds: it falls back to the passport in the ride
    // file, and only the warning tells the difference.
    ASSERT_TRUE(page.LoadAprinfo(VAprinfoSource::MainWay, nullptr));
    EXPECT_TRUE(log.Has(LogLevelWarn, L"Будет использована априорная информация, сохраненная в файле"));
    EXPECT_TRUE(page.GetData().GetAprinfo().isLoaded);

    page.WriteHead(L"Боковые пути");
    page.WriteRideDate();
    page.WriteRideBounds(VBoundsEnd::Continue);
    page.WriteRideKind(false);
    // The ride date opens the paragraph and the lines after it continue it, so the caller closes
    // it before the footer.
    page.GetPage() << L"</p>";
    page.WriteFooter();
    ASSERT_TRUE(page.Save(Report("sideways.html"))) << WStringToUtf8(page.GetResult());

    const std::string text = ReadSavedPage(folder.Path() / "sideways.html");
    EXPECT_TRUE(HtmlPageErrors(text).empty());
    EXPECT_NE(text.find("<title>Боковые пути</title>"), std::string::npos);
    EXPECT_NE(text.find("<h3>" + ridePath.string() + "<br>Боковые пути</h3>\n"), std::string::npos);
    EXPECT_NE(text.find("<p><strong>Дата поездки:</strong> 14.05.2025 09:30:00<br>\n"), std::string::npos);
    // Only the start of the bounds is compared; the end position after the dash is left open.
    EXPECT_NE(text.find("<strong>Границы файла:</strong> 100 км 0 м - "), std::string::npos);
    EXPECT_NE(text.find("<strong>Тип проезда:</strong> "), std::string::npos);
    // The two closing tags of 7 characters and their two line breaks make the 16 characters
    // compared, so nothing may follow the footer.
    EXPECT_EQ(text.substr(text.size() - 16), "</body>\n</html>\n");
}

TEST_F(VHtmlExportTest, ARequiredBlockEndsThePageWithItsMessageAndAnOptionalOneIsLogged)
{
    ride.Write(ridePath);
    VLogCapture log;
    VHtmlExport page(L"Экспорт", 0, L"Подготовка файла");
    ASSERT_TRUE(page.Open(Ride()));
    // Gives no result to test: the missing block is logged and the page stays usable, as the next
    // load shows.
    page.LoadOptional(PRM_SIDEWAYS, L"Не загружены боковые пути");
    EXPECT_TRUE(log.Has(LogLevelWarn, L"Не загружены боковые пути"));
    EXPECT_FALSE(page.LoadRequired(PRM_OVRS3, L"В файле отсутствуют отступления"));
    EXPECT_EQ(page.GetResult(), L"В файле отсутствуют отступления");
}

TEST_F(VHtmlExportTest, APageThatCannotBeWrittenNamesItsPathAndLeavesNoFile)
{
    ride.Write(ridePath);
    VHtmlExport page(L"Экспорт", 0, L"Подготовка файла");
    ASSERT_TRUE(page.Open(Ride()));
    page.WriteHead(L"Отступления");
    const VFileName report = Report("missing/ovrsteps.html");
    EXPECT_FALSE(page.Save(report));
    EXPECT_EQ(page.GetResult(), MissingFolderSaveError(report));
    // The save must not create the missing folder either.
    EXPECT_FALSE(fs::exists(folder.Path() / "missing"));
}

TEST(VHtmlExportWriters, SpeedsAreWrittenAsTheirTextsWithADashForASpeedNotGiven)
{
    VTextFileWriter out(VWriterLocale::Classic);
    // The separator stands only between speeds, and an unset one keeps its place as a dash: three
    // entries give 120, a dash and 80 with two backslashes. The final dash comes from the single
    // unset speed.
    WriteSpeedList(out, {VSpeed(120), UnsetSpeed, VSpeed(80)});
    out << L" ";
    WriteSpeed(out, UnsetSpeed);
    EXPECT_EQ(out.GetBuffer(), "120\\-\\80 -");
}

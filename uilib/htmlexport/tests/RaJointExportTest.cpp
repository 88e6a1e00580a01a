// The statement of the Радиоавионика joints on a test-kit ride whose joint records are written through the data
// set's own save: one row per record with every shown key in its column, the empty cell for a missing key or
// frame, escaped texts, and the failures of the statement.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VFeatureMark.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/RaJointExport.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"

namespace fs = std::filesystem;

namespace
{
// Exports joint records stored in a ride and compares the resulting table cell by cell with the
// keys that were set. The fixture writes a ride without joints before each test; WriteRecords then
// stores records in it and Export turns the file into a checked page. These column names are the
// expected head row, and their order fixes the positions used for all expected cells. The last
// test follows the export through its steps, a missing file, a missing block and a failed save,
// and so depends on the ride having no records at first.
const std::vector<std::string> Header{"kadr",  "syskoor",  "km",        "m",        "left",       "zazor",
                                      "temp",  "gapid",    "gaptype",   "nakltype", "speedlimit", "stpros",
                                      "pros",  "vstup",    "gstup",     "smatie",   "viplesk",    "skrepl",
                                      "podkl", "shpal",    "epur",      "ballast",  "sneg",       "diffelasticity",
                                      "pic",   "latitude", "longitude", "altitude"};

// A new temp folder and ride file serve each test, so records stored by one are not seen by
// another. The helpers take the ride from the file, so WriteRecords has to run before Export.
class RaJointExportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        ridePath = folder.Path() / testkit::RideFileName;
        // The file is written without a joint block; the failure test relies on this.
        ride.Write(ridePath);
    }

    VFileName Ride() const { return VFileName(platform::ToWide(ridePath)); }
    VFileName Report(const std::string& name) const { return VFileName(platform::ToWide(folder.Path() / name)); }

    // Stores the records as the joint import does, through the data set.
    void WriteRecords(const std::vector<VFeatureMark>& records)
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::Read)) << WStringToUtf8(data.GetLastError());
        // Records are added in the given order, which is also the order of the rows expected on
        // the page.
        for (const VFeatureMark& record : records)
            data.GetRaRailgapList().Add(record);
        // Marks the list as present even when no record was added, so an empty list is stored as
        // such and the export gives a table without rows instead of a load error.
        data.GetRaRailgapList().loaded = true;
        data.MarkChanged(PRM_RA_RAILGAP);
        ASSERT_TRUE(data.Save(L"")) << WStringToUtf8(data.GetLastError());
    }

    // The page written for the ride, checked for its form.
    std::string Export()
    {
        const std::wstring result = ExportRaJointsHtml(Ride(), Report("ra_railgap.html"));
        // A function that returns a value can't use the ASSERT macros, which return without one;
        // after a failure here the page is still read and checked.
        EXPECT_EQ(result, L"") << WStringToUtf8(result);
        const std::string page = ReadSavedPage(folder.Path() / "ra_railgap.html");
        EXPECT_TRUE(HtmlPageErrors(page).empty());
        return page;
    }

    TempFolder folder;
    fs::path ridePath;
    testkit::VSyntheticRide ride;
};

// Sets a value for each column, chosen so that a value in the wrong column is likely to show. The
// keys of the loop get 1 to 17 in turn: syskoor 1, km 2, zazor 3, up to ballast 16 and
// diffelasticity 17.
VFeatureMark FullRecord()
{
    VFeatureMark record;
    record.index = 4000;
    // A second name for the same record, not a copy.
    VFeatureMark& t = record;
    std::int64_t value = 1;
    for (const char* key : {"syskoor", "km", "zazor", "gaptype", "nakltype", "speedlimit", "pros", "vstup", "gstup",
                            "smatie", "viplesk", "skrepl", "podkl", "shpal", "epur", "ballast", "diffelasticity"})
        t.SetInt(Utf8ToWString(key), value++);
    t.SetInt(L"temp", -12);
    // A stored zero must be shown as 0 and not as the empty cell of a missing key.
    t.SetInt(L"left", 0);
    t.SetInt(L"sneg", 1);
    // The fractional values fix the formats: 15.5 is shown as 15.50, 55.75 as 55.750000, and
    // 140.126 is rounded to 140.13.
    t.SetDouble(L"m", 15.5);
    t.SetDouble(L"latitude", 55.75);
    t.SetDouble(L"longitude", 37.6173);
    t.SetDouble(L"altitude", 140.126);
    t.SetString(L"gapid", L"Г-7");
    // Markup inside a text has to come out escaped, or it would change the page.
    t.SetString(L"stpros", L"<b>просадка & выплеск</b>");
    t.SetString(L"pic", L"pic_0001.jpg");
    // Stored, not shown.
    t.SetInt(L"nakl", 5);
    t.SetInt(L"bolt", 2);
    return record;
}
} // namespace

// Stores one record with all columns filled and one with almost none, so both the formats and the
// empty cells are covered in a single table.
TEST_F(RaJointExportTest, EachRecordIsARowOfItsKeysInTheirColumns)
{
    VFeatureMark sparse;
    // An index of -1 stands for no frame, and the kadr cell stays empty.
    sparse.index = -1;
    sparse.SetInt(L"zazor", 7);
    // A key of another kind than the column reads gives that kind's default, not an empty cell.
    sparse.SetString(L"km", L"сто");
    WriteRecords({FullRecord(), sparse});

    const std::string page = Export();
    EXPECT_NE(page.find("<p><strong>Дата поездки:</strong> 14.05.2025 09:30:00<br>\n"
                        "<strong>Всего записей:</strong> 2<br>\n</p>\n\n<table><thead><tr>\n"),
              std::string::npos);
    EXPECT_EQ(page.find("Границы файла"), std::string::npos);
    // Looks at the raw page for the escaped form; the row comparison further down sees the text
    // with its entities resolved.
    EXPECT_NE(page.find("<td class=\"left\">&lt;b&gt;просадка &amp; выплеск&lt;/b&gt;</td>\n"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"right\">-12</td>\n"), std::string::npos);

    const auto rows = HtmlTableRows(page);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], Header);
    const std::vector<std::string> full{"4000",
                                        "1",
                                        "2",
                                        "15.50",
                                        "0",
                                        "3",
                                        "-12",
                                        "Г-7",
                                        "4",
                                        "5",
                                        "6",
                                        "<b>просадка & выплеск</b>",
                                        "7",
                                        "8",
                                        "9",
                                        "10",
                                        "11",
                                        "12",
                                        "13",
                                        "14",
                                        "15",
                                        "16",
                                        "1",
                                        "17",
                                        "pic_0001.jpg",
                                        "55.750000",
                                        "37.617300",
                                        "140.13"};
    // Comparing the whole row also shows that the stored keys nakl and bolt add no cells.
    EXPECT_EQ(rows[1], full);
    // An empty cell holds a no-break space, given here as its two UTF-8 bytes.
    std::vector<std::string> empty(Header.size(), "\xC2\xA0");
    // Column 2 is km, whose text value reads as the integer default 0; column 5 is zazor with its
    // 7.
    empty[2] = "0";
    empty[5] = "7";
    EXPECT_EQ(rows[2], empty);
}

TEST_F(RaJointExportTest, AnEmptyListGivesTheHeadAndAnEmptyBody)
{
    // Stores a block with no records, which is a different case from a ride without the block.
    WriteRecords({});
    const std::wstring result = ExportRaJointsHtml(Ride(), Report("ra_railgap.html"));
    ASSERT_EQ(result, L"") << WStringToUtf8(result);
    const std::string page = ReadSavedPage(folder.Path() / "ra_railgap.html");
    EXPECT_TRUE(HtmlPageErrors(page).empty());
    EXPECT_NE(page.find("<strong>Всего записей:</strong> 0<br>"), std::string::npos);
    const auto rows = HtmlTableRows(page);
    // Only the head row is left, and the count above the table reads 0.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], Header);
}

// Each failure is set up so that the export gets one step further than the one before: opening the
// ride, loading the joints, saving the page.
TEST_F(RaJointExportTest, FailuresAreTheMessagesOfTheirSteps)
{
    std::wstring missingBlock;
    {
        // The expected message is taken from the data set itself, so the test follows its wording.
        // The inner scope closes the probe before the exporter opens the same ride.
        VDataSet probe;
        ASSERT_TRUE(probe.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
        ASSERT_FALSE(probe.Load(PRM_RA_RAILGAP));
        missingBlock = probe.GetLastError();
    }

    const VFileName absent(platform::ToWide(folder.Path() / "absent.c4f"));
    EXPECT_EQ(ExportRaJointsHtml(absent, Report("a.html")), L"Не доступен локальный файл " + absent.GetFullName());
    EXPECT_EQ(ExportRaJointsHtml(Ride(), Report("b.html")), missingBlock);
    // A failed load must not leave a page behind.
    EXPECT_FALSE(fs::exists(folder.Path() / "b.html"));

    // With records stored the load succeeds, so the next export reaches the saving step.
    WriteRecords({FullRecord()});
    // The subfolder was never created, so the page can't be written there.
    const VFileName unwritable = Report("missing/ra_railgap.html");
    EXPECT_EQ(ExportRaJointsHtml(Ride(), unwritable), MissingFolderSaveError(unwritable));
}

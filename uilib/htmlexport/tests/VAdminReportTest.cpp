// The dispatcher of the report kinds: proposed names, kinds outside the table, and the repair estimation page,
// which is written from the tree that the repair program stores in the ride file.

#include <gtest/gtest.h>

#include <filesystem>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "uilib/htmlexport/VAdminReport.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"

namespace fs = std::filesystem;

namespace
{
// Builds reports by their numeric kind, without a database, on a ride file written anew for each
// test. Build returns an empty text on success and the message otherwise, so the tests compare
// that text and then look for the output file. The repair estimation is built from the same ride
// before and after its tree is stored, which shows that the page depends on that block.
class VAdminReportTest : public VStatementTest
{
protected:
    void SetUp() override
    {
        VStatementTest::SetUp();
        ride.Write(ridePath);
    }

    std::wstring Build(std::int32_t kind, const fs::path& output) const
    {
        return VAdminReport(kind, Ride(), nullptr).Build(platform::ToWide(output));
    }
};
} // namespace

TEST(VAdminReportNames, EachKindProposesItsFileAndAKindOutsideTheTableNone)
{
    // The last two cases sit at the edge of the table: 1051 still has a name, while 1052 gives an
    // empty one, as does 1000.
    const std::vector<std::pair<std::int32_t, std::wstring>> cases = {
        {1001, L"aprinfo_db.html"}, {1005, L"pu_32.xml"},  {1013, L"stcurves.html"},
        {1028, L"wear_switch.csv"}, {1046, L"comford_ind_descr.html"}, {1051, L"repair.html"},
        {1000, L""},                {1052, L""},
    };
    for (const auto& [kind, name] : cases)
    {
        SCOPED_TRACE(kind);
        EXPECT_EQ(VAdminReport(kind, VFileName(), nullptr).GetOutputName(), name);
    }
}

TEST_F(VAdminReportTest, AKindOutsideTheTableIsRefusedAndWritesNothing)
{
    const fs::path output = folder.Path() / "out.html";
    EXPECT_EQ(Build(1052, output), L"Ошибочный или неподдерживаемый тип отчета 1052");
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(VAdminReportTest, TheRepairEstimationIsItsStoredTreeAsAPageWithoutByteOrderMark)
{
    // The ride as written holds no estimation yet. The check that no page was left also ensures
    // that the page read further down comes from the second build.
    EXPECT_EQ(Build(1051, folder.Path() / "repair.html"), L"Не доступен параметр: Результат оценки ремонта");
    EXPECT_FALSE(fs::exists(folder.Path() / "repair.html"));
    {
        // The data set lives in a block of its own, so it is destroyed and the ride file released
        // before Build opens that file again.
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::ReadWrite));
        VTagTree& tree = data.GetRepairEstimation().tree;
        // The angle brackets are there to be escaped: the page must show them as &lt; and &gt;,
        // not as a tag.
        tree.SetString(L"grk.note", L"участок <после ремонта>");
        tree.SetInt(L"grk.deviations.recCount", 3);
        // Marks the block as changed so that the save below writes the tree into the ride file.
        data.MarkChanged(PRM_REPAIR_ESTIMATION);
        ASSERT_TRUE(data.Save(L""));
    }
    ASSERT_EQ(Build(1051, folder.Path() / "repair.html"), L"");
    const std::string page = ReadSavedPage(folder.Path() / "repair.html", true);
    EXPECT_TRUE(HtmlPageErrors(page).empty());
    EXPECT_NE(page.find("<h3>Результат оценки ремонта</h3>"), std::string::npos);
    EXPECT_NE(page.find("участок &lt;после ремонта&gt;"), std::string::npos);
    // The tree is stored by now, so the missing folder is the only thing left that can fail.
    EXPECT_EQ(Build(1051, folder.Path() / "missing" / "repair.html"),
              MissingFolderSaveError(VFileName(platform::ToWide(folder.Path() / "missing" / "repair.html"))));
}

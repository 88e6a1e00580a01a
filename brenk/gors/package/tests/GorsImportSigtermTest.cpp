// A GORS import in a process of its own that SIGTERM reaches in the middle of a large step, on the server and in a
// first-run file of the embedded engine: the process ends within seconds, its summary names the step it reached,
// and the step keeps only its whole commit steps; and a test program whose import waits for a row that another
// program holds ends within seconds of the signal all the same. The child is this test program again, started with
// the database, the package and the test that runs the import named in its environment.

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/tests/GorsWayCategoryDbTest.h"
#include "uilib/database/tests/VSigtermChild.h"

#include "baselib/strlib/Strings.h"
#include "brenk/passport/tests/VDatabaseKind.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/program/VProgramTermination.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
const char FolderVariable[] = "TG_GORS_SIGTERM_FOLDER";
// The rows of the package's one step; the commit cadence, and the rows of a commit step, which the importers'
// count commits once it has passed the cadence.
constexpr int PackageRows = 400000;
constexpr std::uint16_t Cadence = 5000;
constexpr std::int64_t StepRows = Cadence + 2;

std::vector<bool> CategoriesAlone()
{
    const auto& importers = GorsImporters();
    std::vector<bool> checked(importers.size(), false);
    checked[std::find(importers.begin(), importers.end(), &GorsWayCategoryImporter()) - importers.begin()] = true;
    return checked;
}

// The package's categories imported through the driver over the child's connection, as the program runs it: whether
// the run went through.
bool ImportTheCategories(const boost::shared_ptr<VIBDatabase>& own)
{
    VGorsImportContext context;
    context.database = own;
    context.folder = Utf8ToWString(std::getenv(FolderVariable));
    context.commitCadence = Cadence;
    ReadGorsTables(context);
    return RunGorsImport(nullptr, context, CategoriesAlone(), [] { return true; });
}

using GorsImportSigterm = GorsWayCategoryDbTest;
} // namespace

// The child's work: the package's categories imported through the driver, as the program runs it, with the
// program's end taken on SIGTERM.
TEST(GorsImportSigtermChild, ImportsTheCategoriesOfThePackageNamed)
{
    const auto own = VSigtermChild::ConnectInChild();
    if (!own)
        GTEST_SKIP() << "started by the SIGTERM test";
    VModalDialogRecorder boxes;
    EXPECT_TRUE(ImportTheCategories(own));
    EXPECT_TRUE(VProgramTermination::Instance().IsRequested());
}

// The child's work as a test runs it, the signals left as the test program has them: the package's categories
// imported through the driver.
TEST(GorsImportSigtermChild, ImportsTheCategoriesOfThePackageNamedAsATestDoes)
{
    const auto own = VSigtermChild::ConnectInChildAsATest();
    if (!own)
        GTEST_SKIP() << "started by the SIGTERM test";
    ImportTheCategories(own);
}

// A test program ends at SIGTERM as the system ends a program whatever its import is doing, here while the import's
// replacement of the way's stored rows waits for one that another program holds locked (up to its transaction's bound
// of minutes), never as the database client's own handlers of the signal end it: every connection ended and the
// program left to run on. The import's transaction goes with the process, and the stored row stays as it was.
TEST_P(GorsImportSigterm, ATestProgramWhoseImportWaitsForAHeldRowEndsWithinSecondsOfTheSignal)
{
    Exec("insert into apr_waycat (apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) values (5, "
         "0, 0, 1, 0, 3)");
    WriteGorsRows(folder, "CAT", GorsKilometreRows(0, 10, {"cat", "4"}));
    // A lock of the row alone: an edit of it would hold the way's record of changes too, which the import's take
    // refuses after a moment's look instead of waiting.
    const auto other = ConnectAnother();
    VIBTransaction holding;
    other->StartTransaction(holding);
    VIBDataHandlerParameter held;
    other->QueryWithParams(holding, "select id from apr_waycat with lock", {}, held);
    ASSERT_EQ(held.GetRowCount(), 1u);
    {
        VSigtermChild child("GorsImportSigtermChild.*AsATestDoes", database->GetPath(),
                            GetParam() == VDatabaseKind::Embedded, {{FolderVariable, folder.string()}});
        // The signal once the import waits for the row.
        ASSERT_NO_FATAL_FAILURE(child.SignalOnceBegun(
            [this]
            {
                return Rows("select coalesce(sum(r.mon$record_waits), 0) from mon$attachments a join mon$record_stats "
                            "r on r.mon$stat_id = a.mon$stat_id where a.mon$attachment_id <> current_connection")[0] !=
                       "0";
            },
            VChildEnd::BySignal));
    }
    other->Rollback(holding);
    other->Disconnect();
    EXPECT_EQ(Rows("select start_km, end_km, enu_waycat_id from apr_waycat"), std::vector<std::string>{"0|1|3"});
    Exec("delete from apr_waycat");
}

TEST_P(GorsImportSigterm, ASignalInTheMiddleOfALargeStepEndsTheProgramWithinSecondsAndKeepsWholeCommitSteps)
{
    std::vector<VGorsRow> rows = GorsKilometreRows(0, PackageRows, {"cat", "4"});
    WriteGorsRows(folder, "CAT", rows);
    rows.clear();

    VSigtermChild child("GorsImportSigtermChild.ImportsTheCategoriesOfThePackageNamed", database->GetPath(),
                        GetParam() == VDatabaseKind::Embedded, {{FolderVariable, folder.string()}});
    // The signal once the step has committed its first rows.
    ASSERT_NO_FATAL_FAILURE(
        child.SignalOnceBegun([this] { return Rows("select count(*) from apr_waycat")[0] != "0"; }));

    // The step was cut short: whole commit steps of it, in the package's order, and the summary names it.
    const std::int64_t stored = std::stoll(Rows("select count(*) from apr_waycat")[0]);
    EXPECT_LT(stored, PackageRows);
    EXPECT_EQ(stored % StepRows, 0) << stored;
    EXPECT_EQ(Rows("select count(*) from apr_waycat where start_km >= " + std::to_string(stored)),
              std::vector<std::string>{"0"});
    const std::vector<std::string> summary =
        Rows("select description from srv_report where description starting with 'Импортировано:'");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_NE(summary[0].find("Импорт прерван на шаге «Категория пути»"), std::string::npos) << summary[0];
    EXPECT_EQ(summary[0].find("Импорт выполнен за"), std::string::npos) << summary[0];
    Exec("delete from apr_waycat");
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsImportSigterm, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

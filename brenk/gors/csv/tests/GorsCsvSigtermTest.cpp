// The editor's command over a large CSV table in a process of its own that SIGTERM reaches once the import has begun
// sending its rows, on the server and in a first-run file of the embedded engine: the process ends within seconds,
// its box says that the import stopped, and nothing of the import is stored, though the child commits the lent
// transaction afterwards as the editor saves it. The child is this test program again, started with the database
// and the file named in its environment.

#include "brenk/gors/csv/VGorsCsvImport.h"
#include "brenk/gors/package/tests/GorsWayCategoryDbTest.h"
#include "uilib/database/tests/VSigtermChild.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/testkit/PassportTestData.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/program/VProgramTermination.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
const char FileVariable[] = "TG_GORS_CSV_SIGTERM_FILE";
// The kilometres of the table's one way, a category row each.
constexpr int TableRows = 200000;

using GorsCsvSigterm = GorsWayCategoryDbTest;
} // namespace

// The child's work: the editor's command on the file named, with the program's end taken on SIGTERM; the lent
// transaction committed afterwards, as the editor saves its changes.
TEST(GorsCsvSigtermChild, RunsTheCommandOnTheFileNamed)
{
    const auto own = VSigtermChild::ConnectInChild();
    if (!own)
        GTEST_SKIP() << "started by the SIGTERM test";
    VModalDialogRecorder boxes;
    VIBTransaction lent;
    RunGorsPassportCsvCommand(nullptr, *own, lent, {Utf8ToWString(std::getenv(FileVariable))});
    if (lent.handle != 0)
        own->Commit(lent);
    EXPECT_TRUE(VProgramTermination::Instance().IsRequested());
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs().back().message.ToStdWstring(), ImportStoppedText);
}

TEST_P(GorsCsvSigterm, ASignalWhileTheRowsGoInEndsTheProgramWithinSecondsAndKeepsNothingOfTheImport)
{
    Exec("delete from adm_distantion");
    Exec("insert into adm_distantion (id, adm_road_id, code, name, start_date) values (1, (select id from adm_road "
         "where code = '1'), '7', 'ПЧ-7', '2000-01-01')");
    Exec("update or insert into tpl_dist_section_period (id, adm_way_id, start_date, end_date) values (1, 11, "
         "'2000-01-01', '9999-12-31') matching (id)");
    Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         "end_m) values (1, 1, 0, 0, " +
         std::to_string(TableRows + 1) + ", 0)");
    VGorsCsvDistance distance{"7", {}};
    distance.rows.reserve(TableRows);
    for (int km = 0; km < TableRows; ++km)
        distance.rows.push_back({"", "", std::to_string(km) + ".0", std::to_string(km + 1) + ".0", "4", ""});
    const std::filesystem::path file = folder / "категории пути.csv";
    WriteGorsCsv(file, {"Категория пути", 2, {{"Москва — Курск", "100", "1", {std::move(distance)}}}, {}});
    const std::vector<std::string> periodsBefore = Rows("select count(*) from apr_waycat_period");

    VSigtermChild child("GorsCsvSigtermChild.*", database->GetPath(), GetParam() == VDatabaseKind::Embedded,
                        {{FileVariable, file.string()}});
    // The signal once the child's rows have begun to go in.
    ASSERT_NO_FATAL_FAILURE(child.SignalOnceBegun([this] { return std::stoll(Rows(InsertedElsewhereQuery)[0]) > 0; }));

    EXPECT_EQ(Rows("select count(*) from apr_waycat"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from apr_waycat_period"), periodsBefore);
    Exec("delete from apr_waycat");
    Exec("delete from tpl_dist_section where tpl_dist_section_period_id = 1");
    Exec("delete from tpl_dist_section_period where id = 1");
    Exec("delete from adm_distantion");
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsCsvSigterm, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

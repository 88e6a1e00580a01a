// A new user's first start of the repair program, on the path of scripts/run: in a fresh home the sample rides
// program makes the first-run database with the test passport and its repair, and writes the sample rides before and
// after it, both with the curve marking of their curve and stored in the database; the main window then opens as the
// program opens it, sized before its panes are laid out. Its repair list shows the repair with room for several rows,
// a left click selects it, and the repair is evaluated from the samples with its curve; opened again, the list shows
// the rides of the stored estimate, and the repair is saved from its dialog as the samples left it.

#include <locale>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/fileconf.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/tests/FreshProcess.h"
#include "baselib/strlib/Strings.h"
#include "calclib/dataset/testkit/RecordingCarRide.h"
#include "calclib/detectors/VChainCurveWearBuilder.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "grlib/elements/CurveCardRenderer.h"
#include "repair/ui/VRepairApp.h"
#include "repair/ui/VRepairGridEdit.h"
#include "repair/ui/VRepairMainFrame.h"
#include "uilib/common/PaneLayout.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/common/tests/FirstRunProgram.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VRepairListCtrl.h"
#include "uilib/lists/tests/AdminFrameDriving.h"
#include "uilib/program/ProgramStart.h"

namespace
{
// The main window as the program opens it: sized, its panes laid out, shown.
std::unique_ptr<VRepairMainFrame> OpenAsTheProgram()
{
    VModalDialogRecorder boxes(wxID_CANCEL);
    std::unique_ptr<VRepairMainFrame> frame(
        static_cast<VRepairMainFrame*>(OpenProgramMainWindow(*wxTheApp, [] { return CreateRepairMainFrame(); })));
    PumpEvents();
    EXPECT_TRUE(boxes.GetDialogs().empty());
    return frame;
}
} // namespace

TEST(RepairFirstRun, TheSampleRepairIsListedSelectedByAClickAndEvaluated)
{
    InAFreshProcessAsStarted(
        [&]
        {
            const VFirstRunHome run = PrepareFirstRunHome(SAMPLE_RIDES_PROGRAM);
            ASSERT_TRUE(run.samplesWritten) << run.samplesOutput;
            EnsureWxStarted();
            // As the program's main does.
            InstallChainCurveWearBuilder();
            InstallCurveCardRenderer();
            std::unique_ptr<VRepairMainFrame> frame = OpenAsTheProgram();
            ASSERT_TRUE(frame->GetDatabase()->IsConnected());
            EXPECT_NE(frame->GetTitle().utf8_string().find("[Локальная база данных]"), std::string::npos);

            VRepairListCtrl& repairs = *frame->GetRepairList();
            ASSERT_EQ(repairs.GetItemCount(), 1);
            EXPECT_TRUE(ShowsRows(repairs, MinimumListRows))
                << "the repair list is " << repairs.GetClientSize().GetHeight() << " px high, a row "
                << ListRowHeight(repairs);
            EXPECT_GE(frame->GetPaneManager().GetPane("LogText").window->GetSize().GetHeight(),
                      3 * ListRowHeight(repairs));
            repairs.SetItemState(0, 0, wxLIST_STATE_SELECTED);
            ClickFirstRow(repairs);
            PumpEvents();
            EXPECT_NE(repairs.GetItemState(0, wxLIST_STATE_SELECTED), 0) << "a left click selects the first row";

            const std::vector<testkit::VSampleRide> samples = testkit::SampleRides();
            SelectRides(*frame->GetRidesBefore(), std::vector<std::wstring>{StringToWString(samples[0].fileName)});
            SelectRides(*frame->GetRidesAfter(), std::vector<std::wstring>{StringToWString(samples[1].fileName)});
            {
                VModalDialogRecorder boxes(wxID_OK);
                VLogCapture log;
                wxCommandEvent command(wxEVT_MENU, VRepairMainFrame::IdEstimateRepair);
                command.SetEventObject(frame.get());
                frame->ProcessWindowEvent(command);
                ASSERT_EQ(boxes.GetDialogs().size(), 1u);
                // The sample ride after the repair carries its curve marking: no notice follows the stored estimate.
                EXPECT_EQ(boxes.GetDialogs()[0].message.utf8_string(), "Оценка ремонта занесена в базу");
                // Every overstep of the re-decoded area, the summary of the curve included, found its kilometre.
                EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{});
                // The curve of km 10 within the repair (project 1 of the passport) is stored with its one circular
                // part.
                const std::string curves =
                    "from repair_curve_estim c join repair_sections s on s.id = c.repair_sections_id "
                    "join repair_estim e on e.id = s.repair_estim_id where e.repair_project_id = 1";
                VIBDatabase& database = *frame->GetDatabase();
                EXPECT_EQ(QueryInteger(database, "select count(*) " + curves), 1);
                const std::string parts =
                    "select count(*) from repair_elcurve_estim where repair_curve_estim_id in (select c.id " + curves +
                    ")";
                EXPECT_EQ(QueryInteger(database, parts), 1);
            }

            // Opened again, the list reads the stored estimate with its rides the right way round, and the sample
            // repair is saved from its dialog as it stands.
            frame.reset();
            const std::unique_ptr<VRepairMainFrame> again = OpenAsTheProgram();
            VRepairListCtrl& listed = *again->GetRepairList();
            ASSERT_EQ(listed.GetItemCount(), 1);
            EXPECT_EQ(listed.OnGetItemText(0, 8).utf8_string(), samples[0].fileName);
            EXPECT_EQ(listed.OnGetItemText(0, 9).utf8_string(), samples[1].fileName);
            listed.SelectById(1);
            VRepairGridEdit dialog(again.get(), again->GetDatabase(), again->GetChoiceLists(), listed.GetSelected(),
                                   L"Изменение ремонта");
            int result = 0;
            const auto warnings = dialog_test::RunModal(
                dialog, [&] { dialog_test::Press(static_cast<wxButton*>(dialog.FindWindow(wxID_OK))); }, result);
            EXPECT_TRUE(warnings.empty()) << warnings.front().message;
            EXPECT_EQ(result, wxID_OK);
        });
}

TEST(RepairFirstRun, ASavedLayoutThatSquashesTheRepairListGivesWayToTheDefault)
{
    InAFreshProcessAsStarted(
        [&]
        {
            const VFirstRunHome run = PrepareFirstRunHome(SAMPLE_RIDES_PROGRAM);
            ASSERT_TRUE(run.samplesWritten) << run.samplesOutput;
            EnsureWxStarted();
            // The layout of a run whose repair list was left with its caption alone.
            std::string squashed;
            {
                const std::unique_ptr<VRepairMainFrame> frame = OpenAsTheProgram();
                frame->GetPaneManager().GetPane("RepairListCtrl").MinSize(-1, -1);
                squashed = std::regex_replace(frame->GetPaneManager().SavePerspective().utf8_string(),
                                              std::regex("dock_size\\(1,0,0\\)=[0-9]+"), "dock_size(1,0,0)=30");
            }
            ASSERT_NE(squashed.find("dock_size(1,0,0)=30"), std::string::npos) << squashed;
            {
                wxFileConfig settings(wxEmptyString, wxEmptyString,
                                      wxString::FromUTF8((run.home / "Vornek3" / "config" / ".repair").string()),
                                      wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
                settings.Write("Layout", wxString::FromUTF8(squashed));
            }
            const std::unique_ptr<VRepairMainFrame> frame = OpenAsTheProgram();
            const VRepairListCtrl& repairs = *frame->GetRepairList();
            EXPECT_TRUE(ShowsRows(repairs, MinimumListRows)) << repairs.GetClientSize().GetHeight() << " px";
        });
}

namespace
{
// The commands of the repair menu, each with the boxes it showed answered by answer, as "title: message".
std::vector<std::string> RepairCommand(wxFrame& frame, int command, int answer = wxID_OK)
{
    VModalDialogRecorder boxes(answer);
    wxCommandEvent event(wxEVT_MENU, command);
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
    std::vector<std::string> shown;
    for (const VShownDialog& box : boxes.GetDialogs())
        shown.push_back(box.title.utf8_string() + ": " + box.message.utf8_string());
    return shown;
}

// Gives the first-run database the link of its curve rows to their section that databases made before had, which
// keeps a curve row when its section goes.
void RestoreTheOlderCurveLink(const std::string& path)
{
    VIBDatabase database;
    database.ConnectEmbedded(path.c_str(), "VELTA", "", VConnectLogging::Quiet);
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    VIBDataHandlerParameter rows;
    database.ExecuteQuery(
        transaction,
        "select trim(c.rdb$constraint_name) from rdb$relation_constraints c join rdb$index_segments s "
        "on s.rdb$index_name = c.rdb$index_name where c.rdb$relation_name = 'REPAIR_CURVE_ESTIM' and "
        "c.rdb$constraint_type = 'FOREIGN KEY' and s.rdb$field_name = 'REPAIR_SECTIONS_ID'",
        rows);
    ASSERT_EQ(rows.GetRowCount(), 1u);
    const std::string link = WStringToString(rows.GetField(0, 0).GetText(std::locale::classic()));
    database.Commit(transaction);
    database.StartTransaction(transaction);
    database.ExecuteSql(transaction, ("alter table repair_curve_estim drop constraint " + link).c_str());
    database.Commit(transaction);
    database.StartTransaction(transaction);
    database.ExecuteSql(transaction, "alter table repair_curve_estim add foreign key (repair_sections_id) references "
                                     "repair_sections (id)");
    database.Commit(transaction);
}

class RepairFirstRunEstimate : public ::testing::TestWithParam<bool>
{
};
} // namespace

// The sample repair reaches over the curve of km 10: evaluated with the curve row of the ride after, evaluated again
// in place of it, its estimate deleted, evaluated once more and the repair deleted, each with every row under it, on
// the database a first start makes and on one whose curve rows keep the older link to their section.
TEST_P(RepairFirstRunEstimate, TheSampleRepairOverItsCurveIsEvaluatedAgainAndDeletedWithItsCurveRows)
{
    InAFreshProcessAsStarted(
        [&]
        {
            const VFirstRunHome run = PrepareFirstRunHome(SAMPLE_RIDES_PROGRAM);
            ASSERT_TRUE(run.samplesWritten) << run.samplesOutput;
            if (GetParam())
                RestoreTheOlderCurveLink((run.home / "Vornek3" / "data" / "vornek3.fdb").string());
            ASSERT_FALSE(HasFatalFailure());
            EnsureWxStarted();
            InstallChainCurveWearBuilder();
            InstallCurveCardRenderer();
            std::unique_ptr<VRepairMainFrame> frame = OpenAsTheProgram();
            ASSERT_TRUE(frame->GetDatabase()->IsConnected());
            VIBDatabase& database = *frame->GetDatabase();
            const auto count = [&](const std::string& table)
            { return QueryInteger(database, "select count(*) from " + table); };
            VRepairListCtrl& repairs = *frame->GetRepairList();
            ASSERT_EQ(repairs.GetItemCount(), 1);
            repairs.SelectById(1);
            const std::vector<testkit::VSampleRide> samples = testkit::SampleRides();
            const auto selectSamples = [&]
            {
                SelectRides(*frame->GetRidesBefore(), std::vector<std::wstring>{StringToWString(samples[0].fileName)});
                SelectRides(*frame->GetRidesAfter(), std::vector<std::wstring>{StringToWString(samples[1].fileName)});
            };
            const std::vector<std::string> stored{"Сообщение: Оценка ремонта занесена в базу"};
            selectSamples();
            ASSERT_EQ(RepairCommand(*frame, VRepairMainFrame::IdEstimateRepair), stored);
            ASSERT_EQ(count("repair_curve_estim"), 1);
            const std::int64_t parts = count("repair_elcurve_estim");
            EXPECT_GT(parts, 0);
            const std::int64_t planElements = count("msr_plan_elem");

            // In place of the first: one estimate with one curve row, the first one's rows gone.
            EXPECT_EQ(RepairCommand(*frame, VRepairMainFrame::IdReestimateRepair), stored);
            EXPECT_EQ(count("repair_estim"), 1);
            EXPECT_EQ(count("repair_sections"), 2);
            EXPECT_EQ(count("repair_curve_estim"), 1);
            EXPECT_EQ(count("repair_elcurve_estim"), parts);

            EXPECT_EQ(RepairCommand(*frame, VRepairMainFrame::IdDeleteEstimate),
                      std::vector<std::string>{"Сообщение: Оценка ремонта удалена"});
            for (const char* table : {"repair_estim", "repair_sections", "repair_km_estim", "repair_curve_estim",
                                      "repair_curve_mark", "repair_elcurve_estim"})
                EXPECT_EQ(count(table), 0) << table;
            // The ride's own rows stay: its plan elements and the project.
            EXPECT_EQ(count("msr_plan_elem"), planElements);
            EXPECT_EQ(count("repair_project"), 1);
            EXPECT_EQ(count("msr_trail"), 2);

            repairs.SelectById(1);
            selectSamples();
            ASSERT_EQ(RepairCommand(*frame, VRepairMainFrame::IdEstimateRepair), stored);
            ASSERT_EQ(count("repair_curve_estim"), 1);
            // Asked whether to delete it, the user says yes.
            const std::vector<std::string> deleted = RepairCommand(*frame, VRepairMainFrame::IdDeleteRepair, wxID_YES);
            ASSERT_EQ(deleted.size(), 1u);
            EXPECT_TRUE(deleted[0].starts_with("Предупреждение: ")) << deleted[0];
            EXPECT_EQ(repairs.GetItemCount(), 0);
            for (const char* table : {"repair_project", "repair_estim", "repair_sections", "repair_curve_estim"})
                EXPECT_EQ(count(table), 0) << table;
            EXPECT_EQ(count("msr_trail"), 2);
            EXPECT_EQ(count("msr_plan_elem"), planElements);
            EXPECT_EQ(database.GetOpenTransactionCount(), 0u);
        });
}

INSTANTIATE_TEST_SUITE_P(Databases, RepairFirstRunEstimate, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "WithTheOlderCurveLink" : "MadeNow"; });

// The engineer's road through the commands of the main window, as the program builds it, over a suite database on
// the real server and a data folder of test-kit rides: a ride re-decoded through the options dialog with its
// results saved into the file, written into the database with the data choice and deleted there again, its
// statements written and opened, its maximum speeds by the track geometry, and a graph window over it.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/filepicker.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/richmsgdlg.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "admin/commands/AdminCommands.h"
#include "admin/commands/VAdminGraphCommands.h"
#include "admin/dialogs/VRedetectForm.h"
#include "admin/mainframe/VAdminApp.h"
#include "admin/mainframe/VAdminCommandRegistry.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "admin/mainframe/tests/VAdminFrameFixture.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/folders/tests/VOpenedDocuments.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/dbwriter/CurvePictureRenderer.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VOptionSet.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"
#include "grlib/elements/CurveCardRenderer.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/dialogs/VDataExportDialog.h"
#include "uilib/dialogs/VGraphSelectDialog.h"
#include "uilib/dialogs/VSaveTableDialog.h"
#include "uilib/drawing/VDrawingFrame.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VStationListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/program/VProgramTermination.h"
#include "uilib/trees/VDirectionTree.h"

namespace fs = std::filesystem;

namespace
{
// The command as the user's choice of its menu item runs it: the event of the item reaches the handler that the
// menus bound for its id, which the frame registered for the command.
void RunCommand(VAdminMainFrame& frame, int id)
{
    EXPECT_NE(frame.GetCommands().Find(id), nullptr) << "the command registered for the item " << id;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&frame);
    EXPECT_TRUE(frame.ProcessWindowEvent(event)) << "no shown menu item binds the command " << id;
}

const VFileDescription& Listed(const VListFiles& files, const std::wstring& name)
{
    const std::int64_t found = files.FindByName(name);
    EXPECT_GE(found, 0) << WStringToString(name);
    return *files.GetItems().at(static_cast<size_t>(found));
}

std::set<std::wstring> RideNames(const VListTrails& rides)
{
    std::set<std::wstring> names;
    for (const auto& ride : rides.GetItems())
        names.insert(ride->File.GetName());
    return names;
}

// The titles and texts of the boxes shown, for a failure message.
std::string Describe(const std::vector<VShownDialog>& dialogs)
{
    std::string text;
    for (const VShownDialog& shown : dialogs)
        text += shown.title.utf8_string() + ": " + shown.message.utf8_string() + "\n";
    return text;
}

// Whether a line of the level begins so.
bool HasLineStarting(const VLogCapture& log, int level, const std::string& start)
{
    for (const std::string& text : log.Texts(level))
        if (text.starts_with(start))
            return true;
    return false;
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The file of the folder whose name ends so; empty when there is none.
fs::path FindEnding(const fs::path& folder, const std::string& ending)
{
    if (!fs::exists(folder))
        return {};
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().ends_with(ending))
            return entry.path();
    return {};
}

// Runs the save-table dialog in its own loop and presses "Сохранить" there, as the user does; other dialogs are
// answered by the answer given.
VModalDialogRecorder::Answer SavingTables(int otherAnswer = wxID_OK)
{
    return [otherAnswer](wxDialog* shown)
    {
        auto* table = dynamic_cast<VSaveTableDialog*>(shown);
        if (table == nullptr)
            return otherAnswer;
        table->CallAfter([table] { dialog_test::Press(table->GetSaveButton()); });
        return int(wxID_NONE);
    };
}
} // namespace

class RoadCommands : public VAdminFrameFixture
{
protected:
    void SetUp() override
    {
        VAdminFrameFixture::SetUp();
        RegisterAdminCommands();
        Exec("DELETE FROM msr_trail");
        closeAnswer = wxID_NO;
        ride.directionCode = 12345;
        ride.wayText = "1";
        // Over kilometres 2 to 10 of the test passport's direction 12345, way 1.
        ride.SetStep(1);
        ride.SetKilometres(2, std::vector<double>(9, 1000.0));
        // A gauge widening of 22 mm over 8 m: an overstep of the gauge.
        ride.AddDefect({PRM_WIDTH, 2600, 8, 22});
        for (const char* name : {"ride-1.c4f", "ride-2.c4f"})
            ride.Write(rides.Path() / name);
    }
    void TearDown() override
    {
        Close();
        VDetectOptions::Instance().SetDefaults();
        VAdminFrameFixture::TearDown();
    }

    VAdminMainFrame& Open()
    {
        VAdminFrameFixture::Open();
        // The test kit records the standard gauge channel only; the evaluation stores its results into the file.
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
        VDetectOptions::Instance().GetVar(L"SAVE_POLICY_C4F").SetValue(L"Да");
        return *frame;
    }

    // "Оценка ГРК" over the selected rides against the a-priori data of the ride files, the save question answered.
    std::vector<VShownDialog> Redecode(VAdminMainFrame& window, int saveAnswer)
    {
        VModalDialogRecorder boxes(
            [saveAnswer](wxDialog* shown)
            {
                if (auto* form = dynamic_cast<VRedetectForm*>(shown))
                {
                    form->GetSourceBox()->SetSelection(VRedetectForm::RideFile);
                    return int(wxID_OK);
                }
                return saveAnswer;
            });
        RunCommand(window, VAdminMainFrame::IdRedecode);
        return boxes.GetDialogs();
    }

    // ride-1.c4f with its passport curves marked, as the admin program stores the marking.
    void MarkPassportCurvesOfTheFirstRide()
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(rides.Path() / "ride-1.c4f"), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(data.Load(PRM_ABS_COORD));
        testkit::MarkPassportCurves(data, ride, ride.GetCurves());
        data.MarkChanged(PRM_CURVE_MARKS);
        ASSERT_TRUE(data.Save(std::wstring())) << WStringToString(data.GetLastError());
    }

    std::int64_t Count(const std::string& sql)
    {
        VIBDataHandlerParameter rows;
        VIBTransaction transaction;
        db.StartTransaction(transaction);
        db.ExecuteQuery(transaction, sql.c_str(), rows);
        db.Commit(transaction);
        return rows.GetField(0, 0).GetInt();
    }

    static std::size_t StoredOversteps(const fs::path& file)
    {
        VDataSet data;
        EXPECT_TRUE(data.Open(platform::ToWide(file), VFileOpenMode::Read));
        if (!data.Load(PRM_OVRS3))
            return 0;
        return data.GetOverstepCorrectionList().GetEntries().size();
    }

    testkit::VSyntheticRide ride;
};

// A ride with its passport curves marked, written into the database by "Занесение поездки в базу" in a program
// started as the workstation starts: every curve row carries the curve's card.
TEST_F(RoadCommands, CurveRowsCarryTheirCards)
{
    InstallCurveCardRenderer();
    ASSERT_NO_FATAL_FAILURE(MarkPassportCurvesOfTheFirstRide());
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    {
        VModalDialogRecorder boxes(wxID_OK);
        RunCommand(window, VAdminMainFrame::IdExportToDatabase);
        ASSERT_EQ(boxes.GetDialogs().size(), 2u) << Describe(boxes.GetDialogs());
        EXPECT_EQ(boxes.GetDialogs()[1].title, wxString::FromUTF8("Операция завершена"));
    }
    const std::string curves = "select count(*) from msr_curve c join msr_plan_elem e on c.msr_plan_elem_id = e.id "
                               "join msr_trail t on e.msr_trail_id = t.id where t.filename = 'ride-1.c4f'";
    EXPECT_GT(Count(curves), 0);
    EXPECT_EQ(Count(curves + " and c.picture_mime_type = 'image/png' and octet_length(c.picture) > 5000"),
              Count(curves));
    SetCurvePictureRenderer({});
}

// The ride's full-curve plan elements do not stay in the database: "Занесение поездки в базу" registers the ride,
// leaves its curves out and names each with its reason in the closing box, which is no error box.
TEST_F(RoadCommands, CurvesLeftOutForWantOfTheirPlanElementAreNamedInTheClosingBox)
{
    ASSERT_NO_FATAL_FAILURE(MarkPassportCurvesOfTheFirstRide());
    Exec("create trigger test_lose_plan_element for msr_plan_elem after insert as begin if (new.enu_elem_type_id = "
         "(select id from enu_elem_type where name = 'Полная кривая')) then delete from msr_plan_elem where id = "
         "new.id; end");
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    std::vector<VShownDialog> shown;
    {
        VModalDialogRecorder boxes(wxID_OK);
        RunCommand(window, VAdminMainFrame::IdExportToDatabase);
        shown = boxes.GetDialogs();
    }
    Exec("drop trigger test_lose_plan_element");
    ASSERT_EQ(shown.size(), 2u) << Describe(shown);
    EXPECT_EQ(shown[1].title, wxString::FromUTF8("Операция завершена"));
    const std::string message = shown[1].message.utf8_string();
    EXPECT_EQ(message.rfind("Операция завершена\n\n1: ride-1.c4f\nЗанесение кривых: кривая 1 (", 0), 0u) << message;
    for (const char* curve : {"кривая 1 (", "кривая 2 ("})
    {
        const std::size_t at = message.find(curve);
        ASSERT_NE(at, std::string::npos) << message;
        EXPECT_NE(message.find(") не занесена: не найден её элемент плана", at), std::string::npos) << message;
    }
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = 'ride-1.c4f'"), 1);
    EXPECT_EQ(Count("select count(*) from msr_curve"), 0);
    EXPECT_TRUE(Listed(window.GetFileList()->GetAll(), L"ride-1.c4f").IsInBase);
}

// The road: the ride re-decoded with its results saved into the file and its list item read again; written into
// the database with the data choice, its oversteps in the result table and the lists showing it registered; a
// second export of the registered ride refused; then its oversteps deleted from the database, and the ride, the
// lists following.
TEST_F(RoadCommands, ARedecodedRideGoesIntoTheDatabaseAndOutAgain)
{
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    VLogCapture log;
    const std::vector<VShownDialog> shown = Redecode(window, wxID_YES);
    ASSERT_EQ(shown.size(), 2u) << Describe(shown)
                                << "the options and the save question; no passport prompt, no error box";
    EXPECT_EQ(shown[0].title, wxString::FromUTF8("Оценка ГРК"));
    EXPECT_EQ(shown[1].title, wxString::FromUTF8("Внимание"));
    EXPECT_EQ(shown[1].message, wxString::FromUTF8("Сохранить результаты перешифровки?"));
    EXPECT_TRUE(log.Has(3, L"Перешифровка файла " + platform::ToWide(rides.Path() / "ride-1.c4f")));
    EXPECT_TRUE(HasLineStarting(log, 3, "Перешифровка 1 файла заняла "));
    const std::size_t oversteps = StoredOversteps(rides.Path() / "ride-1.c4f");
    ASSERT_GT(oversteps, 0u);
    EXPECT_EQ(StoredOversteps(rides.Path() / "ride-2.c4f"), 0u) << "a ride not selected stays as it was";
    EXPECT_GT(Listed(window.GetListModel()->GetMainFiles(), L"ride-1.c4f").CntOversteps, 0)
        << "the list item was read again";

    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    {
        VModalDialogRecorder boxes(wxID_OK);
        RunCommand(window, VAdminMainFrame::IdExportToDatabase);
        ASSERT_EQ(boxes.GetDialogs().size(), 2u)
            << Describe(boxes.GetDialogs()) << "the data choice and the closing message: no error box";
        EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Выберите данные для экспорта"));
        EXPECT_EQ(boxes.GetDialogs()[1].title, wxString::FromUTF8("Операция завершена"));
    }
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = 'ride-1.c4f'"), 1);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = 'ride-2.c4f'"), 0);
    EXPECT_GT(Count("select count(*) from msr_oversteps o join msr_trail t on t.id = o.msr_trail_id "
                    "where t.filename = 'ride-1.c4f'"),
              0);
    EXPECT_TRUE(Listed(window.GetFileList()->GetAll(), L"ride-1.c4f").IsInBase);
    EXPECT_FALSE(Listed(window.GetFileList()->GetAll(), L"ride-2.c4f").IsInBase);
    EXPECT_EQ(RideNames(window.GetTrailList()->GetAll()), (std::set<std::wstring>{L"ride-1.c4f"}));
    EXPECT_EQ(window.GetTrailList()->GetItemCount(), 1);

    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    {
        VModalDialogRecorder boxes(wxID_OK);
        RunCommand(window, VAdminMainFrame::IdExportToDatabase);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs()) << "the refusal; no data choice";
        EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Операция не удалась"));
        EXPECT_EQ(boxes.GetDialogs()[0].message,
                  wxString::FromUTF8("В списке отсутствуют файлы, не занесенные в базу"));
    }
    EXPECT_EQ(Count("select count(*) from msr_trail"), 1);

    // Partly: the oversteps alone go, the ride stays registered.
    SelectRides(*window.GetTrailList(), {L"ride-1.c4f"});
    {
        VModalDialogRecorder boxes(
            [](wxDialog* shown)
            {
                if (auto* kinds = dynamic_cast<VDataExportDialog*>(shown))
                {
                    kinds->SetAll(false);
                    kinds->GetBox(0)->SetValue(true);
                }
                return int(wxID_OK);
            });
        RunCommand(window, VAdminMainFrame::IdDeleteDataPartially);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs()) << "the data choice alone";
        EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Выберите данные для удаления"));
    }
    EXPECT_EQ(Count("select count(*) from msr_oversteps"), 0);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = 'ride-1.c4f'"), 1);
    EXPECT_TRUE(Listed(window.GetFileList()->GetAll(), L"ride-1.c4f").IsInBase);

    SelectRides(*window.GetTrailList(), {L"ride-1.c4f"});
    {
        VModalDialogRecorder boxes(wxID_YES);
        RunCommand(window, VAdminMainFrame::IdDeleteRidesFromDatabase);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u);
        EXPECT_EQ(boxes.GetDialogs()[0].message, wxString::FromUTF8("Удалить выбранные поездки из базы?"));
    }
    EXPECT_EQ(Count("select count(*) from msr_trail"), 0);
    EXPECT_FALSE(Listed(window.GetFileList()->GetAll(), L"ride-1.c4f").IsInBase);
    EXPECT_TRUE(window.GetTrailList()->GetAll().GetItems().empty());
}

// The save question answered No evaluates the ride and leaves its file as it was; Cancel ends before any ride.
TEST_F(RoadCommands, WithoutSavingTheRideFileStaysAsItWas)
{
    const fs::path file = rides.Path() / "ride-1.c4f";
    const std::string before = ReadAll(file);
    VAdminMainFrame& window = Open();
    for (const int answer : {int(wxID_NO), int(wxID_CANCEL)})
    {
        SCOPED_TRACE(answer);
        SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
        VLogCapture log;
        EXPECT_EQ(Redecode(window, answer).size(), 2u);
        EXPECT_EQ(HasLineStarting(log, 3, "Перешифровка 1 файла заняла "), answer == wxID_NO);
        EXPECT_TRUE(ReadAll(file) == before);
        EXPECT_EQ(Listed(window.GetListModel()->GetMainFiles(), L"ride-1.c4f").CntOversteps, 0);
    }
}

// Rides whose passport from the database has errors (no order of speeds from km 6 on): the
// prompt by the detection option and by its answers, the box "Больше не спрашивать." remembering the answer for
// the rest of the run.
TEST_F(RoadCommands, FaultyPassportDataAreAskedAboutSkippedOrEvaluated)
{
    Exec("DELETE FROM apr_speed WHERE start_km = 6");
    struct Case
    {
        const wchar_t* showWarnings;
        int answer;
        bool remember;
        std::size_t prompts;
        std::size_t evaluated;
        std::size_t skipped;
        bool aborted;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {L"Да", wxID_NO, true, 1, 0, 2, false},
        {L"Да", wxID_NO, false, 2, 0, 2, false},
        {L"Да", wxID_YES, true, 1, 2, 0, false},
        {L"Да", wxID_YES, false, 2, 2, 0, false},
        {L"Да", wxID_CANCEL, true, 1, 0, 0, true},
        {L"Нет", wxID_NO, true, 0, 2, 0, false},
    };
    // clang-format on
    VAdminMainFrame& window = Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << WStringToString(c.showWarnings) << " answer " << c.answer << " remember "
                                        << c.remember);
        VDetectOptions::Instance().GetVar(L"SHOW_PASSPORT_WARNINGS").SetValue(c.showWarnings);
        SelectRides(*window.GetFileList(), {L"ride-1.c4f", L"ride-2.c4f"});
        std::size_t prompts = 0;
        wxString details;
        VLogCapture log;
        VModalDialogRecorder boxes(
            [&](wxDialog* shown)
            {
                if (dynamic_cast<VRedetectForm*>(shown))
                    return int(wxID_OK);
                auto* prompt = dynamic_cast<wxRichMessageDialog*>(shown);
                if (prompt == nullptr)
                    return int(wxID_NO);
                ++prompts;
                details = prompt->GetDetailedText();
                EXPECT_TRUE(prompt->IsCheckBoxChecked()) << "ticked at the start";
                prompt->ShowCheckBox(prompt->GetCheckBoxText(), c.remember);
                return c.answer;
            });
        RunCommand(window, VAdminMainFrame::IdRedecode);
        EXPECT_EQ(prompts, c.prompts) << Describe(boxes.GetDialogs());
        if (prompts > 0)
        {
            EXPECT_TRUE(details.utf8_string().starts_with("Отсутствуют скорости по приказу")) << details;
        }
        // The container counts a gap of the speeds a warning.
        EXPECT_TRUE(HasLineStarting(log, 2, "Отсутствуют скорости по приказу")) << "logged whatever the mode";
        std::size_t evaluated = 0;
        for (const std::string& text : log.Texts(3))
            evaluated += text.find(" заняла ") != std::string::npos && text.starts_with("Перешифровка файла ");
        EXPECT_EQ(evaluated, c.evaluated);
        const std::vector<std::string> warnings = log.Texts(2);
        EXPECT_EQ(static_cast<std::size_t>(std::count(warnings.begin(), warnings.end(), "Файл пропущен")), c.skipped);
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Перешифровка отменена"), c.aborted ? 1 : 0);
        EXPECT_EQ(HasLineStarting(log, 3, "Перешифровка 2 файлов заняла "), !c.aborted);
    }
    Exec("INSERT INTO apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
         "VALUES (1, 6, 0, 12, 500, 120, 80, 80)");
}

// The statements of the first selected ride: each written by its saver under the dialog's default name in the
// report folder and opened with the desktop's command; a statement the ride cannot give is an error box and no
// file.
TEST_F(RoadCommands, StatementsAreWrittenAndOpened)
{
    const VOpenedDocuments opened;

    struct Case
    {
        int id;
        std::string ending;
        // A text the file holds; empty where the test-kit ride gives an empty table (it has no curve marks).
        std::string content;
    };
    const std::vector<Case> cases = {
        {VAdminMainFrame::IdStatementAprinfo, "aprinfo_file.html", "Информация об априорных данных"},
        {VAdminMainFrame::IdStatementCurveMarks, "crvmarks.csv", ""},
        {VAdminMainFrame::IdStatementParamStatsHtml, "mo_sko_params.html", "Ведомость СКО параметров"},
        {VAdminMainFrame::IdStatementMeasures, "measures.csv", ""},
        {VAdminMainFrame::IdStatementOpMarks, "opmarks.csv", "абс.координата"},
        {30, "aprinfo_dump.html", "APRINFO из файла"},
        // A table statement of a report kind, by its menu id: the passport of the database.
        {89, "aprinfo_db.html", "</html>"},
    };
    VAdminMainFrame& window = Open();
    const fs::path reports = platform::ToPath(VDirectory::Instance().GetReportDir().GetFullName());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ending);
        SelectRides(*window.GetFileList(), {L"ride-1.c4f", L"ride-2.c4f"});
        VModalDialogRecorder boxes(SavingTables());
        RunCommand(window, c.id);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u)
            << Describe(boxes.GetDialogs()) << "the save dialog alone: no error box";
        const fs::path written = FindEnding(reports, "ride-1_" + c.ending);
        ASSERT_FALSE(written.empty()) << "the first selected ride";
        EXPECT_NE(ReadAll(written).find(c.content), std::string::npos);
        EXPECT_TRUE(PumpEventsUntil([&] { return opened.Opened(written); }, std::chrono::seconds(60)));
    }

    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    {
        VModalDialogRecorder boxes(SavingTables());
        RunCommand(window, VAdminMainFrame::IdStatementZeroLinePlan);
        ASSERT_EQ(boxes.GetDialogs().size(), 2u);
        EXPECT_EQ(boxes.GetDialogs()[1].title, wxString::FromUTF8("Ошибка при построении отчета"));
        EXPECT_TRUE(FindEnding(reports, "zeroLinePlan.csv").empty()) << "a ride that was never re-decoded has none";
    }
    // The repair estimation of a ride the repair program never estimated: the exporter's reason, no page.
    VModalDialogRecorder boxes(SavingTables());
    RunCommand(window, 154);
    ASSERT_EQ(boxes.GetDialogs().size(), 2u);
    EXPECT_EQ(boxes.GetDialogs()[1].message, wxString::FromUTF8("Не доступен параметр: Результат оценки ремонта"));
    EXPECT_TRUE(FindEnding(reports, "repair.html").empty());
}

// "Вычисление максимальной скорости на километре по ГРК" against the passport of the database: one line per
// kilometre with its greatest speed, in the file the save dialog names; a ride whose dialog is cancelled writes
// nothing and the next ride follows.
TEST_F(RoadCommands, MaximumSpeedsAreSavedPerKilometre)
{
    // A command of the developer's menu items.
    DEVELOPER_MODE::Mutable().SetValue(true);
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f", L"ride-2.c4f"});
    VLogCapture log;
    // The first ride's save dialog is cancelled, the second's saved.
    std::vector<std::wstring> proposed;
    const VModalDialogRecorder::Answer save = SavingTables();
    VModalDialogRecorder boxes(
        [&](wxDialog* shown)
        {
            auto* table = dynamic_cast<VSaveTableDialog*>(shown);
            if (table == nullptr)
                return int(wxID_YES);
            proposed.push_back(table->GetFilePicker()->GetPath().ToStdWstring());
            return proposed.size() == 1 ? int(wxID_CANCEL) : save(shown);
        });
    RunCommand(window, VAdminMainFrame::IdMaxSpeedByTrackGeometry);
    ASSERT_EQ(proposed.size(), 2u) << "a save dialog per ride";
    EXPECT_FALSE(fs::exists(platform::ToPath(proposed[0]))) << "cancelled";
    const fs::path written(platform::ToPath(proposed[1]));
    ASSERT_TRUE(fs::exists(written)) << testing::PrintToString(log.Texts(1));
    EXPECT_TRUE(written.filename().string().ends_with("_grk_max_spd.csv"));
    const std::string text = ReadAll(written);
    ASSERT_TRUE(text.starts_with("\xEF\xBB\xBF")) << "UTF-8 with a byte-order mark";
    // The kilometre, the separator and the speed per line, the kilometres of the ride ascending.
    std::istringstream lines(text.substr(3));
    std::vector<std::int32_t> kms;
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream fields(line);
        std::int32_t km = 0, speed = 0;
        char separator = 0;
        ASSERT_TRUE(fields >> km >> separator >> speed) << line;
        EXPECT_EQ(std::wstring(1, separator), GetListSeparator()) << "the save dialog's separator: " << line;
        EXPECT_TRUE(speed == -1 || speed > 0) << line;
        kms.push_back(km);
    }
    ASSERT_FALSE(kms.empty());
    EXPECT_TRUE(std::is_sorted(kms.begin(), kms.end()));
    // Kilometres of the passport's way, which runs from km 1 to km 12.
    EXPECT_GE(kms.front(), 1);
    EXPECT_LE(kms.back(), 12);
    EXPECT_EQ(std::adjacent_find(kms.begin(), kms.end()), kms.end()) << "one line per kilometre";
    EXPECT_TRUE(HasLineStarting(log, 3, "Вычисление макс. скорости ГРК для 2 файлов заняло "));
}

// Three rides, the middle one made a file of no ride kind after the test kit wrote it: the re-decoding with its
// results saved and the maximum speeds by kilometre go on past it, so that the first and third rides are evaluated
// and saved; the middle one is named in its error line and, counted, in the closing line of the run.
TEST_F(RoadCommands, ARideThatDoesNotOpenIsNamedAndCountedAndTheRunGoesOn)
{
    ride.Write(rides.Path() / "ride-3.c4f");
    // The maximum speeds are a command of the developer's menu items.
    DEVELOPER_MODE::Mutable().SetValue(true);
    VAdminMainFrame& window = Open();
    // Spoilt once listed: the list does not show a ride file that does not read.
    const fs::path cut = rides.Path() / "ride-2.c4f";
    const std::string bytes = ReadAll(cut);
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << testkit::OfNoRideKind(bytes);
    struct Case
    {
        int id;
        // The cut ride's error line: the start, its path, the end before the error's text.
        std::wstring failedStart;
        std::wstring failedEnd;
        std::string closingStart;
    };
    const std::vector<Case> cases = {
        {VAdminMainFrame::IdRedecode, L"Перешифровка файла ", L" завершена с ошибкой: ",
         "Перешифровка 3 файлов заняла "},
        {VAdminMainFrame::IdMaxSpeedByTrackGeometry, L"Вычисление макс. скорости ГРК для файла ",
         L" завершено с ошибкой: ", "Вычисление макс. скорости ГРК для 3 файлов заняло "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.closingStart);
        SelectRides(*window.GetFileList(), {L"ride-1.c4f", L"ride-2.c4f", L"ride-3.c4f"});
        VLogCapture log;
        // The options from the ride files, the results saved, each table saved where its dialog proposes.
        std::vector<std::wstring> tables;
        const VModalDialogRecorder::Answer save = SavingTables();
        VModalDialogRecorder boxes(
            [&](wxDialog* shown)
            {
                if (auto* form = dynamic_cast<VRedetectForm*>(shown))
                {
                    form->GetSourceBox()->SetSelection(VRedetectForm::RideFile);
                    return int(wxID_OK);
                }
                if (auto* table = dynamic_cast<VSaveTableDialog*>(shown))
                {
                    tables.push_back(table->GetFilePicker()->GetPath().ToStdWstring());
                    return save(shown);
                }
                return int(wxID_YES);
            });
        RunCommand(window, c.id);

        const std::wstring failed = c.failedStart + platform::ToWide(cut) + c.failedEnd;
        // The file layer's text: the header names no kind of ride.
        EXPECT_TRUE(HasLineStarting(log, 1, WStringToUtf8(failed + L"Неверный тип файла " + platform::ToWide(cut))))
            << testing::PrintToString(log.Texts(1));
        std::size_t closing = 0;
        for (const std::string& text : log.Texts(2))
            closing +=
                text.starts_with(c.closingStart) && text.ends_with(". Не удалось обработать файлов: 1 (ride-2.c4f)");
        EXPECT_EQ(closing, 1u) << testing::PrintToString(log.Texts(2));

        if (c.id == VAdminMainFrame::IdRedecode)
        {
            EXPECT_EQ(boxes.GetDialogs().size(), 2u)
                << Describe(boxes.GetDialogs()) << "the options and the save question; no error box";
            for (const wchar_t* name : {L"ride-1.c4f", L"ride-3.c4f"})
            {
                EXPECT_GT(StoredOversteps(rides.Path() / platform::ToPath(name)), 0u) << WStringToUtf8(name);
                EXPECT_GT(Listed(window.GetListModel()->GetMainFiles(), name).CntOversteps, 0)
                    << "the list item was read again";
            }
        }
        else
        {
            // A table for each of the other two rides, written.
            std::set<std::string> names;
            for (const std::wstring& table : tables)
            {
                EXPECT_TRUE(fs::exists(platform::ToPath(table))) << WStringToUtf8(table);
                names.insert(platform::ToPath(table).filename().string());
            }
            EXPECT_EQ(names, (std::set<std::string>{"ride-1_grk_max_spd.csv", "ride-3_grk_max_spd.csv"}));
        }
    }
}

// A run over three rides and what the program's end during the first one shows of it.
struct VEndedRun
{
    const char* name;
    int id;
    // The title of the run's progress window and the start of its second line while the first ride is evaluated.
    std::wstring title;
    std::wstring busy;
    // The log line of a ride begun (its path follows) and the end of the one the end cut.
    std::wstring begun;
    std::wstring cut;
    std::string closing;
    std::string finished;
};

void PrintTo(const VEndedRun& run, std::ostream* out)
{
    *out << run.name;
}

class RoadCommandsEnd : public RoadCommands, public testing::WithParamInterface<VEndedRun>
{
};

// The program asked to end (a signal) while the first of three rides is evaluated: the end cancels that ride, which
// stores nothing, the two after it are not started, and the log says so once, with no ride counted as failed; the
// window closes. The end stays asked for the rest of the process, which runs this test alone.
TEST_P(RoadCommandsEnd, TheEndOfTheProgramDuringARunEndsTheRunOfItsRides)
{
    const VEndedRun& run = GetParam();
    // Its dialog hook before those of the recorders, which answer the boxes before it sees them.
    VProgramTermination& termination = VProgramTermination::Instance();
    ride.Write(rides.Path() / "ride-3.c4f");
    // The maximum speeds are a command of the developer's menu items.
    DEVELOPER_MODE::Mutable().SetValue(true);
    VAdminMainFrame& window = Open();
    termination.WindowBuilt();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f", L"ride-2.c4f", L"ride-3.c4f"});
    std::map<std::string, std::string> before;
    for (const char* name : {"ride-1.c4f", "ride-2.c4f", "ride-3.c4f"})
        before[name] = ReadAll(rides.Path() / name);
    // The request comes once the first ride's frames are evaluated, from the events its progress window lets run.
    bool requested = false;
    wxTimer signal;
    signal.Bind(wxEVT_TIMER,
                [&](wxTimerEvent&)
                {
                    for (wxWindow* shown : wxTopLevelWindows)
                        if (const auto* progress = dynamic_cast<VProgressWindow*>(shown);
                            progress != nullptr && !requested && progress->GetTitle() == run.title &&
                            progress->GetMessageLine(1)->GetLabel().StartsWith(run.busy))
                        {
                            requested = true;
                            termination.Request();
                        }
                });
    signal.Start(5);
    VLogCapture log;
    // The end closes the window as the program's exit command does, which destroys it.
    const wxWeakRef<VAdminMainFrame> watched(frame.release());
    std::size_t tables = 0;
    VModalDialogRecorder boxes(
        [&](wxDialog* shown)
        {
            if (auto* form = dynamic_cast<VRedetectForm*>(shown))
            {
                form->GetSourceBox()->SetSelection(VRedetectForm::RideFile);
                return int(wxID_OK);
            }
            tables += dynamic_cast<VSaveTableDialog*>(shown) != nullptr;
            return int(wxID_YES);
        });
    RunCommand(window, run.id);
    EXPECT_TRUE(PumpEventsUntil([&] { return !watched; }, std::chrono::seconds(30))) << "the window is gone";
    signal.Stop();
    ASSERT_TRUE(requested) << "asked to end inside the first ride";

    for (const auto& [name, bytes] : before)
        EXPECT_EQ(ReadAll(rides.Path() / name), bytes) << name << " stores nothing";
    EXPECT_EQ(tables, 0u) << "no table asked for";
    // One ride started, in the list's order, and cut; the others never started.
    std::size_t started = 0;
    for (const auto& [name, bytes] : before)
    {
        const std::wstring path = platform::ToWide(rides.Path() / name);
        if (!log.Has(3, run.begun + path))
            continue;
        ++started;
        EXPECT_TRUE(log.HasStart(run.begun + path + run.cut)) << name;
    }
    EXPECT_EQ(started, 1u);
    EXPECT_EQ(log.Texts(1), std::vector<std::string>{}) << "no ride failed";
    std::size_t closing = 0;
    for (int level : {2, 3})
        for (const std::string& text : log.Texts(level))
            closing += text.starts_with(run.closing + " завершением программы: не начато файлов 2 из 3");
    EXPECT_EQ(closing, 1u);
    EXPECT_FALSE(HasLineStarting(log, 3, run.finished));
}

INSTANTIATE_TEST_SUITE_P(Runs, RoadCommandsEnd,
                         testing::Values(VEndedRun{"Redecoding", VAdminMainFrame::IdRedecode, L"Оценка ГРК",
                                                   L"Расшифровка", L"Перешифровка файла ", L" прервана",
                                                   "Перешифровка прервана", "Перешифровка 3 файлов заняла "},
                                         VEndedRun{"MaximumSpeeds", VAdminMainFrame::IdMaxSpeedByTrackGeometry,
                                                   L"Расчет максимальной скорости по ГРК",
                                                   L"Вычисление максимальных скоростей",
                                                   L"Вычисление макс. скорости ГРК для файла ", L" прервано",
                                                   "Вычисление макс. скорости ГРК прервано",
                                                   "Вычисление макс. скорости ГРК для 3 файлов заняло "}),
                         [](const testing::TestParamInfo<VEndedRun>& info) { return std::string(info.param.name); });

// "Графики параметров": the remembered graph drawn over the selected ride in a window of its own; when the window
// closes, the ride, changed meanwhile, is read again into the list and the window leaves the table.
TEST_F(RoadCommands, AGraphWindowShowsTheRideAndItsCloseUpdatesTheList)
{
    const fs::path graphics = platform::ToPath(VDirectory::Instance().GetGraphicsDir().GetFullName());
    fs::create_directories(graphics);
    std::ofstream(graphics / "geometry.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                "<graphics name=\"Геометрия\" group=\"Основные\" filter=\"main\">"
                                                "<area name=\"a\"/></graphics>\n";
    std::ofstream(ConfigFile(".admin")) << "SelectedGraphGroup=Основные\nSelectedGraphName=Геометрия\n";
    VAdminMainFrame& window = Open();
    VNamedItem way;
    way.name = L"12345";
    way.text = L"1";
    way.range.start = {2, 0};
    way.range.end = {11, 0};
    window.GetDirectionTree()->GetSelectedSections().AddItem(way);
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    {
        VModalDialogRecorder boxes(
            [](wxDialog* shown)
            {
                auto* chooser = dynamic_cast<VGraphSelectDialog*>(shown);
                if (chooser == nullptr)
                    return int(wxID_OK);
                chooser->CallAfter([chooser]
                                   { dialog_test::Press(static_cast<wxButton*>(chooser->FindWindow(wxID_OK))); });
                return int(wxID_NONE);
            });
        RunCommand(window, VAdminMainFrame::IdShowGraphs);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u)
            << Describe(boxes.GetDialogs()) << "the graph chooser alone: no error box";
    }
    VDrawingFrame* graph = nullptr;
    for (wxWindow* child : window.GetChildren())
        if (auto* found = dynamic_cast<VDrawingFrame*>(child))
            graph = found;
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->IsShown());
    EXPECT_EQ(graph->GetTitle(), wxString::FromUTF8("Геометрия"));
    ASSERT_NE(graph->GetCanvas()->GetDrawing(), nullptr);
    ASSERT_EQ(CommandsOf<VAdminGraphCommands>(window).GetGraphWindows().size(), 1u);
    EXPECT_EQ(CommandsOf<VAdminGraphCommands>(window).GetGraphWindows().begin()->first, graph->GetId());
    ASSERT_EQ(CommandsOf<VAdminGraphCommands>(window).GetGraphWindows().begin()->second.size(), 1u);
    EXPECT_EQ(CommandsOf<VAdminGraphCommands>(window).GetGraphWindows().begin()->second[0].GetName(), L"ride-1.c4f");

    // The ride changes while its graph is open (the drawing holds the file open): a way of its own.
    ride.wayText = "2";
    ride.SetKilometres(2, {1000, 1000});
    TempFolder changed;
    ride.Write(changed.Path() / "ride-1.c4f");
    fs::rename(changed.Path() / "ride-1.c4f", rides.Path() / "ride-1.c4f");
    EXPECT_EQ(Listed(window.GetListModel()->GetMainFiles(), L"ride-1.c4f").Way, L"1");
    {
        VModalDialogRecorder boxes(wxID_NO);
        graph->Close();
        PumpEvents();
    }
    EXPECT_TRUE(CommandsOf<VAdminGraphCommands>(window).GetGraphWindows().empty());
    EXPECT_EQ(Listed(window.GetListModel()->GetMainFiles(), L"ride-1.c4f").Way, L"2");
    EXPECT_TRUE(window.IsShown()) << "the close of the graph window is not the main window's";
}

// A drawing that cannot be built (rides of two ways) shows why and closes its window, which leaves the table of
// graph windows; the main window stays.
TEST_F(RoadCommands, AGraphThatCannotBeBuiltClosesItsWindow)
{
    const fs::path graphics = platform::ToPath(VDirectory::Instance().GetGraphicsDir().GetFullName());
    fs::create_directories(graphics);
    std::ofstream(graphics / "geometry.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                "<graphics name=\"Геометрия\" group=\"Основные\" filter=\"main\">"
                                                "<area name=\"a\"/></graphics>\n";
    std::ofstream(ConfigFile(".admin")) << "SelectedGraphGroup=Основные\nSelectedGraphName=Геометрия\n";
    ride.wayText = "2";
    ride.Write(rides.Path() / "ride-2.c4f");
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f", L"ride-2.c4f"});
    VModalDialogRecorder boxes(
        [](wxDialog* shown)
        {
            auto* chooser = dynamic_cast<VGraphSelectDialog*>(shown);
            if (chooser == nullptr)
                return int(wxID_OK);
            chooser->CallAfter([chooser] { dialog_test::Press(static_cast<wxButton*>(chooser->FindWindow(wxID_OK))); });
            return int(wxID_NONE);
        });
    RunCommand(window, VAdminMainFrame::IdShowGraphs);
    PumpEvents();
    ASSERT_EQ(boxes.GetDialogs().size(), 2u) << Describe(boxes.GetDialogs());
    EXPECT_EQ(boxes.GetDialogs()[1].style & wxICON_ERROR, wxICON_ERROR) << Describe(boxes.GetDialogs());
    EXPECT_TRUE(Describe(boxes.GetDialogs()).find("Выделены файлы, которые относятся к разным путям") !=
                std::string::npos)
        << Describe(boxes.GetDialogs());
    EXPECT_TRUE(CommandsOf<VAdminGraphCommands>(window).GetGraphWindows().empty());
    for (wxWindow* child : window.GetChildren())
        if (dynamic_cast<VDrawingFrame*>(child))
        {
            EXPECT_TRUE(wxPendingDelete.Member(child)) << "the graph window is on its way out";
        }
    EXPECT_TRUE(window.IsShown());
}

// A new user selects a ride in the file list and nothing in the direction tree: "Графики параметров" in the
// list's menu is enabled, and the graph is drawn over the ride's own way with its passport from the database.
TEST_F(RoadCommands, AGraphOfASelectedRideNeedsNoWayChosenInTheTree)
{
    const fs::path graphics = platform::ToPath(VDirectory::Instance().GetGraphicsDir().GetFullName());
    fs::create_directories(graphics);
    std::ofstream(graphics / "geometry.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                "<graphics name=\"Геометрия\" group=\"Основные\" filter=\"main\">"
                                                "<area name=\"a\"/></graphics>\n";
    std::ofstream(ConfigFile(".admin")) << "SelectedGraphGroup=Основные\nSelectedGraphName=Геометрия\n";
    VAdminMainFrame& window = Open();
    ASSERT_EQ(window.GetDirectionTree()->GetSelectedSections().GetCount(), 0u);
    const auto graphsEnabled = [&]
    {
        window.GetFileListMenu().UpdateUI(&window);
        const wxMenuItem* item = window.GetFileListMenu().FindItem(VAdminMainFrame::IdShowGraphs);
        return item != nullptr && item->IsEnabled();
    };
    SelectRides(*window.GetFileList(), {});
    EXPECT_FALSE(graphsEnabled()) << "neither a ride nor a way";
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    EXPECT_TRUE(graphsEnabled());
    {
        VModalDialogRecorder boxes(
            [](wxDialog* shown)
            {
                auto* chooser = dynamic_cast<VGraphSelectDialog*>(shown);
                if (chooser == nullptr)
                    return int(wxID_OK);
                chooser->CallAfter([chooser]
                                   { dialog_test::Press(static_cast<wxButton*>(chooser->FindWindow(wxID_OK))); });
                return int(wxID_NONE);
            });
        RunCommand(window, VAdminMainFrame::IdShowGraphs);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs()) << "the graph chooser alone";
    }
    std::shared_ptr<VParameterDrawing> drawing;
    for (wxWindow* child : window.GetChildren())
        if (auto* graph = dynamic_cast<VDrawingFrame*>(child))
            drawing = std::dynamic_pointer_cast<VParameterDrawing>(graph->GetCanvas()->GetDrawing());
    ASSERT_NE(drawing, nullptr);
    ASSERT_EQ(drawing->GetDataSets().size(), 1u);
    // Direction 12345, way 1, from the ride's first frame at kilometre 2 to its last, where kilometre 11 begins.
    const VWayDescriptor& way = drawing->GetWayDescriptor();
    EXPECT_EQ(way.directionCode, L"12345");
    EXPECT_EQ(way.wayCode, L"1");
    EXPECT_EQ(way.section.start, VWayCoord(2, 0));
    EXPECT_EQ(way.section.end, VWayCoord(11, 0));
    ASSERT_TRUE(drawing->GetAprinfo());
    EXPECT_TRUE(drawing->GetAprinfo()->isLoaded);
}

// Before the workstation lets its database go it closes its graph windows: a drawing with unsaved edits asks, and
// after "Нет" it is gone (its transaction rolled back on the live connection) before the disconnection.
TEST_F(RoadCommands, ClosingTheDatabaseClosesTheGraphWindowsFirst)
{
    const fs::path graphics = platform::ToPath(VDirectory::Instance().GetGraphicsDir().GetFullName());
    fs::create_directories(graphics);
    std::ofstream(graphics / "geometry.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                "<graphics name=\"Геометрия\" group=\"Основные\" filter=\"main\">"
                                                "<area name=\"a\"/></graphics>\n";
    std::ofstream(ConfigFile(".admin")) << "SelectedGraphGroup=Основные\nSelectedGraphName=Геометрия\n";
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    {
        VModalDialogRecorder boxes(
            [](wxDialog* shown)
            {
                auto* chooser = dynamic_cast<VGraphSelectDialog*>(shown);
                if (chooser == nullptr)
                    return int(wxID_OK);
                chooser->CallAfter([chooser]
                                   { dialog_test::Press(static_cast<wxButton*>(chooser->FindWindow(wxID_OK))); });
                return int(wxID_NONE);
            });
        RunCommand(window, VAdminMainFrame::IdShowGraphs);
    }
    std::weak_ptr<VParameterDrawing> held;
    for (wxWindow* child : window.GetChildren())
        if (auto* graph = dynamic_cast<VDrawingFrame*>(child))
            held = std::dynamic_pointer_cast<VParameterDrawing>(graph->GetCanvas()->GetDrawing());
    ASSERT_FALSE(held.expired());
    held.lock()->MarkTransactionChanged();

    VLogCapture log;
    VModalDialogRecorder boxes(wxID_NO);
    window.GetConnection().Close();
    ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs());
    EXPECT_EQ(boxes.GetDialogs()[0].message.utf8_string(), "Были внесены изменения в исходные данные. Сохранить?");
    EXPECT_TRUE(held.expired());
    EXPECT_TRUE(log.Texts(LogLevelError).empty());
}

// The station layout: curves of unregistered rides write nothing; every selected station ride is written without
// a data choice, a ride registered already is told and listed once; deleting takes the rides out of the database
// and the lists.
TEST_F(RoadCommands, StationRidesGoIntoTheDatabaseAndOutAgain)
{
    Exec("DELETE FROM stw_trail");
    for (const char* name : {"st-1.s4f", "st-2.s4f"})
    {
        testkit::VSyntheticRide station;
        station.ClearPassport();
        station.SetKilometres(1, {1000, 1000, 1000});
        station.SetStationRide(230000, L"Купавна", L"Парк А");
        station.wayText = "3";
        station.Write(rides.Path() / name);
    }
    VAdminMainFrame& window = Open();
    RunCommand(window, VAdminMainFrame::IdStationWays);
    ASSERT_EQ(window.GetStationList()->GetItemCount(), 2);
    const std::set<std::wstring> both = {L"st-1.s4f", L"st-2.s4f"};
    const std::vector<std::wstring> bothNames(both.begin(), both.end());
    const auto registered = [&](const std::wstring& name)
    {
        const VListStations& files = window.GetStationList()->GetAll();
        return files.GetItems().at(static_cast<size_t>(files.FindByName(name)))->IsInBase;
    };

    SelectRides(*window.GetStationList(), bothNames);
    {
        VModalDialogRecorder boxes(wxID_OK);
        RunCommand(window, VAdminMainFrame::IdExportCurvesToDatabase);
        EXPECT_TRUE(boxes.GetDialogs().empty()) << Describe(boxes.GetDialogs());
    }
    EXPECT_EQ(Count("select count(*) from stw_trail"), 0);

    SelectRides(*window.GetStationList(), {L"st-1.s4f"});
    {
        VModalDialogRecorder boxes(wxID_OK);
        RunCommand(window, VAdminMainFrame::IdExportToDatabase);
        EXPECT_TRUE(boxes.GetDialogs().empty()) << Describe(boxes.GetDialogs());
    }
    EXPECT_TRUE(registered(L"st-1.s4f"));
    EXPECT_FALSE(registered(L"st-2.s4f"));

    SelectRides(*window.GetStationList(), bothNames);
    {
        VModalDialogRecorder boxes(wxID_NO);
        RunCommand(window, VAdminMainFrame::IdExportToDatabase);
        ASSERT_EQ(boxes.GetDialogs().size(), 2u) << Describe(boxes.GetDialogs());
        EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Операция завершена с ошибками"));
        EXPECT_EQ(boxes.GetDialogs()[0].message,
                  wxString(platform::ToWide(rides.Path() / "st-1.s4f") + L"\nЗапись о поездке уже существует\n\n"));
    }
    EXPECT_EQ(Count("select count(*) from stw_trail where filename in ('st-1.s4f', 'st-2.s4f')"), 2);
    EXPECT_TRUE(registered(L"st-1.s4f"));
    EXPECT_TRUE(registered(L"st-2.s4f"));
    EXPECT_EQ(RideNames(window.GetStationTrailList()->GetAll()), both);
    EXPECT_EQ(window.GetStationTrailList()->GetAll().GetCount(), 2u) << "each ride listed once";

    SelectRides(*window.GetStationTrailList(), bothNames);
    {
        VModalDialogRecorder boxes(wxID_YES);
        RunCommand(window, VAdminMainFrame::IdDeleteRidesFromDatabase);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs());
    }
    EXPECT_EQ(Count("select count(*) from stw_trail"), 0);
    EXPECT_FALSE(registered(L"st-1.s4f"));
    EXPECT_FALSE(registered(L"st-2.s4f"));
    EXPECT_TRUE(window.GetStationTrailList()->GetAll().GetItems().empty());
}

// While the re-decoding runs, an option file saved meanwhile is not read again, so the run keeps the options it
// started with; after the command the watcher reports to the main window again.
TEST_F(RoadCommands, OptionFilesSavedDuringARedecodingAreNotReadAgain)
{
    VAdminMainFrame& window = Open();
    // The watcher listens through the active event loop, as in the program's main loop.
    wxGUIEventLoop loop;
    const wxEventLoopActivator active(&loop);
    window.StartOptionsWatcher();
    const std::wstring file = GetOptionFilePath(L".detectoptions");
    const std::wstring before = VDetectOptions::Instance().GetVar(L"VPS").GetValue();
    const auto saveVps = [&](const std::wstring& value)
    {
        VOptionSet changed = VDetectOptions::Instance();
        ASSERT_TRUE(changed.GetVar(L"VPS").SetValue(value));
        changed.Save(file);
    };
    const auto vps = [] { return VDetectOptions::Instance().GetVar(L"VPS").GetValue(); };
    {
        VModalDialogRecorder boxes(
            [&](wxDialog*)
            {
                saveVps(before + L"-2");
                // A second of the events the watcher hands on.
                EXPECT_FALSE(PumpEventsUntil([&] { return vps() != before; }, std::chrono::seconds(1)));
                return int(wxID_CANCEL);
            });
        RunCommand(window, VAdminMainFrame::IdRedecode);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs());
    }
    EXPECT_EQ(vps(), before);
    saveVps(before + L"-3");
    EXPECT_TRUE(PumpEventsUntil([&] { return vps() == before + L"-3"; }));
}

// A station ride re-decoded and saved is read again into the station list; the main-way list does not take it.
TEST_F(RoadCommands, ARedecodedStationRideStaysInTheStationList)
{
    testkit::VSyntheticRide station;
    station.ClearPassport();
    station.SetKilometres(1, {1000, 1000, 1000});
    station.SetStationRide(230000, L"Купавна", L"Парк А");
    station.wayText = "3";
    station.Write(rides.Path() / "st-1.s4f");
    VAdminMainFrame& window = Open();
    RunCommand(window, VAdminMainFrame::IdStationWays);
    SelectRides(*window.GetStationList(), {L"st-1.s4f"});
    const std::int64_t modified = [&]
    {
        const VListStations& files = window.GetListModel()->GetStationFiles();
        return files.GetItems().at(static_cast<size_t>(files.FindByName(L"st-1.s4f")))->FileModified;
    }();
    // The file's time moves on by whole seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    VLogCapture log;
    Redecode(window, wxID_YES);
    bool evaluated = false;
    for (const std::string& text : log.Texts(3))
        evaluated =
            evaluated || (text.starts_with("Перешифровка файла ") && text.find(" заняла ") != std::string::npos);
    ASSERT_TRUE(evaluated) << testing::PrintToString(log.Texts(1));
    EXPECT_EQ(window.GetListModel()->GetMainFiles().FindByName(L"st-1.s4f"), -1);
    const VListStations& files = window.GetListModel()->GetStationFiles();
    EXPECT_GT(files.GetItems().at(static_cast<size_t>(files.FindByName(L"st-1.s4f")))->FileModified, modified);
}

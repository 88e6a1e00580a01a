// The main window as the program builds it, opening the database its descriptions name on the real server: the
// caption, the road the toolbar keeps, the rides of the described folder, and the prompts of an old structure and
// an overdue backup at the opening, answered through their dialogs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <boost/format.hpp>

#include <wx/checkbox.h>
#include <wx/filedlg.h>

#include "admin/mainframe/SwapParamDialog.h"
#include "admin/mainframe/VAdminApp.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/reports/ReportDocument.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/tests/AdminFrameDriving.h"
#include "uilib/lists/tests/ListCtrlDriving.h"

namespace fs = std::filesystem;

namespace
{

// Opens the file anew, so a call after a command sees the value the command saved.
double FirstValue(const std::wstring& ride, std::int32_t code)
{
    VDataSet data;
    EXPECT_TRUE(data.Open(ride, VFileOpenMode::Read));
    EXPECT_TRUE(data.Load(code));
    return data.GetDoubleParameter(code).GetItem(0);
}

// Each test starts from a known database state and a new folder with two rides, builds the window
// through Open and ends it through Close. The home folder is shared by the whole suite, so Open
// and SetUp rewrite the settings files that a test depends on.
class OpenDatabase : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The settings and log folders of this process alone.
        home = new TempFolder;
        // The last argument replaces a HOME that is already set. This must come before SetUp asks
        // for the first ConfigFile path.
        setenv("HOME", home->Path().c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete home;
        home = nullptr;
    }

    void SetUp() override
    {
        EnsureWxStarted();
        const VSuiteDatabase& suite = VSuiteDatabase::Instance();
        SetApplicationDbAccount({suite.Settings().user, suite.Settings().password});
        // Leaves exactly two roads, no backup record and a check dated today. With this state the
        // window opens without a prompt, which the first test relies on; a test that wants prompts
        // changes the rows before calling Open.
        suite.Run({"delete from adm_road", "insert into adm_road (code, name) values ('17', 'Московская')",
                   "insert into adm_road (code, name) values ('1', 'Октябрьская')", "delete from srv_backup",
                   "update srv_version set last_check = current_date"});
        // These two files are the source of the count of 2 that the tests expect in the file list.
        for (const char* name : {"ride-1.c4f", "ride-2.c4f"})
        {
            testkit::VSyntheticRide ride;
            ride.SetStep(1.0);
            ride.Write(rides.Path() / name);
        }
        fs::create_directories(ConfigFile(""));
        WriteTestDescriptions(ConfigFile(".databases"), "Database=Тестовая;" + suite.Settings().server + ";" +
                                                            suite.Path() + ";" + rides.Path().string() + ";7;30\n");
    }
    void TearDown() override
    {
        // The window goes first, so it is no longer using the database when the version is put
        // back.
        Close();
        // Undoes the lowered version of the old-structure test, and runs even when that test
        // stopped at a failed assertion. The condition makes it change nothing after the other
        // tests.
        VSuiteDatabase::Instance().Run({"update srv_version set version = 1395 where version = 1394"});
    }

    // Builds the main window with the road remembered in ".admin"; the boxes and dialogs shown meanwhile.
    std::vector<VShownDialog> Open(const std::string& road, std::vector<VModalDialogRecorder::Answer> answers = {})
    {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the window is created and reads it.
        std::ofstream(ConfigFile(".admin"), std::ios::trunc) << "SelectedRoad=" << road << "\n";
        // Must exist before the window is created: the opening prompts are modal, and the answers
        // are handed out in the order the boxes appear.
        VModalDialogRecorder boxes(AnswerInTurn(std::move(answers)));
        frame.reset(CreateAdminMainFrame());
        frame->Show();
        PumpEvents();
        return boxes.GetDialogs();
    }
    // Destroying the window writes its settings, so a test reads ".admin" only after this call.
    // TearDown calls it again, which does nothing to a window already gone.
    void Close()
    {
        VModalDialogRecorder boxes(wxID_CANCEL);
        frame.reset();
    }

    static TempFolder* home;
    TempFolder rides;
    std::unique_ptr<VAdminMainFrame> frame;
};

TempFolder* OpenDatabase::home = nullptr;
} // namespace

TEST_F(OpenDatabase, OpensTheDescribedDatabaseWithItsCaptionTheRoadItHoldsAndTheRidesOfItsFolder)
{
    struct Case
    {
        std::string remembered;
        std::string kept;
    };
    // The second road is not among the two that SetUp inserted, so the window falls back to "Все
    // дороги" and that is what it saves on closing.
    for (const Case& c : std::vector<Case>{{"Октябрьская", "Октябрьская"}, {"Северная", "Все дороги"}})
    {
        SCOPED_TRACE(c.remembered);
        EXPECT_TRUE(Open(c.remembered).empty());
        EXPECT_EQ(frame->GetTitle().ToStdWstring(), L"Ворнек " + GetProgramVersionAndDate() + L" [Тестовая]");
        EXPECT_TRUE(frame->GetConnection().Get()->IsConnected());
        EXPECT_EQ(frame->GetFileList()->GetAll().GetCount(), 2u);
        // Needed inside the loop: it writes the road that the next line reads and ends this window
        // before the next pass opens another.
        Close();
        EXPECT_EQ(ReadKeys(ConfigFile(".admin"))["SelectedRoad"], c.kept);
    }
}

TEST_F(OpenDatabase, AnOldStructureAndAnOverdueBackupArePromptedAtTheOpeningAndTheWindowWorksOn)
{
    // Both conditions are set before the opening, since the prompts come up while the window is
    // being built.
    VSuiteDatabase::Instance().Run({"update srv_version set version = 1394 where version = 1395",
                                    "insert into srv_backup (time_backup) values (current_date - 30)"});
    // One answer for each expected prompt, in order: the update dialog is a real dialog whose No
    // button is clicked, while the notice and the backup question get a plain reply. A change in
    // the order of the prompts would misplace the answers.
    const auto shown =
        Open("Московская", {Drive([](wxDialog* dialog) { Click(dialog, wxID_NO); }), Reply(wxID_OK), Reply(wxID_NO)});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].title, wxString(L"Требуется обновление базы данных"));
    EXPECT_EQ(shown[1].message, wxString(L"Вы используете устаревшую версию базы данных."));
    EXPECT_EQ(shown[2].title, wxString(L"Рекомендуется резервное копирование"));
    // Only the beginning is compared; the text goes on with the time since the last backup.
    EXPECT_TRUE(shown[2].message.StartsWith(L"Выполнить резервное копирование?\nВремя с последнего резервного"));
    // Declining the update and the backup must leave the connection and the list working.
    EXPECT_TRUE(frame->GetConnection().Get()->IsConnected());
    EXPECT_EQ(frame->GetFileList()->GetAll().GetCount(), 2u);
    Close();
    EXPECT_EQ(ReadKeys(ConfigFile(".admin"))["SelectedRoad"], "Московская");
}

TEST_F(OpenDatabase, TheUserDataCommandsWorkOnExactlyOneSelectedRide)
{
    Open("Московская");
    VFileListCtrl& list = *frame->GetFileList();
    ASSERT_EQ(list.GetItemCount(), 2);
    list_test::SelectRows(list, {0, 1});
    for (const int id : {VAdminMainFrame::IdDeleteUserData, VAdminMainFrame::IdSwapParameters})
    {
        SCOPED_TRACE(id);
        // A new recorder for each command, so the count of one box is not affected by the previous
        // pass.
        VModalDialogRecorder boxes(wxID_OK);
        SendCommand(*frame, id);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u);
        EXPECT_EQ(boxes.GetDialogs()[0].message, wxString(L"Необходимо выделить один файл"));
    }

    list_test::SelectRows(list, {0});
    // Takes the full name of the first shown item, the ride in the row selected above.
    const std::wstring ride = list.GetShown().GetItems()[0]->GetFullName();
    // Has to be read before the swap, because afterwards this value is found under the latitude.
    const double longitude = FirstValue(ride, PRM_GPS_LONGITUDE);
    VModalDialogRecorder boxes(AnswerInTurn({Drive(
                                                 [](wxDialog* dialog)
                                                 {
                                                     auto* swap = dynamic_cast<SwapParamDialog*>(dialog);
                                                     // A failure here leaves only the lambda; the test
                                                     // itself continues after the dialog.
                                                     ASSERT_NE(swap, nullptr);
                                                     // SetValue raises no checkbox event, so this swap
                                                     // rests on the state the box has when OK is clicked.
                                                     swap->GetBox(0)->SetValue(true);
                                                     Click(dialog, wxID_OK);
                                                 }),
                                             Reply(wxID_OK)}));
    SendCommand(*frame, VAdminMainFrame::IdSwapParameters);
    ASSERT_EQ(boxes.GetDialogs().size(), 2u);
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString(L"Переставить местами параметры"));
    EXPECT_EQ(boxes.GetDialogs()[1].message, wxString(L"Операция завершена"));
    EXPECT_EQ(FirstValue(ride, PRM_GPS_LATITUDE), longitude);
    EXPECT_EQ(list.GetItemCount(), 2);
}

TEST_F(OpenDatabase, TheDocumentVerificationCommandWritesItsVerdictToTheLog)
{
    const fs::path document = rides.Path() / "report.xml";
    {
        // The signature is put into the document tree first and the tree is written afterwards, so
        // the saved file carries it.
        VXmlDocument signedDocument = ReadXmlText("<?xml version=\"1.0\"?>\n<report km=\"104\">Ведомость</report>\n");
        ASSERT_TRUE(signedDocument);
        SignDocument(signedDocument.get());
        std::ofstream(document, std::ios::binary) << WriteXmlText(signedDocument.get());
    }
    // The tools menu that carries the command is shown in developer mode.
    DEVELOPER_MODE::Mutable().SetValue(true);
    // The mode is needed only while the window builds its menus. It is switched off right after,
    // so that later tests do not inherit it.
    Open("Московская");
    DEVELOPER_MODE::Mutable().SetValue(false);
    // Starts capturing after the opening, so the lines checked below come from the command.
    VLogCapture log;
    VModalDialogRecorder boxes(
        [&document](wxDialog* dialog)
        {
            auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
            // Any dialog other than the file chooser is cancelled, and the count of one box below
            // would then reveal an extra one.
            if (chooser == nullptr)
                return int(wxID_CANCEL);
            // Stands for the user's choice: the command gets this path from the chooser once it is
            // answered with OK.
            chooser->SetPath(wxString(platform::ToWide(document)));
            return int(wxID_OK);
        });
    SendCommand(*frame, VAdminMainFrame::IdVerifyDocument);
    // The chooser is the only window; the verdict appears in the log and not in a message box.
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_TRUE(log.Has(LogLevelInfo, L"Верификация документа: " + platform::ToWide(document)));
    EXPECT_TRUE(log.Has(LogLevelInfo, L"Ok!"));
}

TEST_F(OpenDatabase, TheFileQualityCommandShowsTheQualityDialogOfTheSelectedRide)
{
    Open("Московская");
    VFileListCtrl& list = *frame->GetFileList();
    ASSERT_EQ(list.GetItemCount(), 2);
    // Selects the second row alone, so the command has a single ride to assess.
    list_test::SelectRows(list, {1});
    VModalDialogRecorder boxes(wxID_CANCEL);
    SendCommand(*frame, VAdminMainFrame::IdFileQuality);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    // Compares just the beginning of the title, leaving whatever follows it open.
    EXPECT_TRUE(boxes.GetDialogs()[0].title.StartsWith(L"Оценка качества файла"));
}

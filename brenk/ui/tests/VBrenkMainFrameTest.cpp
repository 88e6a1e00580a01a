// The main window of the database editor as the application makes it, over the suite database of the real server:
// its title, menus and status bar, the commands that leave and connect the database, the changes of the shared
// transaction saved, discarded and asked about before closing, the work as the server administrator, and the
// settings ".brenk" written on close, read at the next start and defaulted when damaged.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "brenk/ui/VBrenkApp.h"
#include "brenk/ui/tests/ServerUsers.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBTransaction.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/tests/VSuiteDatabase.h"

namespace
{
TempFolder* home = nullptr;

std::filesystem::path ConfigFile(const std::string& name)
{
    return platform::ToPath(VDirectory::Instance().GetConfigDir().GetFullName()) / name;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ProgramLogText()
{
    std::string text;
    const auto folder = platform::ToPath(VDirectory::Instance().GetLogDir().GetFullName());
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("brenk["))
            text += ReadFile(entry.path());
    return text;
}

void SendMenu(wxFrame& frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
}

// The enabled state of a command as the menu's update event gives it.
bool CommandEnabled(wxFrame& frame, int id)
{
    wxUpdateUIEvent event(id);
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
    return event.GetSetEnabled() && event.GetEnabled();
}

std::string Utf8(const wxString& text)
{
    return text.ToStdString(wxConvUTF8);
}
} // namespace

class BrenkFrame : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The settings and log folders of this process alone, before the folders are first asked for.
        home = new TempFolder;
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
        const auto settings = VSuiteDatabase::Instance().Settings();
        SetApplicationDbAccount({settings.user, settings.password});
        SetServiceAdminAccount({settings.user, settings.password});
        std::filesystem::create_directories(ConfigFile(""));
        std::filesystem::remove(ConfigFile(".brenk"));
        std::ofstream(ConfigFile(".databases"))
            << "Database=Тестовая;" << settings.server << ";" << VSuiteDatabase::Instance().Path()
            << ";;2147483647;2147483647\nServicePassword=" << settings.password << "\n";
        check = VSuiteDatabase::Instance().Connect();
        Remove();
    }
    void TearDown() override
    {
        if (frame != nullptr)
        {
            VModalDialogRecorder boxes(wxID_NO);
            frame->Close(true);
            PumpEvents();
        }
        Remove();
        const auto settings = VSuiteDatabase::Instance().Settings();
        SetServiceAdminAccount({settings.user, settings.password});
    }

    VBrenkMainFrame& Open()
    {
        VModalDialogRecorder boxes(wxID_CANCEL);
        frame = CreateBrenkMainFrame();
        frame->Show();
        PumpEvents();
        shown = boxes.GetDialogs();
        return *frame;
    }

    // A road inserted through the window's shared transaction, as a table grid writes it.
    void InsertRoad()
    {
        VIBTransaction& shared = *frame->GetTransaction();
        if (shared.handle == 0)
            frame->GetDatabase()->StartTransaction(shared);
        frame->GetDatabase()->ExecuteSql(shared, "insert into ADM_ROAD (code, name) values ('99', 'Проверочная')");
    }
    // The test road as another connection reads it: committed or not.
    int RoadCount()
    {
        VIBTransaction own;
        check->StartTransaction(own);
        VIBDataHandlerParameter rows;
        check->ExecuteQuery(own, "select count(*) from ADM_ROAD where code = '99'", rows);
        check->Commit(own);
        return ReadInt(rows, 0, 0);
    }
    void Remove() { VSuiteDatabase::Instance().Run({"delete from ADM_ROAD where code = '99'"}); }
    // The user the window's connection works as.
    std::string CurrentUser()
    {
        VIBTransaction own;
        frame->GetDatabase()->StartTransaction(own);
        VIBDataHandlerParameter rows;
        frame->GetDatabase()->ExecuteQuery(own, "select trim(current_user) from rdb$database", rows);
        frame->GetDatabase()->Commit(own);
        return WStringToUtf8(ReadText(rows, 0, 0));
    }

    wxWeakRef<VBrenkMainFrame> frame;
    std::vector<VShownDialog> shown;
    boost::shared_ptr<VIBDatabase> check;
};

TEST_F(BrenkFrame, OpensConnectedToTheDatabaseOfTheLastRunWithItsMenusAndStatusBar)
{
    VBrenkMainFrame& window = Open();
    EXPECT_TRUE(shown.empty()) << Utf8(shown.front().message);
    EXPECT_TRUE(window.GetDatabase()->IsConnected());
    const std::string title = Utf8(window.GetTitle());
    EXPECT_TRUE(title.starts_with("Редактор БД ")) << title;
    EXPECT_TRUE(title.ends_with(" [Тестовая]")) << title;
    ASSERT_EQ(window.GetStatusBar()->GetFieldsCount(), 2);
    EXPECT_EQ(Utf8(window.GetStatusBar()->GetStatusText(0)), "ЕК АСУИ: ");

    wxMenuBar* bar = window.GetMenuBar();
    std::string menus;
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
    {
        menus += Utf8(bar->GetMenuLabelText(i)) + ":";
        for (const wxMenuItem* item : bar->GetMenu(i)->GetMenuItems())
            menus += item->IsSeparator() ? std::string("-,") : Utf8(item->GetItemLabelText()) + ",";
        menus += "|";
    }
    EXPECT_EQ(menus, "Файл:Подключить БД,Отключить БД,-,Сохранить изменения,Отменить изменения,-,Информация о базе,-,"
                     "Выход,|Вид:Главные пути (Alt+A),Станционные пути (Alt+S),-,Журнал,|Настройки:Настройка "
                     "отчетных форм,|Справка:О программе,|");
    EXPECT_EQ(window.GetViewMode(), VBrenkMainFrame::MainWaysMode);
    EXPECT_FALSE(CommandEnabled(window, VBrenkMainFrame::IdSaveChanges));

    const std::string log = ProgramLogText();
    EXPECT_NE(log.find("Начало работы (Редактор БД: "), std::string::npos) << log;
    EXPECT_NE(log.find("Клиент: "), std::string::npos) << log;
    EXPECT_EQ(log.find(VSuiteDatabase::Instance().Settings().password), std::string::npos);
}

TEST_F(BrenkFrame, SavingAndDiscardingEndTheSharedTransaction)
{
    for (const int command : {VBrenkMainFrame::IdSaveChanges, VBrenkMainFrame::IdCancelChanges})
    {
        SCOPED_TRACE(command);
        Remove();
        VBrenkMainFrame& window = Open();
        InsertRoad();
        EXPECT_TRUE(CommandEnabled(window, VBrenkMainFrame::IdSaveChanges));
        EXPECT_TRUE(CommandEnabled(window, VBrenkMainFrame::IdCancelChanges));
        EXPECT_EQ(RoadCount(), 0);
        SendMenu(window, command);
        EXPECT_EQ(window.GetTransaction()->handle, 0u);
        EXPECT_FALSE(CommandEnabled(window, VBrenkMainFrame::IdSaveChanges));
        EXPECT_EQ(RoadCount(), command == VBrenkMainFrame::IdSaveChanges ? 1 : 0);
        window.Close();
        PumpEvents();
        EXPECT_EQ(frame, nullptr);
    }
}

TEST_F(BrenkFrame, ClosingWithUnsavedChangesAsksAndCommitsOnlyOnYes)
{
    struct Case
    {
        int answer;
        bool closed;
        int committed;
    };
    for (const Case& c : {Case{wxID_CANCEL, false, 0}, Case{wxID_NO, true, 0}, Case{wxID_YES, true, 1}})
    {
        SCOPED_TRACE(c.answer);
        Remove();
        if (frame == nullptr)
            Open();
        InsertRoad();
        VModalDialogRecorder boxes(c.answer);
        frame->Close();
        PumpEvents();
        ASSERT_EQ(boxes.GetDialogs().size(), 1u);
        EXPECT_EQ(Utf8(boxes.GetDialogs().front().message), "Есть незакрытые транзакции. Подтвердить?");
        EXPECT_EQ(Utf8(boxes.GetDialogs().front().title), "Отключение БД");
        EXPECT_EQ(frame == nullptr, c.closed);
        EXPECT_EQ(RoadCount(), c.committed);
        if (frame != nullptr)
        {
            // Cancel keeps the window, the connection and the changes.
            EXPECT_TRUE(frame->GetDatabase()->IsConnected());
            EXPECT_TRUE(CommandEnabled(*frame, VBrenkMainFrame::IdSaveChanges));
            SendMenu(*frame, VBrenkMainFrame::IdCancelChanges);
        }
    }
    // Without changes nothing is asked.
    Open();
    VModalDialogRecorder boxes(wxID_CANCEL);
    frame->Close();
    PumpEvents();
    EXPECT_TRUE(boxes.GetDialogs().empty());
    EXPECT_EQ(frame, nullptr);
}

TEST_F(BrenkFrame, DisconnectingAndConnectingAgain)
{
    VBrenkMainFrame& window = Open();
    const std::string connected = Utf8(window.GetTitle());

    // Unsaved changes answered with Cancel keep the connection, the changes and the title.
    InsertRoad();
    {
        VModalDialogRecorder boxes(wxID_CANCEL);
        SendMenu(window, VBrenkMainFrame::IdDisconnectDatabase);
        EXPECT_EQ(boxes.GetDialogs().size(), 1u);
    }
    EXPECT_TRUE(window.GetDatabase()->IsConnected());
    EXPECT_EQ(Utf8(window.GetTitle()), connected);
    EXPECT_TRUE(CommandEnabled(window, VBrenkMainFrame::IdSaveChanges));
    {
        VModalDialogRecorder boxes(wxID_NO);
        SendMenu(window, VBrenkMainFrame::IdDisconnectDatabase);
    }
    EXPECT_FALSE(window.GetDatabase()->IsConnected());
    EXPECT_EQ(RoadCount(), 0);
    EXPECT_EQ(window.GetTitle(), wxString(L"Редактор БД " + GetProgramVersionAndDate()));

    // The open dialog's choice is the database list's "Database".
    {
        VModalDialogRecorder boxes(wxID_OPEN);
        SendMenu(window, VBrenkMainFrame::IdConnectDatabase);
    }
    EXPECT_TRUE(window.GetDatabase()->IsConnected());
    EXPECT_EQ(Utf8(window.GetTitle()), connected);

    // A database that cannot be connected: the error is shown and the window stays unconnected.
    window.GetDatabaseList().Write(
        L"Database",
        wxString::FromUTF8("Нет такой;" + VSuiteDatabase::Instance().Settings().server + ";/нет/такой.fdb;"));
    {
        VModalDialogRecorder boxes(AnswerInTurn({Reply(wxID_OPEN), Reply(wxID_OK)}));
        SendMenu(window, VBrenkMainFrame::IdConnectDatabase);
        ASSERT_FALSE(boxes.GetDialogs().empty());
        EXPECT_EQ(Utf8(boxes.GetDialogs().back().title), "Ошибка");
    }
    EXPECT_FALSE(window.GetDatabase()->IsConnected());
}

TEST_F(BrenkFrame, TheWorkAsTheAdministratorEndsConnectedAsTheApplicationUser)
{
    // The application user of this test is another user of the server than its administrator; a plain user with no
    // rights in the database stands for an administrator whose connection fails.
    const auto settings = VSuiteDatabase::Instance().Settings();
    const std::string application = "TGBRENKAPP";
    const std::string plain = "TGBRENKPLAIN";
    for (const std::string& user : {application, plain})
        if (FindServerUser(user))
            RemoveServerUser(user);
    AddServerUser(application, "app1", true);
    AddServerUser(plain, "plain1", false);
    VSuiteDatabase::Instance().Run({"grant RDB$ADMIN to " + application});
    SetApplicationDbAccount({application, "app1"});
    VBrenkMainFrame& window = Open();
    ASSERT_EQ(CurrentUser(), application);
    struct Case
    {
        VServiceAccount administrator;
        bool workFails;
        bool workRuns;
    };
    const VServiceAccount sysdba{settings.user, settings.password};
    for (const Case& c : {Case{sysdba, false, true}, Case{sysdba, true, true}, Case{{plain, "plain1"}, false, false}})
    {
        SCOPED_TRACE(c.administrator.user + (c.workFails ? " work fails" : ""));
        SetServiceAdminAccount(c.administrator);
        std::string workUser;
        const auto work = [&](VIBDatabase&)
        {
            workUser = CurrentUser();
            if (c.workFails)
                throw std::runtime_error("отказ");
        };
        if (c.workFails || !c.workRuns)
            EXPECT_ANY_THROW(window.RunAsAdministrator(work));
        else
            window.RunAsAdministrator(work);
        EXPECT_EQ(workUser, c.workRuns ? settings.user : std::string());
        ASSERT_TRUE(window.GetDatabase()->IsConnected());
        EXPECT_EQ(CurrentUser(), application);
    }
    SetServiceAdminAccount(sysdba);
    window.Close(true);
    PumpEvents();
    for (const std::string& user : {application, plain})
        RemoveServerUser(user);
}

TEST_F(BrenkFrame, SettingsAreWrittenOnCloseAndReadAtTheNextStartADamagedOneDefaults)
{
    std::ofstream(ConfigFile(".brenk")) << "CurPerspective=главные\nlog_debug=может быть\n"
                                        << "Backup_directory=/копии/БД 1\nNotebook='Стрелки';'Кривые';\n";
    {
        VBrenkMainFrame& window = Open();
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(window.GetViewMode(), VBrenkMainFrame::MainWaysMode);
        EXPECT_EQ(GetProgramLog().GetLevel(), LogLevelInfo);
        EXPECT_EQ(Utf8(window.GetBackupFolder()), "/копии/БД 1");
        const std::string log = ProgramLogText();
        EXPECT_NE(log.find("Неверное значение настройки CurPerspective: главные"), std::string::npos) << log;
        EXPECT_NE(log.find("Неверное значение настройки log_debug: может быть"), std::string::npos) << log;

        SendMenu(window, VBrenkMainFrame::IdJournal);
        EXPECT_FALSE(window.GetPaneManager().GetPane(VBrenkMainFrame::JournalPane).IsShown());
        GetProgramLog().SetLevel(LogLevelDebug);
        window.Close();
        PumpEvents();
        ASSERT_EQ(frame, nullptr);
    }
    const std::string written = ReadFile(ConfigFile(".brenk"));
    EXPECT_NE(written.find("CurPerspective=0"), std::string::npos) << written;
    EXPECT_NE(written.find("log_debug=1"), std::string::npos) << written;
    EXPECT_NE(written.find("Notebook='Стрелки';'Кривые';"), std::string::npos) << written;
    EXPECT_NE(written.find("MainWaysPerspective_3_1_7="), std::string::npos) << written;

    GetProgramLog().SetLevel(LogLevelInfo);
    VBrenkMainFrame& window = Open();
    EXPECT_EQ(GetProgramLog().GetLevel(), LogLevelDebug);
    EXPECT_FALSE(window.GetPaneManager().GetPane(VBrenkMainFrame::JournalPane).IsShown());
    EXPECT_EQ(Utf8(window.GetBackupFolder()), "/копии/БД 1");
    GetProgramLog().SetLevel(LogLevelInfo);
}

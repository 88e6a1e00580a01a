// The main window of the database editor as the application makes it, over the suite database of the real server:
// its title, menus and status bar, the panes and the object pages with their submenu, the commands that leave and
// connect the database, the changes of the shared transaction made in the table pages saved, discarded and asked
// about before closing or leaving the database, the free query window, a database command and a passport tool
// reached through the menu, the imports and maintenance commands that keep unsaved edits when the user cancels, the
// index statistics and the non-standard kilometre cache, the work as the server administrator, and the settings
// ".brenk" written on close, read at the next start and defaulted when damaged.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/aui/auibook.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "brenk/maintenance/VDatabaseDirDialog.h"
#include "brenk/pages/tests/TablePagesFixture.h"
#include "brenk/ui/VBrenkApp.h"
#include "brenk/ui/VBrenkLists.h"
#include "brenk/ui/VBrenkSession.h"
#include "brenk/ui/VBrenkSettings.h"
#include "brenk/ui/VBrenkView.h"
#include "brenk/ui/VQueryWindow.h"
#include "brenk/ui/tests/ServerUsers.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VRestoreRecord.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/tests/VSuiteDatabase.h"

namespace
{
// Held by pointer so that the folder is made when the suite starts, not during static
// initialisation, and can be deleted when the suite ends. SetUpTestSuite owns the allocation and
// TearDownTestSuite frees it.
TempFolder* home = nullptr;

// An empty name gives the settings folder itself, since joining a path with "" adds a trailing
// separator and no more. SetUp relies on this to create the folder before any file is written into
// it.
std::filesystem::path ConfigFile(const std::string& name)
{
    return platform::ToPath(VDirectory::Instance().GetConfigDir().GetFullName()) / name;
}

// Binary mode keeps line ends as they were written, which matters where a test looks for a text
// ending in "\n". A file that cannot be opened yields an empty string, so a later search fails
// with the empty text shown instead of throwing.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Joins the text of the log files whose names start with "brenk[". Directory iteration has no
// fixed order, so the result suits a search for a single message but not a check of which of two
// messages came first.
std::string ProgramLogText()
{
    std::string text;
    const auto folder = platform::ToPath(VDirectory::Instance().GetLogDir().GetFullName());
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("brenk["))
            text += ReadFile(entry.path());
    return text;
}

// The event is handled before the call returns, together with the modal boxes the command opens. A
// test must therefore create its VModalDialogRecorder before calling this, or nothing is there to
// answer the boxes.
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
    // GetSetEnabled tells whether a handler gave a verdict at all. A command that no handler
    // answers for counts as disabled here, so an expected "enabled" also proves that the update
    // handler is connected.
    return event.GetSetEnabled() && event.GetEnabled();
}

// Works as CommandEnabled does, but for the check mark: the result is true if a handler called
// Check on the event and the value it gave was true.
bool CommandChecked(wxFrame& frame, int id)
{
    wxUpdateUIEvent event(id);
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
    return event.GetSetChecked() && event.GetChecked();
}

// The expected texts are narrow UTF-8 literals, so window texts are converted to the same form for
// comparing and for printing in failure messages.
std::string Utf8(const wxString& text)
{
    return text.ToStdString(wxConvUTF8);
}

// The captions of a menu's items, "-" for a separator.
std::string MenuText(const wxMenu& menu)
{
    std::string text;
    // GetItemLabelText drops mnemonics and accelerators, so a key shown in an expected string,
    // such as "(Alt+A)", is part of the caption itself. Every item is followed by a comma, the
    // last one too, and a submenu adds its caption but not its items.
    for (const wxMenuItem* item : menu.GetMenuItems())
        text += item->IsSeparator() ? std::string("-,") : Utf8(item->GetItemLabelText()) + ",";
    return text;
}

// The command of an object page's check item.
int ObjectPageCommand(const std::wstring& caption)
{
    // The commands of the pages are consecutive ids in the order of ObjectPageDefinitions: the
    // page at index 2 has IdFirstObjectPage + 2. An unknown caption fails the test but lets it go
    // on with wxID_NONE.
    const std::vector<VObjectPageDefinition>& pages = ObjectPageDefinitions();
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].caption == caption)
            return VBrenkMainFrame::IdFirstObjectPage + static_cast<int>(i);
    ADD_FAILURE() << "no page " << WStringToUtf8(caption);
    return wxID_NONE;
}

// The row of the grid whose first cell is the text.
int RowOf(const VDBGrid& grid, const std::wstring& first)
{
    // If no row matches, the test is marked failed but continues, and the returned index equals
    // the number of rows, one past the last. With the rows Т1 and Т2, the text Т2 gives 1 and an
    // unknown text gives 2.
    const std::vector<std::wstring> cells = Column(grid, 0);
    const auto found = std::find(cells.begin(), cells.end(), first);
    EXPECT_NE(found, cells.end()) << WStringToUtf8(first);
    return static_cast<int>(found - cells.begin());
}
} // namespace

// Gives each test a fresh settings file, a database list naming the suite database, and a second
// connection that sees what the window has committed. A test calls Open to make the window.
// TearDown closes a window that is still there, so a test that stops at a failed assertion leaves
// none behind for the next.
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
        // Both accounts are the same server user by default. The test of the administrator's work
        // replaces them, and they have to be set before Open because the window connects with the
        // application account.
        SetApplicationDbAccount({settings.user, settings.password});
        SetServiceAdminAccount({settings.user, settings.password});
        std::filesystem::create_directories(ConfigFile(""));
        // Without this file the window starts from its defaults, so what one test wrote on close
        // does not reach the next. Removing a file that does not exist is no error.
        std::filesystem::remove(ConfigFile(".brenk"));
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the window reads it. The first field, "Тестовая", is the name expected
        // in brackets in the window title.
        std::ofstream(ConfigFile(".databases"))
            << "Database=Тестовая;" << settings.server << ";" << VSuiteDatabase::Instance().Path()
            << ";;2147483647;2147483647\nServicePassword=" << settings.password << "\n";
        check = VSuiteDatabase::Instance().Connect();
        // A run that was killed may have left the committed test road in the database, so it is
        // cleared before the test as well as after it.
        Remove();
    }
    void TearDown() override
    {
        // The weak reference is null if the test has already closed the window, and then there is
        // nothing to close.
        if (frame != nullptr)
        {
            // Edits that a failed test left behind bring up the question about open transactions.
            // The recorder answers No, which discards them, where an unanswered modal box would
            // stop the whole run.
            VModalDialogRecorder boxes(wxID_NO);
            frame->Close(true);
            // wxWidgets puts off deleting a closed top-level window until events are processed.
            // Pumping them here destroys the window before the database is cleaned up.
            PumpEvents();
        }
        Remove();
        const auto settings = VSuiteDatabase::Instance().Settings();
        // Restored here too, because a failed assertion can leave the administrator test before it
        // reaches its own restoring call.
        SetServiceAdminAccount({settings.user, settings.password});
    }

    // Makes and shows the window and lets its start run to the end. The reference is good until
    // the window is closed and events are pumped; after that only the weak reference "frame" may
    // be asked.
    VBrenkMainFrame& Open()
    {
        // Boxes that appear during the start are answered with Cancel and kept in "shown" for the
        // test to inspect. The recorder ends with this method, so a test can then set up one of
        // its own with other answers.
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
        VIBTransaction& shared = *frame->GetSession().GetTransaction();
        // The shared transaction may already have been started by the grids that loaded through
        // it. It is started here only when it has no handle, so the insert joins the transaction
        // that the save and discard commands end.
        if (shared.handle == 0)
            frame->GetSession().GetDatabase()->StartTransaction(shared);
        frame->GetSession().GetDatabase()->ExecuteSql(shared,
                                                      "insert into ADM_ROAD (code, name) values ('99', 'Проверочная')");
    }
    // The test road as another connection reads it: committed or not.
    int RoadCount()
    {
        // A new transaction for each count sees what was committed up to that moment. One kept
        // open across calls could go on showing an older state of the table, depending on its
        // isolation.
        VIBTransaction own;
        check->StartTransaction(own);
        VIBDataHandlerParameter rows;
        check->ExecuteQuery(own, "select count(*) from ADM_ROAD where code = '99'", rows);
        check->Commit(own);
        return ReadInt(rows, 0, 0);
    }
    // Deleting when there is no such road is no error, so this can be called before, between and
    // after the cases of a test.
    void Remove() { VSuiteDatabase::Instance().Run({"delete from ADM_ROAD where code = '99'"}); }
    // The user the window's connection works as.
    std::string CurrentUser()
    {
        // A transaction of its own leaves the shared one untouched, so asking for the user neither
        // starts nor ends the work a test is checking. The table rdb$database has exactly one row
        // in Firebird, which makes the query return one value.
        VIBTransaction own;
        frame->GetSession().GetDatabase()->StartTransaction(own);
        VIBDataHandlerParameter rows;
        frame->GetSession().GetDatabase()->ExecuteQuery(own, "select trim(current_user) from rdb$database", rows);
        frame->GetSession().GetDatabase()->Commit(own);
        return WStringToUtf8(ReadText(rows, 0, 0));
    }

    // wxWidgets deletes the window, not the fixture. The reference becomes null when that happens,
    // and the tests read a null as proof that the window really closed and a non-null as a refused
    // close.
    wxWeakRef<VBrenkMainFrame> frame;
    std::vector<VShownDialog> shown;
    // A connection apart from the window's. It cannot see the window's uncommitted rows, which is
    // how a test tells a pending change from a saved one.
    boost::shared_ptr<VIBDatabase> check;
};

TEST_F(BrenkFrame, OpensConnectedToTheDatabaseOfTheLastRunWithItsMenusAndStatusBar)
{
    VBrenkMainFrame& window = Open();
    // The streamed message is evaluated only when the check fails, that is when a box was shown,
    // so front() is not called on an empty list. The same pattern is used further down.
    EXPECT_TRUE(shown.empty()) << Utf8(shown.front().message);
    EXPECT_TRUE(window.GetSession().GetDatabase()->IsConnected());
    const std::string title = Utf8(window.GetTitle());
    // The version and date stand between these two parts and change with each build, so the start
    // and the end of the title are checked apart.
    EXPECT_TRUE(title.starts_with("Редактор БД ")) << title;
    EXPECT_TRUE(title.ends_with(" [Тестовая]")) << title;
    ASSERT_EQ(window.GetStatusBar()->GetFieldsCount(), 2);
    EXPECT_EQ(Utf8(window.GetStatusBar()->GetStatusText(0)), "ЕК АСУИ: ");

    wxMenuBar* bar = window.GetMenuBar();
    std::string menus;
    // Each menu becomes its caption, a colon, its items and a bar: the help menu gives "Справка:О
    // программе,|". One comparison then covers the captions, the order and the separators, and a
    // new command has to be added to the expected text at its place.
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
        menus += Utf8(bar->GetMenuLabelText(i)) + ":" + MenuText(*bar->GetMenu(i)) + "|";
    EXPECT_EQ(menus,
              "Файл:Подключить БД,Создать и подключить БД,Создать БД из резервной копии,Отключить БД,-,Экспорт в "
              "XML,Импорт из XML,-,Сохранить изменения,Отменить изменения,-,Информация о базе,Настройка базы,-,"
              "Выход,|Вид:Главные пути (Alt+A),Станционные пути (Alt+S),-,Объекты главных путей,-,Журнал,|"
              "Инструменты:Отчетные формы,-,Выполнить произвольный запрос,Выполнить запрос из файла,-,Заполнить "
              "таблицу априорных кривых,Обновить износ априорных кривых,Перенести данные из таблицы априорных "
              "кривых в таблицу точек перелома нулевой линии,-,Конвертировать административную структуру из БД ГОР-С "
              "(таблицы XML),Конвертировать из БД ГОР-С (таблицы XML),Конвертировать из БД ГОР-С (таблицы CSV),-,"
              "Конвертировать из CSV идентификаторы путей ЕКАСУИ,Импортировать из ЕКАСУИ,Импортировать из ЕКАСУИ (из "
              "ZIP-архива),-,Сравнить БД ВЕЛТА с БПД ЕКАСУИ,-,Импортировать из БПД ГОРС,-,Создать резервную копию "
              "БД,Восстановить БД из резервной "
              "копии,-,Проверить БД,Исправить ошибки БД,Информация о файле Firebird,-,Обновить статистику индексов "
              "БД,Обновить кэш таблицы нестандартных километров,Очистить кэш таблицы нестандартных километров,|"
              "Настройки:Настройка отчетных форм,|Справка:О программе,|");
    std::string pageItems = "Показать все,Убрать все,-,";
    // Built from the same definitions as the submenu, so adding a page does not break this check.
    // The two commands for all pages and the separator stand before the pages.
    for (const VObjectPageDefinition& page : ObjectPageDefinitions())
        pageItems += WStringToUtf8(page.caption) + ",";
    const wxMenuItem* objects = bar->FindItem(VBrenkMainFrame::IdObjectPages);
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(MenuText(*objects->GetSubMenu()), pageItems);
    EXPECT_EQ(window.GetView().GetViewMode(), VBrenkView::MainWaysMode);
    EXPECT_FALSE(CommandEnabled(window, VBrenkMainFrame::IdSaveChanges));

    const std::string log = ProgramLogText();
    EXPECT_NE(log.find("Начало работы (Редактор БД: "), std::string::npos) << log;
    EXPECT_NE(log.find("Клиент: "), std::string::npos) << log;
    // The password goes to the connection and must not be written to the log in any message, so
    // here the search has to find nothing.
    EXPECT_EQ(log.find(VSuiteDatabase::Instance().Settings().password), std::string::npos);
}

TEST_F(BrenkFrame, SavingAndDiscardingEndTheSharedTransaction)
{
    for (const int command : {VBrenkMainFrame::IdSaveChanges, VBrenkMainFrame::IdCancelChanges})
    {
        SCOPED_TRACE(command);
        // The first pass saves and leaves the road committed. Without clearing it, the second pass
        // would count 1 before its command instead of 0.
        Remove();
        VBrenkMainFrame& window = Open();
        InsertRoad();
        EXPECT_TRUE(CommandEnabled(window, VBrenkMainFrame::IdSaveChanges));
        EXPECT_TRUE(CommandEnabled(window, VBrenkMainFrame::IdCancelChanges));
        // The insert is in the window's transaction but not committed, so the other connection
        // still counts no road. This makes the count after the command meaningful.
        EXPECT_EQ(RoadCount(), 0);
        SendMenu(window, command);
        // The reloaded grids may start the transaction again, with nothing in it.
        EXPECT_FALSE(window.GetSession().GetTransaction()->executed);
        EXPECT_FALSE(CommandEnabled(window, VBrenkMainFrame::IdSaveChanges));
        EXPECT_EQ(RoadCount(), command == VBrenkMainFrame::IdSaveChanges ? 1 : 0);
        // No recorder is needed here: the command ended the changes, so closing asks nothing. The
        // null reference below confirms that the close was not held up.
        window.Close();
        PumpEvents();
        EXPECT_EQ(frame, nullptr);
    }
}

TEST_F(BrenkFrame, ClosingWithUnsavedChangesAsksAndCommitsOnlyOnYes)
{
    // One answer to the question on close, with whether the window is gone afterwards and how many
    // test roads the other connection then counts.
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
        // Cancel leaves the window open and the No case goes on with it. No closes it, so the Yes
        // case has to open a new one.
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
            EXPECT_TRUE(frame->GetSession().GetDatabase()->IsConnected());
            EXPECT_TRUE(CommandEnabled(*frame, VBrenkMainFrame::IdSaveChanges));
            // The change kept by Cancel is discarded here, so the next case's insert starts from
            // an unchanged database and its count is its own.
            SendMenu(*frame, VBrenkMainFrame::IdCancelChanges);
        }
    }
    // Without changes nothing is asked.
    Open();
    // Cancel is the answer that would expose an unwanted question: the window would stay open and
    // both checks below would fail.
    VModalDialogRecorder boxes(wxID_CANCEL);
    frame->Close();
    PumpEvents();
    EXPECT_TRUE(boxes.GetDialogs().empty());
    EXPECT_EQ(frame, nullptr);
}

TEST_F(BrenkFrame, DisconnectingAndConnectingAgain)
{
    VBrenkMainFrame& window = Open();
    // Kept whole, so that later checks can tell that a cancelled command left the title alone and
    // that a new connection restores it exactly.
    const std::string connected = Utf8(window.GetTitle());

    // Unsaved changes answered with Cancel keep the connection, the changes and the title.
    InsertRoad();
    {
        VModalDialogRecorder boxes(wxID_CANCEL);
        SendMenu(window, VBrenkMainFrame::IdDisconnectDatabase);
        EXPECT_EQ(boxes.GetDialogs().size(), 1u);
    }
    EXPECT_TRUE(window.GetSession().GetDatabase()->IsConnected());
    EXPECT_EQ(Utf8(window.GetTitle()), connected);
    EXPECT_TRUE(CommandEnabled(window, VBrenkMainFrame::IdSaveChanges));
    {
        VModalDialogRecorder boxes(wxID_NO);
        SendMenu(window, VBrenkMainFrame::IdDisconnectDatabase);
    }
    EXPECT_FALSE(window.GetSession().GetDatabase()->IsConnected());
    EXPECT_EQ(RoadCount(), 0);
    // Without a database the title is the program name and version alone, with no name in
    // brackets.
    EXPECT_EQ(window.GetTitle(), wxString(L"Редактор БД " + GetProgramVersionAndDate()));

    // The open dialog's choice is the database list's "Database".
    {
        VModalDialogRecorder boxes(wxID_OPEN);
        SendMenu(window, VBrenkMainFrame::IdConnectDatabase);
    }
    EXPECT_TRUE(window.GetSession().GetDatabase()->IsConnected());
    EXPECT_EQ(Utf8(window.GetTitle()), connected);

    // A database that cannot be connected: the error is shown and the window stays unconnected.
    window.GetSettings().GetDatabaseList().Write(
        L"Database",
        wxString::FromUTF8("Нет такой;" + VSuiteDatabase::Instance().Settings().server + ";/нет/такой.fdb;"));
    {
        // Nothing is unsaved at this point, so the command goes straight to the chooser, answered
        // with Open, and then to the error box, answered with OK. The last box recorded is
        // therefore the error.
        VModalDialogRecorder boxes(AnswerInTurn({Reply(wxID_OPEN), Reply(wxID_OK)}));
        SendMenu(window, VBrenkMainFrame::IdConnectDatabase);
        ASSERT_FALSE(boxes.GetDialogs().empty());
        EXPECT_EQ(Utf8(boxes.GetDialogs().back().title), "Ошибка");
    }
    // The earlier connection was given up for the new one, and the failed attempt does not bring
    // it back.
    EXPECT_FALSE(window.GetSession().GetDatabase()->IsConnected());
}

TEST_F(BrenkFrame, TheWorkAsTheAdministratorEndsConnectedAsTheApplicationUser)
{
    // The application user of this test is another user of the server than its administrator; a plain user with no
    // rights in the database stands for an administrator whose connection fails. The server's users are shared by
    // every test program that runs at the same time, this test in other builds too: the names are this process's.
    const auto settings = VSuiteDatabase::Instance().Settings();
    const std::string application = "TGBRENKAPP" + std::to_string(::getpid());
    const std::string plain = "TGBRENKPLAIN" + std::to_string(::getpid());
    for (const std::string& user : {application, plain})
        if (FindServerUser(user))
            RemoveServerUser(user);
    AddServerUser(application, "app1", true);
    AddServerUser(plain, "plain1", false);
    // The role has to be granted and the account set before Open, since the window connects as
    // this user from its start.
    VSuiteDatabase::Instance().Run({"grant RDB$ADMIN to " + application});
    SetApplicationDbAccount({application, "app1"});
    VBrenkMainFrame& window = Open();
    // The test depends on the two accounts being different users. If the window were already
    // working as the administrator, the later comparisons would prove nothing, so the test stops
    // here.
    ASSERT_EQ(CurrentUser(), application);
    // The work either succeeds, throws after the administrator is connected, or is not reached
    // because the connection itself fails. In the last case workRuns is false and the exception
    // comes from the connecting.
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
            // Recorded before the throw, so the case of failing work still shows under which user
            // it ran. It stays empty if the work was not called.
            workUser = CurrentUser();
            if (c.workFails)
                throw std::runtime_error("отказ");
        };
        if (c.workFails || !c.workRuns)
            EXPECT_ANY_THROW(window.GetSession().RunAsAdministrator(work));
        else
            window.GetSession().RunAsAdministrator(work);
        EXPECT_EQ(workUser, c.workRuns ? settings.user : std::string());
        // Whether the work succeeded, threw or did not start, the session has to be back on a live
        // connection as the application user. An exception must not leave the window disconnected
        // or working as the administrator.
        ASSERT_TRUE(window.GetSession().GetDatabase()->IsConnected());
        EXPECT_EQ(CurrentUser(), application);
    }
    SetServiceAdminAccount(sysdba);
    // The window works as the application user, so it is closed before that user is removed from
    // the server.
    window.Close(true);
    PumpEvents();
    for (const std::string& user : {application, plain})
        RemoveServerUser(user);
}

TEST_F(BrenkFrame, SettingsAreWrittenOnCloseAndReadAtTheNextStartADamagedOneDefaults)
{
    // Two values are damaged, the view and the log flag, and one page name in Notebook is unknown.
    // The backup folder is valid and contains a space. A damaged value must fall back to its
    // default without spoiling the entries around it.
    std::ofstream(ConfigFile(".brenk")) << "CurPerspective=главные\nlog_debug=может быть\n"
                                        << "Backup_directory=/копии/БД 1\nNotebook='Стрелки';'Кривые';\n";
    {
        VBrenkMainFrame& window = Open();
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(window.GetView().GetViewMode(), VBrenkView::MainWaysMode);
        EXPECT_EQ(GetProgramLog().GetLevel(), LogLevelInfo);
        EXPECT_EQ(Utf8(window.GetSettings().GetBackupFolder()), "/копии/БД 1");
        const std::string log = ProgramLogText();
        // Each rejected value is reported with its key and the text found, so the user can see why
        // a setting was not taken.
        EXPECT_NE(log.find("Неверное значение настройки CurPerspective: главные"), std::string::npos) << log;
        EXPECT_NE(log.find("Неверное значение настройки log_debug: может быть"), std::string::npos) << log;

        // The command toggles the pane, so a single call hides it. Hiding the pane and raising the
        // log level give the close two non-default states to write.
        SendMenu(window, VBrenkMainFrame::IdJournal);
        EXPECT_FALSE(window.GetPaneManager().GetPane(VTablePages::JournalPane).IsShown());
        GetProgramLog().SetLevel(LogLevelDebug);
        window.Close();
        PumpEvents();
        ASSERT_EQ(frame, nullptr);
    }
    const std::string written = ReadFile(ConfigFile(".brenk"));
    EXPECT_NE(written.find("CurPerspective=0"), std::string::npos) << written;
    EXPECT_NE(written.find("log_debug=1"), std::string::npos) << written;
    // An entry that names no page is dropped.
    EXPECT_NE(written.find("Notebook='Стрелки';\n"), std::string::npos) << written;
    EXPECT_NE(written.find("MainWaysPerspective_3_1_7="), std::string::npos) << written;

    // The log level belongs to the process and outlives the window. It is put back to Info so that
    // the Debug found after the next start can come only from the settings file.
    GetProgramLog().SetLevel(LogLevelInfo);
    VBrenkMainFrame& window = Open();
    EXPECT_EQ(GetProgramLog().GetLevel(), LogLevelDebug);
    EXPECT_FALSE(window.GetPaneManager().GetPane(VTablePages::JournalPane).IsShown());
    EXPECT_EQ(Utf8(window.GetSettings().GetBackupFolder()), "/копии/БД 1");
    // Restores the level for the tests that follow in this process.
    GetProgramLog().SetLevel(LogLevelInfo);
}

// The pages of the window over a small structure of its own, committed: two roads with their NODs, and a direction
// with one way whose a-priori curve has one elementary curve and one stale break point.
class BrenkFramePages : public BrenkFrame
{
protected:
    void SetUp() override
    {
        // The base prepares the accounts and the connection first. The structure is then removed
        // before it is inserted, in case a killed run left parts of it behind.
        BrenkFrame::SetUp();
        RemoveStructure();
        // The ids are given by the database, so the statements below find the way through its
        // direction and code instead of a fixed number. It is a parenthesised subquery and can
        // stand where one value is expected.
        const std::string way = "(select w.id from adm_way w inner join adm_direction d on d.id = w.adm_direction_id "
                                "where d.code = 'Т-1' and w.code = '1')";
        // The rows go in from parent to child, because each statement looks up the ids of the rows
        // inserted before it. The elementary curve starts at kilometre 7, metre 200 and is 200 m
        // long, and the single point at 1:1 matches no curve; the break point test relies on these
        // numbers.
        VSuiteDatabase::Instance().Run(
            {"insert into adm_road (code, name) values ('Т1', 'Северная')",
             "insert into adm_road (code, name) values ('Т2', 'Южная')",
             "insert into adm_nod (adm_road_id, code, name) select id, 'ТН1', 'НОД север' from adm_road where code = "
             "'Т1'",
             "insert into adm_nod (adm_road_id, code, name) select id, 'ТН2', 'НОД юг' from adm_road where code = "
             "'Т2'",
             "insert into adm_direction (code, name, enu_dir_type_id, start_date) values ('Т-1', 'Проверочное', 0, "
             "'1970-01-01')",
             "insert into adm_way (adm_direction_id, code, start_date) select id, '1', '1970-01-01' from "
             "adm_direction where code = 'Т-1'",
             "insert into apr_curve_period (adm_way_id, start_date, end_date) values (" + way +
                 ", '2020-01-01', '9999-12-31')",
             "insert into apr_curve (apr_curve_period_id, enu_side_id, angle, crv_start_km, crv_start_m, crv_end_km, "
             "crv_end_m) select id, 1, 0, 7, 100, 7, 500 from apr_curve_period where adm_way_id = " +
                 way,
             "insert into apr_elcurve (apr_curve_id, radius, wear, crv_start_km, crv_start_m, crv_len) select c.id, "
             "600, 0, 7, 200, 200 from apr_curve c inner join apr_curve_period p on p.id = c.apr_curve_period_id "
             "where p.adm_way_id = " +
                 way,
             "insert into apr_crv_points (adm_way_id, ptype, km, m, riht) values (" + way + ", '0', 1, 1, 1)"});
    }
    void TearDown() override
    {
        // The window is closed first. An uncommitted edit of a NOD locks its row in Firebird, and
        // deleting that row from another connection would meet a conflict.
        BrenkFrame::TearDown();
        RemoveStructure();
    }
    static void RemoveStructure()
    {
        // The NODs go before the roads whose ids they hold. The ways, periods and curves have no
        // delete of their own here and depend on the deletion of the direction.
        VSuiteDatabase::Instance().Run({"delete from adm_nod where code starting with 'ТН'",
                                        "delete from adm_road where code starting with 'Т'",
                                        "delete from adm_direction where code = 'Т-1'"});
    }

    VDBGrid* Grid(const std::wstring& name) { return frame->GetLists().GetPages().Grid(name); }
    // The first column of the query as another connection reads it, committed.
    static std::vector<std::wstring> Committed(const std::string& query)
    {
        // Connects anew on each call and ends with a rollback, as it only reads. What it returns
        // is the state another user of the database would see.
        const boost::shared_ptr<VIBDatabase> other = VSuiteDatabase::Instance().Connect();
        VIBTransaction reading;
        other->StartTransaction(reading);
        std::vector<std::wstring> rows = ReadRows(*other, reading, query);
        other->Rollback(reading);
        return rows;
    }
    // Reads inside the window's shared transaction and so sees edits not yet saved. Compared with
    // Committed, it shows whether a change is pending, saved or discarded.
    std::vector<std::wstring> Held(const std::string& query)
    {
        return ReadRows(*frame->GetSession().GetDatabase(), *frame->GetSession().GetTransaction(), query);
    }
};

TEST_F(BrenkFramePages, PanesAndObjectPagesFollowTheMenuAndThePageSetLastsToTheNextStart)
{
    VBrenkMainFrame& window = Open();
    for (const std::wstring& pane : VTablePages::MainWayPanes())
        EXPECT_TRUE(window.GetPaneManager().GetPane(pane).IsShown()) << WStringToUtf8(pane);
    EXPECT_FALSE(window.GetPaneManager().GetPane(L"Станции").IsShown());
    wxAuiNotebook* notebook = window.GetLists().GetPages().ObjectNotebook();
    EXPECT_EQ(window.GetPaneManager().GetPane(VTablePages::ObjectsPane).window, notebook);
    EXPECT_EQ(notebook->GetPageCount(), 0u);

    // Added pages go to the end of the tabs; a second toggle takes the page away again.
    for (const wchar_t* page : {L"ГНСС", L"Стрелки", L"ГНСС", L"ГНСС"})
        SendMenu(window, ObjectPageCommand(page));
    // The four commands add ГНСС, add Стрелки, remove ГНСС and add it again, now behind Стрелки.
    // The order therefore differs from the order in which the pages were first chosen.
    EXPECT_EQ(window.GetLists().GetPages().GetObjectPageSet(), L"'Стрелки';'ГНСС';");
    EXPECT_TRUE(CommandChecked(window, ObjectPageCommand(L"Стрелки")));
    EXPECT_FALSE(CommandChecked(window, ObjectPageCommand(L"Ремонты")));
    EXPECT_TRUE(window.GetLists().GetPages().ObjectPageWindow(L"Стрелки")->IsShown());
    // A tab button of the notebook that reaches the window is taken there and changes no page.
    wxAuiNotebookEvent button(wxEVT_AUINOTEBOOK_BUTTON, notebook->GetId());
    button.SetEventObject(notebook);
    EXPECT_TRUE(window.ProcessWindowEvent(button));
    EXPECT_EQ(notebook->GetPageCount(), 2u);

    // The submenu and the curve fill belong to the main ways.
    const wxMenuItem* objects = window.GetMenuBar()->FindItem(VBrenkMainFrame::IdObjectPages);
    EXPECT_TRUE(objects->IsEnabled());
    EXPECT_TRUE(CommandEnabled(window, VBrenkMainFrame::IdFillAprCurves));
    SendMenu(window, VBrenkMainFrame::IdStationWays);
    EXPECT_EQ(window.GetView().GetViewMode(), VBrenkView::StationWaysMode);
    EXPECT_TRUE(CommandChecked(window, VBrenkMainFrame::IdStationWays));
    EXPECT_FALSE(objects->IsEnabled());
    EXPECT_FALSE(CommandEnabled(window, VBrenkMainFrame::IdFillAprCurves));
    EXPECT_FALSE(CommandEnabled(window, VBrenkMainFrame::IdUpdateAprCurveWear));
    // The key event goes to the window as a character hook, the way a key press arrives before the
    // focused control gets it. The window is in the station mode at this point, so the return to
    // the main ways can only come from the key.
    wxKeyEvent altA(wxEVT_CHAR_HOOK);
    altA.m_keyCode = 'A';
    altA.SetAltDown(true);
    altA.SetEventObject(&window);
    window.ProcessWindowEvent(altA);
    EXPECT_EQ(window.GetView().GetViewMode(), VBrenkView::MainWaysMode);
    EXPECT_TRUE(objects->IsEnabled());
    EXPECT_TRUE(CommandEnabled(window, VBrenkMainFrame::IdUpdateAprCurveWear));

    window.Close();
    PumpEvents();
    ASSERT_EQ(frame, nullptr);
    const std::string written = ReadFile(ConfigFile(".brenk"));
    EXPECT_NE(written.find("Notebook='Стрелки';'ГНСС';\n"), std::string::npos) << written;

    VBrenkMainFrame& again = Open();
    EXPECT_EQ(again.GetLists().GetPages().GetObjectPageSet(), L"'Стрелки';'ГНСС';");
    EXPECT_TRUE(CommandChecked(again, ObjectPageCommand(L"ГНСС")));
    SendMenu(again, VBrenkMainFrame::IdHideAllObjectPages);
    EXPECT_EQ(again.GetLists().GetPages().ObjectNotebook()->GetPageCount(), 0u);
    // The page was taken out of the notebook but its window still exists, hidden, and can be asked
    // for by name after its tab is gone.
    EXPECT_FALSE(again.GetLists().GetPages().ObjectPageWindow(L"Стрелки")->IsShown());
}

TEST_F(BrenkFramePages, EditsOfThePagesAreSavedOrDiscardedByTheMenuAndAskedAboutOnClose)
{
    // Ordering by code puts ТН1, the NOD of the northern road, before ТН2, so the expected lists
    // below have a fixed order.
    const std::string nodNames = "select name from adm_nod where code starting with 'ТН' order by code";
    VBrenkMainFrame& window = Open();
    // The root grids load once the database of the last run is connected.
    ASSERT_EQ(Column(*Grid(L"Дороги"), 0), (std::vector<std::wstring>{L"Т1", L"Т2"}));
    // The second road is chosen before the first, so that each choice moves the cursor and the NOD
    // grid has to reload for it, even if the first road was already current.
    Choose(Grid(L"Дороги"), RowOf(*Grid(L"Дороги"), L"Т2"));
    EXPECT_EQ(Column(*Grid(L"НОД"), 1), std::vector<std::wstring>{L"НОД юг"});
    Choose(Grid(L"Дороги"), RowOf(*Grid(L"Дороги"), L"Т1"));
    EXPECT_EQ(Column(*Grid(L"НОД"), 1), std::vector<std::wstring>{L"НОД север"});
    // A mere browse changes nothing to save.
    EXPECT_FALSE(CommandEnabled(window, VBrenkMainFrame::IdSaveChanges));

    struct Case
    {
        int command;
        const wchar_t* name;
        std::vector<std::wstring> committed;
    };
    // The discard comes first, because it leaves the committed names as they were, and the check
    // before each command expects those old names. The saved name contains apostrophes, which have
    // to reach the table as text and not end an SQL literal.
    for (const Case& c : {Case{VBrenkMainFrame::IdCancelChanges, L"НОД отменённый", {L"НОД север", L"НОД юг"}},
                          Case{VBrenkMainFrame::IdSaveChanges, L"НОД 'новый'", {L"НОД 'новый'", L"НОД юг"}}})
    {
        SCOPED_TRACE(c.command);
        Choose(Grid(L"Дороги"), RowOf(*Grid(L"Дороги"), L"Т1"));
        ChangeRow(Grid(L"НОД"), 1, c.name);
        EXPECT_EQ(Column(*Grid(L"НОД"), 1), std::vector<std::wstring>{c.name});
        EXPECT_TRUE(CommandEnabled(window, VBrenkMainFrame::IdSaveChanges));
        EXPECT_EQ(Committed(nodNames), (std::vector<std::wstring>{L"НОД север", L"НОД юг"})) << "nothing unasked";
        SendMenu(window, c.command);
        EXPECT_FALSE(CommandEnabled(window, VBrenkMainFrame::IdSaveChanges));
        EXPECT_EQ(Committed(nodNames), c.committed);
        // The command reloads the grids, so the road is chosen again before its NOD is compared.
        // The first entry of the committed list is the NOD of this road.
        Choose(Grid(L"Дороги"), RowOf(*Grid(L"Дороги"), L"Т1"));
        EXPECT_EQ(Column(*Grid(L"НОД"), 1), std::vector<std::wstring>{c.committed.front()});
    }

    // An edit left unsaved is asked about on close: Cancel keeps it, Yes commits it.
    ChangeRow(Grid(L"НОД"), 1, L"НОД при закрытии");
    // Cancel keeps both the window and the edit, so the second pass closes the same window and is
    // asked the same question again. If Cancel had dropped the edit, no box would appear there.
    for (const int answer : {wxID_CANCEL, wxID_YES})
    {
        VModalDialogRecorder boxes(answer);
        frame->Close();
        PumpEvents();
        ASSERT_EQ(boxes.GetDialogs().size(), 1u);
        EXPECT_EQ(Utf8(boxes.GetDialogs().front().message), "Есть незакрытые транзакции. Подтвердить?");
    }
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(Committed(nodNames), (std::vector<std::wstring>{L"НОД при закрытии", L"НОД юг"}));
}

TEST_F(BrenkFramePages, CommandsThatLeaveTheDatabaseAskAboutTheEditsFirst)
{
    struct Case
    {
        int command;
        // The boxes before the question, answered Yes.
        int before;
        const char* caption;
    };
    const Case cases[] = {{VBrenkMainFrame::IdCreateDatabase, 0, "Отключение БД"},
                          {VBrenkMainFrame::IdCreateDatabaseFromBackup, 0, "Отключение БД"},
                          {VBrenkMainFrame::IdConnectDatabase, 0, "Отключение БД"},
                          {VBrenkMainFrame::IdDisconnectDatabase, 0, "Отключение БД"},
                          {VBrenkMainFrame::IdBackupDatabase, 1, "Резервное копирование БД"},
                          {VBrenkMainFrame::IdCheckDatabase, 0, "Проверка БД"}};
    VBrenkMainFrame& window = Open();
    Choose(Grid(L"Дороги"), RowOf(*Grid(L"Дороги"), L"Т1"));
    // One edit serves all the cases: each command is cancelled, so the same edit has to be still
    // there for the next.
    ChangeRow(Grid(L"НОД"), 1, L"НОД неподтверждённый");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.caption);
        // For the backup this gives Yes, then Cancel, and two boxes are expected; for the other
        // commands it gives Cancel alone and one box. A command that went on after Cancel would
        // show more boxes or drop the connection.
        std::vector<VModalDialogRecorder::Answer> answers(static_cast<std::size_t>(c.before), Reply(wxID_YES));
        answers.push_back(Reply(wxID_CANCEL));
        VModalDialogRecorder boxes(AnswerInTurn(answers));
        SendMenu(window, c.command);
        ASSERT_EQ(boxes.GetDialogs().size(), static_cast<std::size_t>(c.before) + 1);
        EXPECT_EQ(Utf8(boxes.GetDialogs().back().message), "Есть незакрытые транзакции. Подтвердить?");
        EXPECT_EQ(Utf8(boxes.GetDialogs().back().title), c.caption);
        EXPECT_TRUE(window.GetSession().GetDatabase()->IsConnected());
        EXPECT_TRUE(CommandEnabled(window, VBrenkMainFrame::IdSaveChanges));
    }
    // After all the cancelled commands the edit is still in the shared transaction, and none of
    // them has committed it.
    EXPECT_EQ(Held("select name from adm_nod where code = 'ТН1'"), std::vector<std::wstring>{L"НОД неподтверждённый"});
    EXPECT_EQ(Committed("select name from adm_nod where code = 'ТН1'"), std::vector<std::wstring>{L"НОД север"});

    // No discards the edit; the check then asks for its file, here cancelled.
    VModalDialogRecorder boxes(AnswerInTurn({Reply(wxID_NO), Reply(wxID_CANCEL)}));
    SendMenu(window, VBrenkMainFrame::IdCheckDatabase);
    EXPECT_EQ(boxes.GetDialogs().size(), 2u);
    EXPECT_FALSE(CommandEnabled(window, VBrenkMainFrame::IdSaveChanges));
    EXPECT_EQ(Committed("select name from adm_nod where code = 'ТН1'"), std::vector<std::wstring>{L"НОД север"});
}

TEST_F(BrenkFramePages, TheQueryWindowOpensFromItsMenuAndItsChangesShowInThePages)
{
    VBrenkMainFrame& window = Open();
    // The query window is made together with the main window and stays hidden until its command
    // shows it, so the pointer is valid before the first use.
    VQueryWindow* query = window.GetLists().GetQueryWindow();
    ASSERT_NE(query, nullptr);
    EXPECT_FALSE(query->IsShown());
    SendMenu(window, VBrenkMainFrame::IdShowQueryWindow);
    EXPECT_TRUE(query->IsShown());

    query->GetEditor()->SetValue(L"insert into ADM_ROAD (code, name) values ('Т3', 'Восточная')");
    // The event is sent to the tool bar as a click on its button would send it. As a command event
    // it passes up to the parent windows until a handler takes it.
    wxCommandEvent run(wxEVT_TOOL, VQueryWindow::ID_EXECUTE);
    run.SetEventObject(query->GetTools());
    query->GetTools()->GetEventHandler()->ProcessEvent(run);
    // The roads grid shows the uncommitted row; the window saves or discards it.
    EXPECT_EQ(Column(*Grid(L"Дороги"), 0), (std::vector<std::wstring>{L"Т1", L"Т2", L"Т3"}));
    EXPECT_TRUE(CommandEnabled(window, VBrenkMainFrame::IdSaveChanges));
    EXPECT_TRUE(Committed("select code from adm_road where code = 'Т3'").empty());
    SendMenu(window, VBrenkMainFrame::IdCancelChanges);
    // The discard undoes the inserted road and reloads the grid. This shows that the query ran in
    // the shared transaction and not in one of its own.
    EXPECT_EQ(Column(*Grid(L"Дороги"), 0), (std::vector<std::wstring>{L"Т1", L"Т2"}));
}

TEST_F(BrenkFramePages, TheDatabaseSettingsCommandKeepsTheLimitsInTheDatabaseList)
{
    VBrenkMainFrame& window = Open();
    // The function runs while the dialog is open, sets the limit and presses OK as a user would. A
    // failed ASSERT inside it leaves only this function, not the test.
    VModalDialogRecorder dialogs(AnswerInTurn({Drive(
        [](wxDialog* shown)
        {
            auto* settings = dynamic_cast<VDatabaseDirDialog*>(shown);
            ASSERT_NE(settings, nullptr);
            EXPECT_EQ(settings->GetTitle(), wxString(L"Настройка базы"));
            settings->backupChoice->SetStringSelection(L"7");
            Click(settings, wxID_OK);
        })}));
    SendMenu(window, VBrenkMainFrame::IdDatabaseSettings);
    ASSERT_EQ(dialogs.GetDialogs().size(), 1u);
    EXPECT_EQ(window.GetSession().GetCurrentDatabase().backupWarnDays, 7);
    // The session's description and the entry in the list have to agree. If only one were updated,
    // the limit would hold until the next start or be written without taking effect in this run.
    EXPECT_EQ(Utf8(window.GetSettings().GetDatabaseList().Read(L"Database", wxString())),
              Utf8(wxString(window.GetSession().GetCurrentDatabase().GetText())));
    EXPECT_NE(Utf8(window.GetSettings().GetDatabaseList().Read(L"Database", wxString())).find(";7;"),
              std::string::npos);
}

TEST_F(BrenkFramePages, TheBreakPointsOfTheChosenWayComeFromItsCurvesThroughTheMenu)
{
    // Each point is read as "km:m" with whole metres, so the lists compare as plain texts such as
    // "7:200".
    const std::string points = "select t.km || ':' || cast(t.m as integer) from apr_crv_points t inner join adm_way w "
                               "on w.id = t.adm_way_id inner join adm_direction d on d.id = w.adm_direction_id where "
                               "d.code = 'Т-1' order by t.km, t.m";
    VBrenkMainFrame& window = Open();
    // The direction is chosen before the way, because the grid of ways shows the ways of the
    // chosen direction. The command works on the way that is current.
    Choose(Grid(L"Направления"), RowOf(*Grid(L"Направления"), L"Т-1"));
    Choose(Grid(L"Главные пути"), RowOf(*Grid(L"Главные пути"), L"1"));
    // No comes first and must leave the old point alone, so the Yes case starts from the same
    // data.
    for (const int answer : {wxID_NO, wxID_YES})
    {
        VModalDialogRecorder boxes(answer);
        SendMenu(window, VBrenkMainFrame::IdTransferAprCurvesToZeroLinePoints);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u);
        EXPECT_NE(Utf8(boxes.GetDialogs().front().message).find("Направление Т-1 путь 1."), std::string::npos);
        if (answer == wxID_NO)
        {
            EXPECT_EQ(Held(points), std::vector<std::wstring>{L"1:1"});
        }
    }
    // The elementary curve starts at metre 200 of kilometre 7 and is 200 m long, so its ends give
    // 7:200 and 7:400. The outer bounds of the whole curve, 100 and 500, give no points, and the
    // stale 1:1 is gone.
    EXPECT_EQ(Held(points), (std::vector<std::wstring>{L"7:200", L"7:400"}));
    // The transfer is an edit like one made in a grid: it stays in the shared transaction and
    // other connections see the old point until the user saves.
    EXPECT_EQ(Committed(points), std::vector<std::wstring>{L"1:1"});
    EXPECT_TRUE(CommandEnabled(window, VBrenkMainFrame::IdSaveChanges));
}

TEST_F(BrenkFramePages, ImportAndMaintenanceCommandsKeepTheEditsWhenTheUserCancels)
{
    struct Case
    {
        int command;
        // The question about the edits comes before any chooser.
        bool asksFirst;
    };
    // Commands marked false may open a chooser or another box of their own first, so for them it
    // is enough that some box appeared. For those marked true, the question about the edits has to
    // be the single box.
    const Case cases[] = {{VBrenkMainFrame::IdConvertGorsAdminSections, false},
                          {VBrenkMainFrame::IdConvertGorsXml, false},
                          {VBrenkMainFrame::IdImportGorsCsv, true},
                          {VBrenkMainFrame::IdImportEkasuiWayIdsCsv, false},
                          {VBrenkMainFrame::IdImportEkasui, false},
                          {VBrenkMainFrame::IdImportEkasuiZip, false},
                          {VBrenkMainFrame::IdImportGorsPackage, false},
                          {VBrenkMainFrame::IdUpdateIndexStatistics, true},
                          {VBrenkMainFrame::IdRecalcNstKmCache, true},
                          {VBrenkMainFrame::IdClearNstKmCache, true}};
    VBrenkMainFrame& window = Open();
    Choose(Grid(L"Дороги"), RowOf(*Grid(L"Дороги"), L"Т1"));
    ChangeRow(Grid(L"НОД"), 1, L"НОД неподтверждённый");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        // Cancel answers every box of the command, whichever comes first, and the edit has to
        // survive at each of these points.
        VModalDialogRecorder boxes(wxID_CANCEL);
        SendMenu(window, c.command);
        ASSERT_FALSE(boxes.GetDialogs().empty());
        if (c.asksFirst)
        {
            ASSERT_EQ(boxes.GetDialogs().size(), 1u);
            EXPECT_EQ(Utf8(boxes.GetDialogs().front().message), "Есть незакрытые транзакции. Подтвердить?");
        }
        EXPECT_TRUE(window.GetSession().GetDatabase()->IsConnected());
        EXPECT_TRUE(CommandEnabled(window, VBrenkMainFrame::IdSaveChanges));
        EXPECT_EQ(Committed("select name from adm_nod where code = 'ТН1'"), std::vector<std::wstring>{L"НОД север"});
    }
    EXPECT_EQ(Held("select name from adm_nod where code = 'ТН1'"), std::vector<std::wstring>{L"НОД неподтверждённый"});
    EXPECT_EQ(CurrentUser(), VSuiteDatabase::Instance().Settings().user);
}

TEST_F(BrenkFramePages, TheNonStandardKilometreCacheIsRecomputedAndClearedThroughTheMenu)
{
    // Kilometre 3 is 1200 m long, kilometre 7 900 m; neither start is cached yet.
    const std::string period = "(select p.id from tpl_nst_km_period p inner join adm_way w on w.id = p.adm_way_id "
                               "inner join adm_direction d on d.id = w.adm_direction_id where d.code = 'Т-1')";
    // The two kilometres differ from 1000 m in opposite directions, so the expected starts show
    // which lengths were counted.
    VSuiteDatabase::Instance().Run(
        {"insert into tpl_nst_km_period (adm_way_id, start_date) select w.id, '1970-01-01' from adm_way w inner join "
         "adm_direction d on d.id = w.adm_direction_id where d.code = 'Т-1'",
         "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (" + period +
             ", 3, 0, 1200, 1200)",
         "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (" + period +
             ", 7, 0, 900, 900)"});
    // A start that is not cached is null, and joining text with null gives null in SQL. The
    // coalesce turns it into "-", so a cleared kilometre reads "7:-".
    const std::string starts = "select n.km || ':' || coalesce(cast(cast(n.abs_start as integer) as varchar(20)), "
                               "'-') from tpl_nst_km n where n.tpl_nst_km_period_id = " +
                               period + " order by n.km";
    struct Case
    {
        int command;
        std::vector<std::wstring> committed;
    };
    // Kilometre 3 starts at 3 x 1000 = 3000 m. It is 200 m longer than normal, so kilometre 7
    // starts at 7000 + 200 = 7200 m. The 900 m of kilometre 7 would shift only later kilometres.
    const Case cases[] = {{VBrenkMainFrame::IdRecalcNstKmCache, {L"3:3000", L"7:7200"}},
                          {VBrenkMainFrame::IdClearNstKmCache, {L"3:-", L"7:-"}}};
    VBrenkMainFrame& window = Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        VModalDialogRecorder boxes(wxID_CANCEL);
        SendMenu(window, c.command);
        EXPECT_TRUE(boxes.GetDialogs().empty()) << Utf8(boxes.GetDialogs().front().message);
        // The other connection sees the result at once, without the save command, so the cache
        // commands commit their own work.
        EXPECT_EQ(Committed(starts), c.committed);
    }
}

// The kilometre cache recomputed and cleared through the menu on a database of the last release that no import has
// brought up: its records of the ways' changes are brought up first, in transactions of their own, and no way is
// marked changed by the starts alone; while another program holds the triggers, the command is told as not run.
TEST_F(BrenkFrame, TheKilometreCacheOfADatabaseOfTheLastReleaseMarksNoWayChanged)
{
    const VTestDbSettings settings = VSuiteDatabase::Instance().Settings();
    const VScratchDatabase release("редактор прежнего выпуска", VScratchCharset::Utf8,
                                   {std::string(TG_RELEASE_SQL_DIR) + "/create.sql",
                                    std::string(TG_RELEASE_SQL_DIR) + "/insert.sql"});
    // Replaces the list written by SetUp before the window is opened, so the window connects to
    // the scratch database and not to the suite database.
    std::ofstream(ConfigFile(".databases"))
        << "Database=Прежняя;" << settings.server << ";" << release.Path() << ";;2147483647;2147483647\nServicePassword="
        << settings.password << "\n";
    VIBDatabase other;
    other.Connect(settings.server.c_str(), release.Path().c_str(), settings.user.c_str(), settings.password.c_str(),
                  VConnectLogging::Quiet);
    // Each statement is committed in its own transaction, so the next one finds its parent rows
    // and the window sees the whole structure when it opens.
    const auto run = [&other](const std::string& statement)
    {
        VIBTransaction own;
        other.StartTransaction(own);
        other.ExecuteImmediate(own, statement.c_str());
        other.Commit(own);
    };
    for (const char* statement :
         {"insert into adm_direction (id, code, name, enu_dir_type_id) values (1, 'П-1', 'Прежнее', 0)",
          "insert into adm_way (id, adm_direction_id, code) values (1, 1, '1')",
          "insert into tpl_nst_km_period (id, adm_way_id, start_date, end_date) values (10, 1, '1970-01-01', "
          "'9999-12-31')",
          "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (10, 3, 0, 1200, 1200)",
          "update srv_way_change set date_comp = '2020-01-01 00:00:00'"})
        run(statement);
    // The last statement above set the time of each change record to this fixed date. A record
    // with a later time was written afterwards, so a count of 0 means that no way has been marked
    // since.
    const std::string changed = "select count(*) from srv_way_change where date_comp > '2020-01-01 00:00:00'";
    // Committed from the fixture reads the suite database. This one does the same for the scratch
    // database, over the connection already open.
    const auto committed = [&other](const std::string& query)
    {
        VIBTransaction reading;
        other.StartTransaction(reading);
        const std::vector<std::wstring> rows = ReadRows(other, reading, query);
        other.Rollback(reading);
        return rows;
    };
    VBrenkMainFrame& window = Open();
    {
        // Another program's change of a trigger not yet committed: the server refuses the bring-up, and the command
        // is not run but told why, for the last release's triggers would mark the way changed.
        VIBTransaction holding;
        // The altered trigger is left uncommitted while the command runs, which keeps the
        // trigger's definition locked against a change by the window's connection.
        other.StartTransaction(holding);
        other.ExecuteImmediate(holding, "alter trigger wc_tpl_nst_km position 10");
        VModalDialogRecorder boxes(wxID_OK);
        SendMenu(window, VBrenkMainFrame::IdClearNstKmCache);
        // Released before the checks, because a failed ASSERT leaves the test at once and would
        // skip a rollback placed after it.
        other.Rollback(holding);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u);
        const std::string told = Utf8(boxes.GetDialogs().front().message);
        EXPECT_NE(told.find("Триггеры учёта изменений путей прежнего выпуска"), std::string::npos) << told;
        EXPECT_NE(told.find("Команда не выполнена"), std::string::npos) << told;
        EXPECT_EQ(committed(changed), std::vector<std::wstring>{L"0"});
        // Clearing sets abs_start to null, so finding no null shows that the refused command did
        // not touch the cache.
        EXPECT_EQ(committed("select count(*) from tpl_nst_km where abs_start is null"),
                  std::vector<std::wstring>{L"0"});
    }
    // With the lock gone the same clearing runs without a box. The recomputation goes first, so
    // the clearing then has starts to remove, and after each command the count of marked ways has
    // to be still 0.
    for (const int command : {VBrenkMainFrame::IdRecalcNstKmCache, VBrenkMainFrame::IdClearNstKmCache})
    {
        SCOPED_TRACE(command);
        VModalDialogRecorder boxes(wxID_CANCEL);
        SendMenu(window, command);
        EXPECT_TRUE(boxes.GetDialogs().empty()) << Utf8(boxes.GetDialogs().front().message);
        EXPECT_EQ(committed(changed), std::vector<std::wstring>{L"0"});
    }
    // The scratch database is a local object and ends with the test body, before TearDown runs.
    // The window and the second connection are therefore closed here and not left to the fixture.
    VModalDialogRecorder boxes(wxID_NO);
    frame->Close(true);
    PumpEvents();
    other.Disconnect();
}

TEST_F(BrenkFrame, TheIndexStatisticsEndWithTheNoticesAndAFreshSharedTransaction)
{
    VBrenkMainFrame& window = Open();
    VModalDialogRecorder boxes(wxID_OK);
    SendMenu(window, VBrenkMainFrame::IdUpdateIndexStatistics);
    // The first box warns of the duration and the second reports the end, in this order. A failure
    // would change the number or the text of the boxes.
    ASSERT_EQ(boxes.GetDialogs().size(), 2u);
    EXPECT_EQ(Utf8(boxes.GetDialogs()[0].message), "Операция может занять продолжительное время.");
    EXPECT_EQ(Utf8(boxes.GetDialogs()[1].message), "Обновление статистики индексов завершено.");
    EXPECT_TRUE(window.GetSession().GetDatabase()->IsConnected());
    // The transaction is already started again when the command returns, so the next edit or
    // reload finds it in use as before.
    EXPECT_NE(window.GetSession().GetTransaction()->handle, 0u);
    EXPECT_EQ(CurrentUser(), VSuiteDatabase::Instance().Settings().user);
}

// A restore killed after it made its database left that database, half-restored, and its record: the editor's next
// start drops it and says so.
TEST_F(BrenkFrame, TheStartDropsTheDatabaseThatAKilledRestoreLeft)
{
    const auto settings = VSuiteDatabase::Instance().Settings();
    const std::string path = ScratchFilePath(settings, "прерванное восстановление.fdb");
    {
        // The record is made before the database, as in a restore, and is told of the database
        // after that is created. It then goes out of scope without being told of a finished
        // restore, which leaves the state of a killed one.
        VRestoreRecord record(settings.server, path);
        VIBDatabase made;
        made.CreateDatabase(settings.server.c_str(), path.c_str(), settings.user.c_str(), settings.password.c_str());
        // Disconnected so that this connection does not keep the database in use when the editor
        // tries to drop it.
        made.Disconnect();
        record.Created();
    }
    Open();
    // The result is taken before the cleaning. If the start did not drop the database, the test
    // drops it so that no file is left on the server, and reports the failure afterwards.
    const bool dropped = !std::filesystem::exists(path);
    if (!dropped)
        DropDatabaseFile(settings, path);
    EXPECT_TRUE(dropped);
    const std::string log = ProgramLogText();
    EXPECT_NE(log.find("Недовосстановленная БД удалена: " + path), std::string::npos) << log;
}

// A program of the suite in miniature for the tests of its end on a signal: started as every program starts
// (OpenProgramMainWindow), it puts itself into the state its argument names and says on its output, a line each, what
// happens to it, so that the test can send the signal at the right moment and read the order of the end.
//   operation: a command that runs an operation with a progress window until the operation is cancelled;
//   nested:    a dialog, over it a second one, over that a native message box;
//   operation in a dialog: a dialog's command runs an operation, which shows a native message box;
//   yield:     a command that lets the events run without a progress window;
//   database list: the list of databases with the editor of a new one over it;
//   context menu: a context menu of the main window;
//   context menu in a dialog: a context menu of a dialog;
//   overwrite question: a save dialog asked to save over a file that is there, its question of the toolkit's own up;
//   print dialog: the print dialog of a print command;
//   answered before shown: a message box and a dialog that a hook of the process registered before the program's end
//              answers in place of the user, so that the toolkit never shows them, the dialog kept;
//   answered, then shown: a dialog that such a hook answers, shown afterwards without a loop of its own;
//   operation over an answered dialog: an operation begun while that dialog is shown, which hides it and shows a
//              native message box;
//   held row:  an operation whose worker's request waits for a row that the test holds (the test database named by
//              TG_DB_SERVER, TG_DB_USER, TG_DB_PASSWORD and TG_PROBE_DATABASE), until the request returns;
//   held row on the GUI thread: the same request made by a command on the GUI thread, no event handled meanwhile;
//   held row, reconnect: the operation's worker, its request returned, connects again, as an import does to store its
//              summary after a lost connection, and changes the row once more;
//   start:     the program waits at the start of its main, before the toolkit starts, until a line comes on its input;
//   start, after the database client: the same wait, once the database client has set its signal handlers;
//   start, the client's connection: the wait once the database client has set its signal handlers, then a connection
//              to the test's database (as in "held row"), the program's window, and a request of the connection
//              after the window closed;
//   command:   a program without a window: its start (StartProgramWithoutWindow) after the wait at the start, then a
//              wait for a second line, after which it ends with code 0.

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/memconf.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/print.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/PlatformLocale.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/VWorkerThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "uilib/common/MainFrameInstance.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/VOpenBaseDialog.h"
#include "uilib/program/ProgramStart.h"
#include "uilib/program/VProgramTermination.h"

namespace
{
void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

template <typename Call> Call ToolkitCall(const char* name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_DEFAULT, name));
}

// Whether a window of the toolkit of the GTK type is on the screen.
bool ToolkitWindowShown(const char* typeName)
{
    struct List
    {
        void* data;
        List* next;
        List* prev;
    };
    const auto toplevels = ToolkitCall<List* (*)()>("gtk_window_list_toplevels");
    const auto freeList = ToolkitCall<void (*)(List*)>("g_list_free");
    const auto mapped = ToolkitCall<int (*)(void*)>("gtk_widget_get_mapped");
    const auto typeNameOf = ToolkitCall<const char* (*)(void*)>("g_type_name_from_instance");
    if (toplevels == nullptr || freeList == nullptr || mapped == nullptr || typeNameOf == nullptr)
        return false;
    List* windows = toplevels();
    bool shown = false;
    for (const List* item = windows; item != nullptr && !shown; item = item->next)
        shown = mapped(item->data) != 0 && std::strcmp(typeNameOf(item->data), typeName) == 0;
    freeList(windows);
    return shown;
}

// Says the line once a window of the toolkit of the type is on the screen: the toolkit shows its own dialogs inside
// its own loops, where the timer's events still come.
class VShownWatch : public wxTimer
{
public:
    VShownWatch(const char* typeName, std::string line) : typeName(typeName), line(std::move(line)) { Start(50); }
    void Notify() override
    {
        if (!ToolkitWindowShown(typeName))
            return;
        Stop();
        Say(line);
    }

private:
    const char* typeName;
    std::string line;
};

class VProbeFrame : public wxFrame
{
public:
    VProbeFrame() : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("Проба завершения")) { MainFrameInstance() = this; }
    ~VProbeFrame() override
    {
        MainFrameInstance() = nullptr;
        Say("frame closed");
    }
};

// A command's operation: it steps on until its progress window says cancel, for a minute at most; its window is shown
// once the operation has lasted showDelay.
void RunOperation(wxFrame& frame, std::chrono::milliseconds showDelay)
{
    const wxWeakRef<wxFrame> window(&frame);
    VProgressWindow::SetShowDelay(showDelay);
    VProgressWindow progress(1, L"Долгая операция", false);
    progress.SetRange(0, 1000);
    Say("operation running");
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    bool windowStayed = true;
    unsigned step = 0;
    while (!progress.IsCancelled() && std::chrono::steady_clock::now() < end)
    {
        progress.SetPosition(0, ++step % 1000);
        progress.Update();
        windowStayed = windowStayed && window != nullptr && !window->IsBeingDeleted();
    }
    Say(std::string(progress.IsCancelled() ? "operation cancelled" : "operation ran out") +
        (windowStayed ? ", the main window stayed" : ", the main window went"));
}

// The database the test names, on its server, as its service account.
void ConnectToTheProbeDatabase(VIBDatabase& database)
{
    SetServiceAdminAccount({std::getenv("TG_DB_USER"), std::getenv("TG_DB_PASSWORD")});
    database.Connect(std::getenv("TG_DB_SERVER"), std::getenv("TG_PROBE_DATABASE"), std::getenv("TG_DB_USER"),
                     std::getenv("TG_DB_PASSWORD"), VConnectLogging::Quiet);
}

// The change of the row the test holds, told as written or refused once the request returns.
void ChangeTheHeldRow(VIBDatabase& database)
{
    VIBTransaction transaction;
    try
    {
        database.StartTransaction(transaction);
        database.ExecuteImmediate(transaction, "update t set x = 2 where id = 1");
        database.Commit(transaction);
        Say("request written");
    }
    catch (...)
    {
        Say("request refused");
    }
}

// The connection made again after its request returned, and the change once more, told as the connection is
// refused or the change is.
void ReconnectAndChangeTheHeldRow(VIBDatabase& database)
{
    database.Disconnect();
    try
    {
        ConnectToTheProbeDatabase(database);
    }
    catch (...)
    {
        Say("reconnect refused");
        return;
    }
    Say("reconnected");
    ChangeTheHeldRow(database);
}

// An operation whose worker changes the row that the test holds (then, reconnecting, once more): the request waits
// until it returns, for a minute at most, the progress window shown meanwhile.
void RunHeldRow(bool reconnect)
{
    VIBDatabase database;
    ConnectToTheProbeDatabase(database);
    VProgressWindow progress(1, L"Запись строки", false);
    std::atomic<bool> returned{false};
    VWorkerThread worker;
    worker.Start(
        [&database, &returned, reconnect]
        {
            ChangeTheHeldRow(database);
            if (reconnect)
                ReconnectAndChangeTheHeldRow(database);
            returned = true;
        });
    Say("request sent");
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!returned && std::chrono::steady_clock::now() < end)
        progress.Update();
    Say(returned ? "request returned" : "request never returned");
    if (returned)
        database.Disconnect();
}

// A command that changes the row that the test holds on the GUI thread: no event is handled until the request returns.
void RunHeldRowOnTheGuiThread()
{
    VIBDatabase database;
    ConnectToTheProbeDatabase(database);
    Say("request sent");
    ChangeTheHeldRow(database);
    database.Disconnect();
}

// The list of databases, over it the editor of a new one, as the command that connects a database shows them.
void RunDatabaseList(wxFrame& frame)
{
    wxMemoryConfig config;
    VOpenBaseDialog list(&frame, true, &config);
    list.CallAfter(
        [&list]
        {
            list.CallAfter([] { Say("editor shown"); });
            wxCommandEvent fresh(wxEVT_BUTTON, wxID_NEW);
            list.OnNew(fresh);
            Say(std::string("editor returned") + (list.IsModal() ? ", list open" : ""));
        });
    const int answer = list.ShowModal();
    Say("list returned " + std::to_string(answer));
}

// A command that lets the events run without a progress window, until the program is asked to end and a while
// after.
void RunYields(wxFrame& frame)
{
    const wxWeakRef<wxFrame> window(&frame);
    Say("yielding");
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!VProgramTermination::Instance().IsRequested() && std::chrono::steady_clock::now() < end)
        wxSafeYield();
    for (int round = 0; round < 100; ++round)
        wxSafeYield();
    Say(std::string("yields returned") +
        (window != nullptr && !window->IsBeingDeleted() ? ", the main window stayed" : ", the main window went"));
}

// A dialog's command runs an operation that asks a question on its way.
void RunOperationInDialog(wxFrame& frame)
{
    wxDialog outer(&frame, wxID_ANY, wxString::FromUTF8("Внешний"));
    outer.CallAfter(
        [&outer]
        {
            VProgressWindow progress(1, L"Долгая операция", false);
            progress.Update();
            outer.CallAfter([] { Say("box shown"); });
            const int answer =
                wxMessageBox(wxString::FromUTF8("Продолжить?"), wxString::FromUTF8("Вопрос"), wxYES_NO, &outer);
            Say(std::string("box returned ") +
                (answer == wxYES  ? "yes"
                 : answer == wxNO ? "no"
                                  : "cancel") +
                (outer.IsModal() ? ", outer open" : ""));
            const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!progress.IsCancelled() && std::chrono::steady_clock::now() < end)
                progress.Update();
            Say(std::string(progress.IsCancelled() ? "operation cancelled" : "operation ran out") +
                (outer.IsModal() ? ", outer open" : ""));
        });
    const int answer = outer.ShowModal();
    Say("outer returned " + std::to_string(answer));
}

// The outer dialog opens the inner one from its own loop, the inner one the box from its own.
void RunNestedDialogs(wxFrame& frame)
{
    wxDialog outer(&frame, wxID_ANY, wxString::FromUTF8("Внешний"));
    outer.CallAfter(
        [&outer]
        {
            wxDialog inner(&outer, wxID_ANY, wxString::FromUTF8("Внутренний"));
            inner.CallAfter(
                [&inner]
                {
                    inner.CallAfter([] { Say("box shown"); });
                    const int answer =
                        wxMessageBox(wxString::FromUTF8("Вопрос"), wxString::FromUTF8("Окно"), wxYES_NO, &inner);
                    const char* said = answer == wxYES ? "yes" : answer == wxNO ? "no" : "cancel";
                    Say(std::string("box returned ") + said + (inner.IsModal() ? ", inner open" : ""));
                });
            const int answer = inner.ShowModal();
            Say("inner returned " + std::to_string(answer) + (outer.IsModal() ? ", outer open" : ""));
        });
    const int answer = outer.ShowModal();
    Say("outer returned " + std::to_string(answer));
}

// A context menu of the window, as a right click opens one: the toolkit runs the events inside the call, and the menu
// says it is shown once it is on the screen. The menu takes the pointer and the keyboard of the display; while another
// program on the shared test display holds them (a menu of its own), the toolkit does not show it and the call returns
// at once, so it is shown again until the display lets it take them, within the tests' wait.
void PopUpUntilShown(wxWindow& window)
{
    wxMenu menu;
    menu.Append(wxID_ANY, wxString::FromUTF8("Пункт"));
    menu.Bind(wxEVT_MENU_OPEN, [](wxMenuEvent&) { Say("menu shown"); });
    if (!WaitFor([&] { return window.PopupMenu(&menu); }, std::chrono::minutes(1), std::chrono::milliseconds(10)))
        Say("menu never shown");
    Say("menu returned");
}

// The save dialog of a file that is there, accepted as the save button accepts it: the chooser asks its overwrite
// question in a dialog of its own.
void RunOverwriteQuestion(wxFrame& frame)
{
    const std::filesystem::path folder = TemporaryScratchPath("Проба «замены» ");
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "Отчёт 1.txt";
    std::ofstream(file) << "есть\n";
    wxFileDialog chooser(&frame, wxString::FromUTF8("Сохранить"), wxString::FromUTF8(folder.string()),
                         wxString::FromUTF8(file.filename().string()), "*.txt", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    VShownWatch watch("GtkMessageDialog", "question shown");
    chooser.CallAfter(
        [&chooser]
        {
            constexpr int GtkResponseAccept = -3;
            if (const auto respond = ToolkitCall<void (*)(void*, int)>("gtk_dialog_response"))
                respond(chooser.GetHandle(), GtkResponseAccept);
        });
    const int answer = chooser.ShowModal();
    Say("chooser returned " + std::to_string(answer));
    std::filesystem::remove_all(folder);
}

// A page to print, which nothing prints.
class VProbePrintout : public wxPrintout
{
public:
    VProbePrintout() : wxPrintout(wxString::FromUTF8("Проба")) {}
    bool HasPage(int page) override { return page == 1; }
    bool OnPrintPage(int) override { return true; }
};

// The print command of a window: the print dialog first.
void RunPrintDialog(wxFrame& frame)
{
    VShownWatch watch("GtkPrintUnixDialog", "print dialog shown");
    VProbePrintout printout;
    wxPrinter printer;
    const bool printed = printer.Print(&frame, &printout, true);
    Say(std::string("print returned ") + (printed                                            ? "printed"
                                          : wxPrinter::GetLastError() == wxPRINTER_CANCELLED ? "cancelled"
                                                                                             : "error"));
}

// The title of the dialogs that VAnswerBeforeShowing answers.
const char* const AnsweredBeforeShown = "Ответ без окна";

// A hook of the process registered before the program's end, as a test's or a tool's: it answers the dialogs of its
// title itself, and the toolkit tells no hook their end.
class VAnswerBeforeShowing : public wxModalDialogHook
{
public:
    VAnswerBeforeShowing() { Register(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        return dialog->GetTitle() == wxString::FromUTF8(AnsweredBeforeShown) ? wxID_OK : wxID_NONE;
    }
};

// A message box and a dialog that the hook answers; the dialog stays until the main window goes.
void RunDialogsAnsweredBeforeShown(wxFrame& frame)
{
    wxMessageBox(wxString::FromUTF8("Вопрос"), wxString::FromUTF8(AnsweredBeforeShown), wxYES_NO, &frame);
    auto* kept = new wxDialog(&frame, wxID_ANY, wxString::FromUTF8(AnsweredBeforeShown));
    kept->ShowModal();
    Say("answered before shown");
}

// A dialog that the hook answers, shown afterwards without a loop of its own, as a window that stays beside the main
// window.
void RunAnsweredThenShown(wxFrame& frame)
{
    auto* kept = new wxDialog(&frame, wxID_ANY, wxString::FromUTF8(AnsweredBeforeShown));
    kept->ShowModal();
    kept->Show();
    Say("answered, then shown");
}

// An operation begun while such a dialog is on the screen, which hides the dialog and asks a question on its way.
void RunOperationOverAnsweredDialog(wxFrame& frame)
{
    auto* kept = new wxDialog(&frame, wxID_ANY, wxString::FromUTF8(AnsweredBeforeShown));
    kept->ShowModal();
    kept->Show();
    VProgressWindow progress(1, L"Долгая операция", false);
    progress.Update();
    kept->Hide();
    frame.CallAfter([] { Say("box shown"); });
    const int answer = wxMessageBox(wxString::FromUTF8("Продолжить?"), wxString::FromUTF8("Вопрос"), wxYES_NO, &frame);
    Say(std::string("box returned ") + (answer == wxYES ? "yes" : answer == wxNO ? "no" : "cancel"));
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!progress.IsCancelled() && std::chrono::steady_clock::now() < end)
        progress.Update();
    Say(progress.IsCancelled() ? "operation cancelled" : "operation ran out");
}

// A context menu of a dialog, as a right click in it opens one: the menu runs the events inside the dialog's loop.
void RunContextMenuInDialog(wxFrame& frame)
{
    wxDialog dialog(&frame, wxID_ANY, wxString::FromUTF8("Окно с меню"));
    dialog.CallAfter([&dialog] { PopUpUntilShown(dialog); });
    const int answer = dialog.ShowModal();
    Say("dialog returned " + std::to_string(answer));
}

class VProbeApp : public wxApp
{
public:
    bool OnInit() override
    {
        const std::string scenario = argc > 1 ? std::string(argv[1].utf8_str()) : std::string();
        if (scenario == "answered before shown" || scenario == "answered, then shown" ||
            scenario == "operation over an answered dialog")
            earlierHook = std::make_unique<VAnswerBeforeShowing>();
        wxFrame* frame = OpenProgramMainWindow(*this, [] { return new VProbeFrame; });
        CallAfter(
            [frame, scenario]
            {
                if (scenario == "operation")
                    RunOperation(*frame, std::chrono::milliseconds::zero());
                else if (scenario == "operation before its window")
                    RunOperation(*frame, std::chrono::hours(1));
                else if (scenario == "nested")
                    RunNestedDialogs(*frame);
                else if (scenario == "operation in a dialog")
                    RunOperationInDialog(*frame);
                else if (scenario == "yield")
                    RunYields(*frame);
                else if (scenario == "database list")
                    RunDatabaseList(*frame);
                else if (scenario == "context menu")
                    PopUpUntilShown(*frame);
                else if (scenario == "overwrite question")
                    RunOverwriteQuestion(*frame);
                else if (scenario == "print dialog")
                    RunPrintDialog(*frame);
                else if (scenario == "answered before shown")
                    RunDialogsAnsweredBeforeShown(*frame);
                else if (scenario == "answered, then shown")
                    RunAnsweredThenShown(*frame);
                else if (scenario == "operation over an answered dialog")
                    RunOperationOverAnsweredDialog(*frame);
                else if (scenario == "context menu in a dialog")
                    RunContextMenuInDialog(*frame);
                else if (scenario == "held row")
                    RunHeldRow(false);
                else if (scenario == "held row, reconnect")
                    RunHeldRow(true);
                else if (scenario == "held row on the GUI thread")
                    RunHeldRowOnTheGuiThread();
            });
        return true;
    }

private:
    std::unique_ptr<VAnswerBeforeShowing> earlierHook;
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(VProbeApp);

namespace
{
void AwaitLine()
{
    std::string line;
    std::getline(std::cin, line);
}

// A signal that came at the start leaves the program's connections to it.
int RunWithTheClientsConnection(int argc, char** argv)
{
    // The user's locale, in which the client takes the database's Cyrillic path.
    platform::UseUserLocale();
    PrepareDatabaseClient();
    Say("waiting at the start");
    AwaitLine();
    VIBDatabase database;
    try
    {
        ConnectToTheProbeDatabase(database);
        Say("connected");
    }
    catch (...)
    {
        Say("connection refused: " + WStringToString(CurrentErrorText(VErrorText::FullText)));
        return 1;
    }
    const int code = wxEntry(argc, argv);
    try
    {
        VIBTransaction transaction;
        database.StartTransaction(transaction);
        database.Commit(transaction);
        Say("the connection serves");
    }
    catch (...)
    {
        Say("the connection ended");
    }
    return code;
}

int RunCommand()
{
    Say("waiting at the start");
    AwaitLine();
    StartProgramWithoutWindow();
    Say("started without a window");
    AwaitLine();
    Say("command done");
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    PrepareProgramEnvironment();
    const std::string scenario = argc > 1 ? argv[1] : "";
    if (scenario == "command")
        return RunCommand();
    if (scenario == "start, the client's connection")
        return RunWithTheClientsConnection(argc, argv);
    if (scenario.starts_with("start"))
    {
        if (scenario == "start, after the database client")
            PrepareDatabaseClient();
        Say("waiting at the start");
        AwaitLine();
    }
    return wxEntry(argc, argv);
}

// A program of the suite in miniature for the tests of its end on a signal: started as every program starts
// (OpenProgramMainWindow), it puts itself into the state its argument names and says on its output, a line each, what
// happens to it, so that the test can send the signal at the right moment and read the order of the end.
//   operation: a command that runs an operation with a progress window until the operation is cancelled;
//   nested:    a dialog, over it a second one, over that a native message box;
//   operation in a dialog: a dialog's command runs an operation, which shows a native message box;
//   yield:     a command that lets the events run without a progress window;
//   database list: the list of databases with the editor of a new one over it;
//   context menu: a context menu of the main window.

#include <chrono>
#include <cstdio>
#include <string>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/memconf.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/weakref.h>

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

// A command's operation: it steps on until its progress window says cancel, for a minute at most.
void RunOperation(wxFrame& frame)
{
    const wxWeakRef<wxFrame> window(&frame);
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

// A context menu of the main window, as a right click opens one: the toolkit runs the events inside the call.
void RunContextMenu(wxFrame& frame)
{
    wxMenu menu;
    menu.Append(wxID_ANY, wxString::FromUTF8("Пункт"));
    frame.CallAfter([] { Say("menu shown"); });
    frame.PopupMenu(&menu);
    Say("menu returned");
}

class VProbeApp : public wxApp
{
public:
    bool OnInit() override
    {
        const std::string scenario = argc > 1 ? std::string(argv[1].utf8_str()) : std::string();
        wxFrame* frame = OpenProgramMainWindow(*this, [] { return new VProbeFrame; });
        CallAfter(
            [frame, scenario]
            {
                if (scenario == "operation")
                    RunOperation(*frame);
                else if (scenario == "nested")
                    RunNestedDialogs(*frame);
                else if (scenario == "operation in a dialog")
                    RunOperationInDialog(*frame);
                else if (scenario == "yield")
                    RunYields(*frame);
                else if (scenario == "database list")
                    RunDatabaseList(*frame);
                else if (scenario == "context menu")
                    RunContextMenu(*frame);
            });
        return true;
    }
};
} // namespace

wxIMPLEMENT_APP(VProbeApp);

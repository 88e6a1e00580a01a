#include "uilib/program/VProgramTermination.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <signal.h>
#include <string>
#include <utility>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>

#include "baselib/log/VProgramLog.h"
#include "uilib/program/ToolkitCall.h"
#include "uilib/program/VSignalRequestBound.h"

namespace
{
// How long after the signal the program's work may still wait in a request before the connections are aborted.
constexpr std::chrono::seconds kRequestBoundAtTheEnd(5);

// The signal that came before the program took the signals, 0 while none came.
volatile std::sig_atomic_t signalBeforeTaken = 0;

void NoteSignalBeforeTaken(int signal)
{
    signalBeforeTaken = signal;
}

// Whether the window of the toolkit is a GTK dialog.
bool IsGtkDialog(void* window)
{
    using TypeOf = unsigned long (*)();
    using IsA = int (*)(void* instance, unsigned long type);
    const auto dialogType = ToolkitCall<TypeOf>("gtk_dialog_get_type");
    const auto isA = ToolkitCall<IsA>("g_type_check_instance_is_a");
    return window != nullptr && dialogType != nullptr && isA != nullptr && isA(window, dialogType()) != 0;
}

// Whether the window of the toolkit is on the screen: a native message box, which is no shown window of the
// toolkit's own classes, while its dialog loop runs.
bool IsMapped(void* window)
{
    using Flag = int (*)(void* widget);
    const auto mapped = ToolkitCall<Flag>("gtk_widget_get_mapped");
    return window != nullptr && mapped != nullptr && mapped(window) != 0;
}

// A GTK dialog (a native message box of the toolkit, a dialog of the toolkit's own) runs the dialog loop of GTK, not
// a modal loop of the suite: it ends on a response, here the one of its cancel button. A dialog of the toolkit that
// is no GTK dialog (the print dialog's wrapper) ends with the GTK dialog it shows.
void RespondCancel(void* window)
{
    using Response = void (*)(void* gtkDialog, int response);
    constexpr int GtkResponseCancel = -6;
    if (const auto respond = ToolkitCall<Response>("gtk_dialog_response"); respond != nullptr && IsGtkDialog(window))
        respond(window, GtkResponseCancel);
}

// A context menu shown by a command, of the main window or of a dialog, runs the events inside the call that shows it,
// holding the pointer's grab, so that it lies above every dialog and operation: it is cancelled as the Escape key
// cancels it, and the call returns with no item chosen; the menu's unmapping calls the handler.
bool CancelContextMenu(void (*unmapped)(void* menu, void* data))
{
    using Widget = void* (*)();
    using TypeOf = unsigned long (*)();
    using IsA = int (*)(void* instance, unsigned long type);
    using Cancel = void (*)(void* menuShell);
    using Connect = unsigned long (*)(void* instance, const char* signal, void (*handler)(void*, void*), void* data,
                                      void* destroyData, int flags);
    const auto grabbed = ToolkitCall<Widget>("gtk_grab_get_current");
    const auto menuShellType = ToolkitCall<TypeOf>("gtk_menu_shell_get_type");
    const auto isA = ToolkitCall<IsA>("g_type_check_instance_is_a");
    const auto cancel = ToolkitCall<Cancel>("gtk_menu_shell_cancel");
    const auto connect = ToolkitCall<Connect>("g_signal_connect_data");
    if (grabbed == nullptr || menuShellType == nullptr || isA == nullptr || cancel == nullptr || connect == nullptr)
        return false;
    void* menu = grabbed();
    if (menu == nullptr || isA(menu, menuShellType()) == 0)
        return false;
    connect(menu, "unmap", unmapped, nullptr, nullptr, 0);
    cancel(menu);
    return true;
}

// Whether the dialog runs a loop of its own: a modal loop of the toolkit's classes, or the dialog loop of a GTK dialog.
bool RunsItsLoop(const wxDialog& dialog)
{
    return dialog.IsModal() || IsGtkDialog(dialog.GetHandle());
}

// Whether the events handled now run inside a call of an event handled before them (a context menu, a native
// dialog): the main loop dispatches at depth one.
bool DispatchIsNested()
{
    using Depth = int (*)();
    const auto depth = ToolkitCall<Depth>("g_main_depth");
    return depth != nullptr && depth() > 1;
}

// A list of the toolkit's library, as its calls hand one over.
struct VToolkitList
{
    void* data;
    VToolkitList* next;
    VToolkitList* prev;
};

// The modal dialogs of the toolkit's own that are on the screen and are none of the dialogs given (the suite's,
// answered through their own loops): the file chooser's overwrite question, the print dialog of a print command. Each
// runs the dialog loop of GTK inside the call that shows it, with nothing of the suite above it; none when the toolkit
// lacks the calls.
template <typename Noted> std::vector<void*> ToolkitDialogs(const std::vector<Noted>& known)
{
    using List = VToolkitList* (*)();
    using Free = void (*)(VToolkitList * list);
    using Flag = int (*)(void* widget);
    const auto toplevels = ToolkitCall<List>("gtk_window_list_toplevels");
    const auto freeList = ToolkitCall<Free>("g_list_free");
    const auto mapped = ToolkitCall<Flag>("gtk_widget_get_mapped");
    const auto modal = ToolkitCall<Flag>("gtk_window_get_modal");
    std::vector<void*> dialogs;
    if (toplevels == nullptr || freeList == nullptr || mapped == nullptr || modal == nullptr)
        return dialogs;
    VToolkitList* windows = toplevels();
    for (const VToolkitList* item = windows; item != nullptr; item = item->next)
    {
        void* window = item->data;
        const bool ours = std::any_of(known.begin(), known.end(),
                                      [window](const Noted& noted) { return noted.dialog->GetHandle() == window; });
        if (!ours && IsGtkDialog(window) && mapped(window) != 0 && modal(window) != 0)
            dialogs.push_back(window);
    }
    freeList(windows);
    return dialogs;
}

// Of the dialogs, the innermost: the one that no other is transient for (a question over its chooser).
void* InnermostOf(const std::vector<void*>& dialogs)
{
    using Parent = void* (*)(void* window);
    const auto transientFor = ToolkitCall<Parent>("gtk_window_get_transient_for");
    for (void* dialog : dialogs)
        if (std::none_of(dialogs.begin(), dialogs.end(),
                         [&](void* other) { return transientFor != nullptr && transientFor(other) == dialog; }))
            return dialog;
    return dialogs.empty() ? nullptr : dialogs.back();
}

// The programs' exit command: a close that no window refuses.
void CloseTopWindow()
{
    if (wxTheApp == nullptr)
        return;
    if (wxWindow* top = wxTheApp->GetTopWindow())
        top->Close(true);
}
} // namespace

VProgramTermination& VProgramTermination::Instance()
{
    static VProgramTermination termination;
    return termination;
}

VProgramTermination::VProgramTermination() : close(CloseTopWindow)
{
    Register();
}

VProgramTermination::~VProgramTermination()
{
    Unregister();
}

void VProgramTermination::NoteSignalsUntilTaken()
{
    // The database client, when it sets its own handlers, calls the one it finds there too.
    struct sigaction action = {};
    action.sa_handler = &NoteSignalBeforeTaken;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

void VProgramTermination::LeaveSignalsToTheSystem()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT})
        ::sigaction(signal, &action, nullptr);
    if (const int early = signalBeforeTaken; early != 0)
    {
        signalBeforeTaken = 0;
        ::raise(early);
    }
}

void VProgramTermination::Take(std::function<void()> newClose)
{
    if (newClose)
        close = std::move(newClose);
    for (int signal : {SIGTERM, SIGINT})
        wxTheApp->SetSignalHandler(signal, &VProgramTermination::OnSignal);
    // One that came before is seen only after the application's handling is set, so that none falls between.
    if (const int early = signalBeforeTaken; early != 0)
    {
        signalBeforeTaken = 0;
        OnSignal(early);
    }
    // Work that waits in a request that is never answered (a row another program holds, a connection the server
    // ended while it waited for a row), on a worker or on the GUI thread, would keep the program from its end: once
    // the bound after the signal has passed, every connection is aborted, and that work ends as on a lost connection,
    // its transaction rolled back.
    ArmSignalRequestBound(kRequestBoundAtTheEnd);
}

void VProgramTermination::OnSignal(int signal)
{
    GetProgramLog().Write(VLogRecord(L"Завершение работы по сигналу " + std::to_wstring(signal), LogLevelInfo));
    Instance().Request();
}

void VProgramTermination::WindowBuilt()
{
    built = true;
    if (requested)
        ProceedLater();
}

void VProgramTermination::Request()
{
    if (requested)
        return;
    requested = true;
    ProceedLater();
}

void VProgramTermination::ProceedLater()
{
    if (stepQueued || wxTheApp == nullptr)
        return;
    stepQueued = true;
    wxTheApp->CallAfter(
        [this]
        {
            stepQueued = false;
            Proceed();
        });
}

void VProgramTermination::Proceed()
{
    if (!requested || closed || CancelContextMenu(&VProgramTermination::OnContextMenuUnmapped) ||
        EndInnermostDialog() || OperationRuns())
        return;
    // WindowBuilt takes the end on.
    if (!built)
        return;
    closed = true;
    close();
}

void VProgramTermination::ForgetDialogsNotShown()
{
    // The one cancelled last is still on its way out.
    const auto notShown = [this](const VNoted& noted)
    {
        const wxDialog* dialog = noted.dialog;
        return dialog == nullptr || (dialog != ending && !dialog->IsShown() && !IsMapped(dialog->GetHandle()));
    };
    std::erase_if(open, notShown);
}

bool VProgramTermination::EndInnermostDialog()
{
    ForgetDialogsNotShown();
    // A dialog of the toolkit's own lies above every dialog of the suite and every operation: the call that shows it
    // returns only once it is answered.
    if (EndToolkitDialog())
        return true;
    const std::size_t under = operations.empty() ? 0 : operations.back()->under;
    // One that another hook answered and that was shown afterwards without a loop of its own runs nothing that the
    // end could wait for.
    const auto above = [this, under] { return !open.empty() && open.back().before >= under; };
    while (above() && open.back().dialog != ending && !RunsItsLoop(*open.back().dialog))
        open.pop_back();
    if (!above())
        return false;
    // Its return (Exit) takes the end on; one already cancelled is still on its way out.
    if (open.back().dialog != ending)
    {
        ending = open.back().dialog;
        if (ending->IsModal())
            ending->EndModal(wxID_CANCEL);
        else
            RespondCancel(ending->GetHandle());
    }
    return true;
}

bool VProgramTermination::EndToolkitDialog()
{
    const std::vector<void*> dialogs = ToolkitDialogs(open);
    if (dialogs.empty())
    {
        answered = nullptr;
        return false;
    }
    // One answered is still on its way out: its unmapping takes the end on.
    if (std::find(dialogs.begin(), dialogs.end(), answered) != dialogs.end())
        return true;
    using Connect = unsigned long (*)(void* instance, const char* signal, void (*handler)(void*, void*), void* data,
                                      void* destroyData, int flags);
    const auto connect = ToolkitCall<Connect>("g_signal_connect_data");
    if (connect == nullptr)
        return false;
    answered = InnermostOf(dialogs);
    connect(answered, "unmap", &VProgramTermination::OnToolkitDialogUnmapped, nullptr, nullptr, 0);
    RespondCancel(answered);
    return true;
}

void VProgramTermination::OnToolkitDialogUnmapped(void* dialog, void*)
{
    VProgramTermination& termination = Instance();
    if (dialog == termination.answered)
        termination.answered = nullptr;
    termination.ProceedLater();
}

void VProgramTermination::OnContextMenuUnmapped(void*, void*)
{
    Instance().ProceedLater();
}

bool VProgramTermination::OperationRuns()
{
    // The operation stops at its next cancel point, and its end takes the end on.
    if (!operations.empty())
        return true;
    if (!EventsRunBelow())
        return false;
    if (!idleAwaited)
    {
        idleAwaited = true;
        wxTheApp->Bind(wxEVT_IDLE, &VProgramTermination::OnIdle, this);
    }
    return true;
}

bool VProgramTermination::EventsRunBelow()
{
    // Events handled inside a yield or a context menu have callers below them on the stack.
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    return (loop != nullptr && loop->IsYielding()) || DispatchIsNested();
}

void VProgramTermination::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // A step queued from here would wake the loop at once for another idle time: the wait stays until the next
    // idle time that comes of itself, so that a call that keeps the events running costs no time while nothing
    // happens.
    if (EventsRunBelow())
        return;
    wxTheApp->Unbind(wxEVT_IDLE, &VProgramTermination::OnIdle, this);
    idleAwaited = false;
    ProceedLater();
}

int VProgramTermination::Enter(wxDialog* dialog)
{
    if (requested)
        return wxID_CANCEL;
    ForgetDialogsNotShown();
    open.push_back({dialog, noted++});
    return wxID_NONE;
}

void VProgramTermination::Exit(wxDialog* dialog)
{
    std::erase_if(open, [dialog](const VNoted& entered) { return entered.dialog == dialog; });
    if (dialog == ending)
        ending = nullptr;
    if (requested)
        ProceedLater();
}

VProgramTermination::VOperation::VOperation()
{
    VProgramTermination& termination = Instance();
    under = termination.noted;
    termination.operations.push_back(this);
}

VProgramTermination::VOperation::~VOperation()
{
    VProgramTermination& termination = Instance();
    termination.operations.erase(std::remove(termination.operations.begin(), termination.operations.end(), this),
                                 termination.operations.end());
    if (termination.requested)
        termination.ProceedLater();
}

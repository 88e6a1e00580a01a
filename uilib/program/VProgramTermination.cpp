#include "uilib/program/VProgramTermination.h"

#include <dlfcn.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <utility>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>

#include "baselib/log/VProgramLog.h"

namespace
{
// A native message box of the toolkit runs the dialog loop of GTK, not a modal loop of its own: it ends on a
// response of its GTK dialog. The call is looked up in the GTK library that the toolkit has loaded.
void CancelNativeDialog(wxDialog& dialog)
{
    using Response = void (*)(void* gtkDialog, int response);
    constexpr int GtkResponseCancel = -6;
    if (auto* respond = reinterpret_cast<Response>(::dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
        respond != nullptr && dialog.GetHandle() != nullptr)
        respond(dialog.GetHandle(), GtkResponseCancel);
}

// The toolkit's calls looked up as above: a null one is a toolkit without them.
template <typename Call> Call ToolkitCall(const char* name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_DEFAULT, name));
}

// A context menu shown by a command runs the events inside the call that shows it, holding the pointer's grab: it is
// cancelled as the Escape key cancels it, and the call returns with no item chosen.
bool CancelContextMenu()
{
    using Widget = void* (*)();
    using TypeOf = unsigned long (*)();
    using IsA = int (*)(void* instance, unsigned long type);
    using Cancel = void (*)(void* menuShell);
    const auto grabbed = ToolkitCall<Widget>("gtk_grab_get_current");
    const auto menuShellType = ToolkitCall<TypeOf>("gtk_menu_shell_get_type");
    const auto isA = ToolkitCall<IsA>("g_type_check_instance_is_a");
    const auto cancel = ToolkitCall<Cancel>("gtk_menu_shell_cancel");
    if (grabbed == nullptr || menuShellType == nullptr || isA == nullptr || cancel == nullptr)
        return false;
    void* menu = grabbed();
    if (menu == nullptr || isA(menu, menuShellType()) == 0)
        return false;
    cancel(menu);
    return true;
}

// Whether the events handled now run inside a call of an event handled before them (a context menu, a native
// dialog): the main loop dispatches at depth one.
bool DispatchIsNested()
{
    using Depth = int (*)();
    const auto depth = ToolkitCall<Depth>("g_main_depth");
    return depth != nullptr && depth() > 1;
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

void VProgramTermination::Take(std::function<void()> newClose)
{
    if (newClose)
        close = std::move(newClose);
    for (int signal : {SIGTERM, SIGINT})
        wxTheApp->SetSignalHandler(signal, &VProgramTermination::OnSignal);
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
    if (!requested || closed || EndInnermostDialog() || OperationRuns())
        return;
    // WindowBuilt takes the end on.
    if (!built)
        return;
    closed = true;
    close();
}

bool VProgramTermination::EndInnermostDialog()
{
    const std::size_t under = operations.empty() ? 0 : operations.back()->under;
    if (open.size() <= under)
        return false;
    // Its return (Exit) takes the end on; one already cancelled is still on its way out.
    if (open.back() != ending)
    {
        ending = open.back();
        if (ending->IsModal())
            ending->EndModal(wxID_CANCEL);
        else
            CancelNativeDialog(*ending);
    }
    return true;
}

bool VProgramTermination::OperationRuns()
{
    // The operation stops at its next cancel point, and its end takes the end on.
    if (!operations.empty())
        return true;
    CancelContextMenu();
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
    open.push_back(dialog);
    return wxID_NONE;
}

void VProgramTermination::Exit(wxDialog* dialog)
{
    open.erase(std::remove(open.begin(), open.end(), dialog), open.end());
    if (dialog == ending)
        ending = nullptr;
    if (requested)
        ProceedLater();
}

VProgramTermination::VOperation::VOperation() : under(Instance().open.size())
{
    Instance().operations.push_back(this);
}

VProgramTermination::VOperation::~VOperation()
{
    VProgramTermination& termination = Instance();
    termination.operations.erase(std::remove(termination.operations.begin(), termination.operations.end(), this),
                                 termination.operations.end());
    if (termination.requested)
        termination.ProceedLater();
}

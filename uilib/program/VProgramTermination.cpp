#include "uilib/program/VProgramTermination.h"

#include <dlfcn.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <utility>

#include <wx/app.h>
#include <wx/dialog.h>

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
        wxTheApp->CallAfter(close);
}

void VProgramTermination::Request()
{
    if (requested)
        return;
    requested = true;
    for (wxDialog* dialog : std::vector<wxDialog*>(open))
    {
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
        else
            CancelNativeDialog(*dialog);
    }
    if (built)
        wxTheApp->CallAfter(close);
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
}

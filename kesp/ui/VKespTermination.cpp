#include "kesp/ui/VKespTermination.h"

#include <dlfcn.h>

#include <algorithm>
#include <csignal>
#include <string>

#include <wx/app.h>
#include <wx/dialog.h>

#include "baselib/log/VProgramLog.h"

namespace
{
VKespTermination* installed = nullptr;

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
} // namespace

VKespTermination::VKespTermination(std::function<void()> close) : close(std::move(close))
{
    Register();
}

VKespTermination::~VKespTermination()
{
    Unregister();
    if (installed == this)
        installed = nullptr;
}

void VKespTermination::Install()
{
    installed = this;
    for (int signal : {SIGTERM, SIGINT})
        wxTheApp->SetSignalHandler(signal, &VKespTermination::OnSignal);
}

void VKespTermination::TakeBack()
{
    if (installed != nullptr)
        installed->Install();
}

void VKespTermination::OnSignal(int signal)
{
    if (installed == nullptr)
        return;
    GetProgramLog().Write(VLogRecord(L"Завершение работы по сигналу " + std::to_wstring(signal), LogLevelInfo));
    installed->Request();
}

void VKespTermination::WindowBuilt()
{
    built = true;
    // The database client takes the two signals for itself at its first connection, which the window has made
    // by now, and would shut every connection down before the window ends with its own: they are taken back.
    Install();
    if (requested)
        wxTheApp->CallAfter(close);
}

void VKespTermination::Request()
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

int VKespTermination::Enter(wxDialog* dialog)
{
    if (requested)
        return wxID_CANCEL;
    open.push_back(dialog);
    return wxID_NONE;
}

void VKespTermination::Exit(wxDialog* dialog)
{
    open.erase(std::remove(open.begin(), open.end(), dialog), open.end());
}

// The settings commands of the main window: each option set edited in its dialog over the frame.

#include <wx/fswatcher.h>

#include "admin/mainframe/VAdminMainFrame.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "uilib/dialogs/VOptionsDialog.h"

namespace
{
// While it lives the watcher's events go to the watcher itself; then to the frame again, on every way out.
class VWatcherDetached
{
public:
    VWatcherDetached(wxFileSystemWatcher* watcher, wxEvtHandler* frame) : watcher(watcher), frame(frame)
    {
        if (watcher != nullptr)
            watcher->SetOwner(watcher);
    }
    ~VWatcherDetached()
    {
        if (watcher != nullptr)
            watcher->SetOwner(frame);
    }
    VWatcherDetached(const VWatcherDetached&) = delete;
    VWatcherDetached& operator=(const VWatcherDetached&) = delete;

private:
    wxFileSystemWatcher* watcher;
    wxEvtHandler* frame;
};
} // namespace

void VAdminMainFrame::EditOptions(VOptionSet& options, const std::wstring& title)
{
    const VWatcherDetached detached(optionsWatcher.get(), this);
    VOptionsDialog dialog(this, title, options);
    dialog.ShowModal();
}

void VAdminMainFrame::OnCalcOptions(wxCommandEvent&)
{
    EditOptions(VCalcOptions::Instance(), L"Настройка методов расчета");
}

void VAdminMainFrame::OnDetectOptions(wxCommandEvent&)
{
    EditOptions(VDetectOptions::Instance(), L"Настройка расшифровки");
}

void VAdminMainFrame::OnExportOptions(wxCommandEvent&)
{
    EditOptions(VExportOptions::Instance(), L"Настройка экспорта в ЕКАСУИ");
}

void VAdminMainFrame::OnReportOptions(wxCommandEvent&)
{
    EditOptions(VBuildReportOptions::Instance(), L"Настройка отчетных форм");
}

/*
 * Keeps the four option sets in step with their files: loads them at construction, reloads them
 * when something in the settings folder is modified, and opens each in a modal dialog. The
 * constructor has to run before the other methods, since they reach the sets through Instance().
 * The watcher is made later by StartWatcher, and editing works without it.
 */
#include "repair/ui/VRepairOptions.h"

#include <wx/fswatcher.h>
#include <wx/window.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/WriteLog.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "calclib/options/VOptionSet.h"
#include "uilib/dialogs/VOptionsDialog.h"

namespace
{
// While it lives the watcher's events go to the watcher itself; then to the frame again, on every way out.
class VWatcherDetached
{
public:
    VWatcherDetached(wxFileSystemWatcher* watcher, wxEvtHandler* frame) : watcher(watcher), frame(frame)
    {
        // Null until StartWatcher has run; there is then nothing to redirect.
        if (watcher != nullptr)
            watcher->SetOwner(watcher);
    }
    ~VWatcherDetached()
    {
        if (watcher != nullptr)
            watcher->SetOwner(frame);
    }
    // A copy would hand the events back to the frame as soon as it died, while the original still
    // lived.
    VWatcherDetached(const VWatcherDetached&) = delete;
    VWatcherDetached& operator=(const VWatcherDetached&) = delete;

private:
    // Not owned: both objects must outlive the guard.
    wxFileSystemWatcher* watcher;
    wxEvtHandler* frame;
};
} // namespace

VRepairOptions::VRepairOptions(wxWindow& frame) : frame(frame)
{
    InstallOptionSingleton<VCalcOptions>(GetOptionFilePath(L".calcoptions"));
    InstallOptionSingleton<VDetectOptions>(GetOptionFilePath(L".detectoptions"));
    InstallOptionSingleton<VBuildReportOptions>(GetOptionFilePath(L".reportoptions"));
    InstallOptionSingleton<VExportOptions>(GetOptionFilePath(L".exportoptions"));
}

VRepairOptions::~VRepairOptions() = default;

void VRepairOptions::StartWatcher()
{
    // A second call keeps the watcher that already runs.
    if (watcher)
        return;
    watcher = std::make_unique<wxFileSystemWatcher>();
    watcher->SetOwner(&frame);
    // DirName makes the whole path a folder; otherwise its last part would be taken for a file
    // name.
    watcher->Add(wxFileName::DirName(VDirectory::Instance().GetConfigDir().GetFullName()), wxFSW_EVENT_MODIFY);
}

void VRepairOptions::OnFileChanged(wxFileSystemWatcherEvent& event)
{
    WriteLog(LogLevelDebug, event.ToString().ToStdWstring());
    // The event's path is not looked at: whichever file changed, all four sets are read again.
    VCalcOptions::Instance().LoadFile(GetOptionFilePath(L".calcoptions"));
    VDetectOptions::Instance().LoadFile(GetOptionFilePath(L".detectoptions"));
    VBuildReportOptions::Instance().LoadFile(GetOptionFilePath(L".reportoptions"));
    VExportOptions::Instance().LoadFile(GetOptionFilePath(L".exportoptions"));
}

void VRepairOptions::Edit(VOptionSet& options, const std::wstring& title)
{
    // Declared before the dialog and so destroyed after it: the frame gets the events back only
    // when the dialog is gone.
    const VWatcherDetached detached(watcher.get(), &frame);
    VOptionsDialog dialog(&frame, title, options);
    dialog.ShowModal();
}

void VRepairOptions::OnCalcOptions(wxCommandEvent&)
{
    Edit(VCalcOptions::Instance(), L"Настройка методов расчета");
}

void VRepairOptions::OnDetectOptions(wxCommandEvent&)
{
    Edit(VDetectOptions::Instance(), L"Настройка расшифровки");
}

void VRepairOptions::OnReportOptions(wxCommandEvent&)
{
    Edit(VBuildReportOptions::Instance(), L"Настройка отчетных форм");
}

void VRepairOptions::OnExportOptions(wxCommandEvent&)
{
    Edit(VExportOptions::Instance(), L"Настройка экспорта в ЕК АСУИ");
}

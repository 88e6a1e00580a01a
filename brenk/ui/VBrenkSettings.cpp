#include "brenk/ui/VBrenkSettings.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "uilib/database/FirstRunDatabase.h"
#include "uilib/database/ServiceAccountSetting.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/program/SettingsFile.h"

namespace
{
// While it lives the watcher's events go to the watcher itself, so that files saved from an editor are not read
// back; then to the window again, on every way out.
class VWatcherDetached
{
public:
    VWatcherDetached(wxFileSystemWatcher* watcher, wxEvtHandler& window) : watcher(watcher), window(window)
    {
        if (watcher != nullptr)
            watcher->SetOwner(watcher);
    }
    ~VWatcherDetached()
    {
        if (watcher != nullptr)
            watcher->SetOwner(&window);
    }
    VWatcherDetached(const VWatcherDetached&) = delete;
    VWatcherDetached& operator=(const VWatcherDetached&) = delete;

private:
    wxFileSystemWatcher* watcher;
    wxEvtHandler& window;
};
} // namespace

VBrenkSettings::VBrenkSettings(wxEvtHandler& window)
    : window(window), settings(OpenSettingsFile(L".brenk")), databaseList(OpenSettingsFile(L".databases"))
{
    // The server administrator and the application user's password are settings of the database list; an
    // account the program's start has set stays.
    ApplyServiceAccount(*databaseList);
    if (GetApplicationDbAccount().password.empty())
        SetApplicationDbAccount(ReadApplicationAccount(*databaseList));
    InstallOptionSingleton<VCalcOptions>(GetOptionFilePath(L".calcoptions"));
    InstallOptionSingleton<VDetectOptions>(GetOptionFilePath(L".detectoptions"));
    InstallOptionSingleton<VBuildReportOptions>(GetOptionFilePath(L".reportoptions"));
    InstallOptionSingleton<VExportOptions>(GetOptionFilePath(L".exportoptions"));
    backupFolder = settings->Read(L"Backup_directory", wxString(VDirectory::Instance().GetBackupDir().GetFullName()));
    GetProgramLog().SetLevel(ReadYesNoSetting(*settings, L"log_debug", false) ? LogLevelDebug : LogLevelInfo);
}

VBrenkSettings::~VBrenkSettings() = default;

void VBrenkSettings::StartWatcher()
{
    if (watcher)
        return;
    watcher = std::make_shared<wxFileSystemWatcher>();
    watcher->SetOwner(&window);
    watcher->Add(wxFileName::DirName(VDirectory::Instance().GetConfigDir().GetFullName()), wxFSW_EVENT_MODIFY);
}

void VBrenkSettings::EditUnwatched(const std::function<void()>& edit)
{
    const VWatcherDetached detached(watcher.get(), window);
    edit();
}

void VBrenkSettings::OnSettingsFileChanged(wxFileSystemWatcherEvent& event)
{
    GetProgramLog().Write(VLogRecord(event.ToString().ToStdWstring(), LogLevelDebug));
    // The export options are read at the start only.
    VCalcOptions::Instance().LoadFile(GetOptionFilePath(L".calcoptions"));
    VDetectOptions::Instance().LoadFile(GetOptionFilePath(L".detectoptions"));
    VBuildReportOptions::Instance().LoadFile(GetOptionFilePath(L".reportoptions"));
}

void VBrenkSettings::Write()
{
    settings->Write(L"log_debug", GetProgramLog().GetLevel() == LogLevelDebug);
    settings->Write(L"Backup_directory", backupFolder);
    settings->Flush();
}

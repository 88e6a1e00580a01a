#pragma once

// The editor's settings: the file ".brenk" (the backup folder, the debug log and the window's layout keys, which
// the view writes), the database list ".databases" with the service accounts, the option files of the settings
// folder and the watcher that reads them again when they change on disk.

#include <functional>
#include <memory>

#include <wx/event.h>
#include <wx/fileconf.h>
#include <wx/fswatcher.h>

class VBrenkSettings : public wxEvtHandler
{
public:
    // Opens both files, installs the option files and applies the backup folder and the log level; window gets
    // the watcher's events.
    explicit VBrenkSettings(wxEvtHandler& window);
    ~VBrenkSettings() override;

    wxFileConfig& GetSettings() { return *settings; }
    wxFileConfig& GetDatabaseList() { return *databaseList; }
    const wxString& GetBackupFolder() const { return backupFolder; }

    // The watcher of the settings folder, made once when the main loop is first entered.
    void StartWatcher();
    // Runs an edit of the option files whose saves the watcher does not read back.
    void EditUnwatched(const std::function<void()>& edit);
    void OnSettingsFileChanged(wxFileSystemWatcherEvent& event);
    // Writes the log level and the backup folder and flushes ".brenk"; errors go on.
    void Write();

private:
    wxEvtHandler& window;
    std::unique_ptr<wxFileConfig> settings;
    std::unique_ptr<wxFileConfig> databaseList;
    std::shared_ptr<wxFileSystemWatcher> watcher;
    wxString backupFolder;
};

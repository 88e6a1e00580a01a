#pragma once

// The option files of the repair program (".calcoptions", ".detectoptions", ".reportoptions", ".exportoptions"):
// installed when the main window is made, read again when a file of the settings folder changes on disk, and edited
// in their dialogs from the menu "Настройки". The frame binds its menu commands and the watcher's events here.

#include <memory>
#include <string>

// The watcher's class name is a macro of the platform's class: it has no forward declaration.
#include <wx/fswatcher.h>

class VOptionSet;
class wxCommandEvent;
class wxWindow;

class VRepairOptions
{
public:
    // Installs the option singletons from their files. The frame gets the watcher's events and is the parent of
    // the dialogs.
    explicit VRepairOptions(wxWindow& frame);
    ~VRepairOptions();

    // The watcher of the settings folder, made once when the main loop is first entered.
    void StartWatcher();

    void OnFileChanged(wxFileSystemWatcherEvent& event);
    void OnCalcOptions(wxCommandEvent& event);
    void OnDetectOptions(wxCommandEvent& event);
    void OnReportOptions(wxCommandEvent& event);
    void OnExportOptions(wxCommandEvent& event);

private:
    // While the dialog is open the watcher's events do not reach the frame: the dialog writes the file it shows.
    void Edit(VOptionSet& options, const std::wstring& title);

    wxWindow& frame;
    std::unique_ptr<wxFileSystemWatcher> watcher;
};
